// The steps, played on the grid the way a user or a program does them
// (keys and clicks through the window's message path, public operations for
// what a program calls), and on the model as the grid's documented
// behaviour says; then the two are compared.

#include "tests/support/gridops/GridOps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include <sqlite3.h>
#include <unistd.h>

#include "dropdown/GridDateTimePicker.h"
#include "dropdown/GridDropDownEditors.h"
#include "dropdown/GridEditorRegistration.h"
#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumHeaderFooter.h"
#include "grid/edit/VovEdit.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridFilterList.h"
#include "platform/rtl/MathUtils.h"
#include "grid/core/objects/ControlList.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/editors/GridDropDownRules.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "grid/core/editors/GridTransEdit.h"
#include "grid/core/editors/GridTypedEditors.h"
#include "grid/core/editors/LumRichEdit.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "tests/grid/core/GridTestAccess.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Headless.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"
#include "tests/support/gridops/GridModel.h"

namespace gridops {

namespace {

constexpr int kFixedRows = 1;
constexpr int kMaxRows = 14;
constexpr int kMaxCols = 7;
// Rows a grid may hold with its headers and sub-headers; all of them fit
// in view, so clicks and paints reach every row.
constexpr int kMaxShown = 40;
constexpr int kColWidth = 48;
constexpr int kRowHeight = 16;
// The sizes a program gives single rows and columns; the grid has room for
// every row and column at the largest.
constexpr int kHeights[] = { 12, 20, 24 };
constexpr int kWidths[] = { 36, 56, 60 };
constexpr int kRowRoom = 24;
constexpr int kColRoom = 60;
// The colours a program gives single cells.
const TColor kColors[] = { TColor(0x0000FF), TColor(0x00FFFF), TColor(0x00FF00) };

enum TKind : std::uint8_t {
    kEdit,
    kToggle,      // ToggleCheckBox, as a program calls it
    kToggleKey,   // Space on the focus cell
    kToggleClick, // a click on the cell
    kHideRow,
    kUnHideRow,
    kHideCol,
    kUnHideCol,
    kInsertRow,
    kRemoveRows,
    kMoveRow,
    kSwapRows,
    kInsertCol,
    kRemoveCol,
    kMoveCol,
    kSwapCols,
    kSort,
    kUnSort,
    kFilterOn,
    kFilterOff,
    kNarrow,
    kGroup,
    kUnGroup,
    kSubGroup,
    kSubUnGroup,
    kContract,
    kExpand,
    kNodeClick,
    kCopyPaste,
    kSaveBack,    // the grid saved in one of its formats and read into a grid of its own
    kSelectRow,
    kSetEnabled,
    kSetModified,
    kClearModified,
    kUnHideAll,
    kLoadCSV,
    kKeySelect, // Down or Shift+Down onto the next row in view
    kDeleteKey, // Delete of the focus row
    // Kinds added later take new numbers at the end, so that a kept input
    // plays what it played.
    kCut,         // Ctrl+X of the selection
    kDeleteCells, // Delete of the selected cells (AllowDeleteCells)
    kSetSelText,  // SetSelectionAsText
    kCalc,        // SelectionSum, Avg, Min or Max
    kFind,        // Find with its options
    kHideRows,    // HideRows of a range, HideSelectedRows and its way back
    kSetting,     // a program turns a switch
    kSetRowHeight,
    kSetColWidth,
    kColor,       // a cell's own colour
    kExport,      // HTML, XML or JSON
    kMerge,       // a merged area, exported and split again
    kHeaderSort,  // a click on a column header
    kGroupSort,   // a header click sorting the rows of each group
    kGroupBack,   // Group then UnGroup with rows out of view
    kSubGroupBack, // SubGroup then SubUnGroup under a filter
    kLoadCSVHidden, // the grid saved and loaded back with rows out of view
    kDropCells,   // a range dragged to another place of the grid, moved or copied
    kUndo,        // Undo or Redo of the grid's undo component
    kSearch,      // FindFirst and FindNext, FindAll or Replace, with their options
    kFill,        // TextFill, FormatFill, RandomFill or LinearFill
    kCellRange,   // MergeRowCells, SplitAllCells, IsCell, UsedCellsBounds, ColumnHeaders
    kFixedFile,   // SaveToFixed and LoadFromFixed back
    kTextFile,    // the grid's text file or text stream, saved and loaded back
    kTab,         // Tab or Shift+Tab along a row
    kNodes,       // AddNode or RemoveNode by a program
    kDropRows,    // whole rows dragged to another row, inserted or over it, moved or copied
    kHideRowsEx,  // HideRowsEx of a stored range, or UnHideRows of hidden rows
    kLoadOther,   // a file or stream of other data loaded (CSV, fixed width, XML, text, cells)
    kSmartPaste,  // one value pasted over a range with AllowSmartClipboard
    kMergeArea,   // MergeCells over shown lines, kept, or SplitCells
    kFooter,      // the floating footer on in a style or off, its sums, CalculateHiddenRows
    kSortSwitch,  // MoveRowOnSort, SortSettings.SingleColumn or AutoSortForGrouping turned
    kGroupCalc,   // GroupSum or GroupCount into the group headers
    kCellText,    // one cell's text written by a program through one of the index forms
    kTypedCell,   // a number, date or time written into a cell by a program
    kClearCells,  // ClearRect, ClearRows, ClearCols, their Normal forms, ClearSelection
    kAddRow, // AddRow, AppendGridRow, InsertChildRow or InsertNormalRow by a program
    kRemoveRowsBy, // RemoveRowsEx, RemoveRowList, RemoveSelectedRows and their kin
    kMoveRows, // MoveRows or SortSwapRows
    kFooterBy, // SetFixedFooters, RecalcFooters, UpdateFooter, CalcFooter of a column
    kCheckBoxes, // SetCheckBoxState, SetCheckBoxFromText, AddCheckBoxColumn and their kin
    kMergeCols, // MergeColumnCells, SplitColumnCells, SplitRowCells, MergeGroupRows
    kHideRanges, // HideColumns, UnHideColumnsAll, HideRowList, HideUnSelectedRows, HideRowRange
    kSuppress, // SuppressRow(s), SuppressColumn and their UnSuppress forms by a program
    kNodeRows, // ExpandAll, ContractAll, RemoveAllNodes, SetNodeState, ToggleNode
    kFilterBy, // ApplyFilter, RemoveLastFilter, RemoveAllFilters, FilterRow and their kin
    kGroupBy, // SetGroupColumn, GroupCalc, GroupAvg, GroupMin, GroupMax, GroupStdDev and their kin
    kSortBy, // QSort, QSortGroup, SortByColumn, QuickSort, the indexed forms, SortLine
    kTextInPlace, // Hilight, Mark, Trim, AutoNumber, MergeCols, SwapCells, RemoveDuplicates
    kColumnsBy, // AddColumn, RemoveSelectedCols, SetColumnOrder and their kin
    kHeaders, // ShowColumnHeaders, ShowRowHeaders, ClearColumnHeaders, ClearRowHeaders
    kCellLook, // fonts, alignments, gradients, read-only and row colours of cells
    kSelectBy, // SelectRange, SelectRows, SelectAll, GotoCell and their kin
    kUndoBy, // the undo component: Reset, sequences, RegisterChange, SetMaxLevel
    kWholeClipboard, // CopyToClipBoard, CutToClipboard, PasteFromClipboard of the whole grid
    kLoadMore, // InsertFromCSV, AssignCells
    kRemoveDups, // RemoveDuplicates of a column, any case or not
    kClearAll, // Clear, ClearAll
    kRowFlags, // PutRowFlags, TakeRowFlags
    kCellsEx, // SetGridCellsEx, SetWideCellsEx, SetOriginalCells
    kCounts, // SetRowCount, SetColCount by a program
    kSelection, // SetSelection, FocusCell, SetUndoRedo by a program
    kCellControls, // SetCellControls
    kCellObjects, // SetObjects, SetObjectEx, SetGridObject, pictures, buttons, radio buttons, AddCheckBox
    kFilterDropDown, // ApplySelectedFilterValue, ApplyCheckedFilterValues
    kAssign, // Assign of another grid
    kWorkbook, // LoadFromXLS, LoadFromXLSSheet, LoadFromMDBSQL, LoadFromMDBTable
    kEditOpen, // typing into a cell, the editor left open over the next steps, then Enter or Esc
    kEscUntouched, // an editor opened over a cell and left with Esc, nothing typed
    kNoChange, // with an edit open, a change that leaves its cell where it stands; then more typing
    kWheel, // with an edit open, the wheel scrolls its cell out of view and back; then more typing
    kInHandler, // a program's step inside a handler the grid fires while an edit is open
    kEndRoad, // an edit (an untouched editor of any kind, a pending calculation, a hidden editor) ended by a road
    kHeaderFollows, // a header's edit open while a program inserts, removes, moves or swaps columns
    kHandlerOther, // kInHandler's step in the handlers of the colour, unit, control drop-down and date-and-time editors
    kKindCount
};

// The formats of another grid's data a load reads (kLoadOther).
enum TOtherFormat : std::uint8_t { ofCSVFile, ofCSVStream, ofFixedWidth, ofXML, ofTextFile, ofTextStream, ofCellFile, ofCount };

const char* const kKindName[kKindCount] = { "edit", "toggle", "toggle key", "toggle click", "hide row",
    "unhide row", "hide column", "unhide column", "insert row", "remove rows", "move row", "swap rows",
    "insert column", "remove column", "move column", "swap columns", "sort", "unsort", "filter on", "filter off",
    "narrow down", "group", "ungroup", "subgroup", "subungroup", "contract", "expand", "node click", "copy paste",
    "save and read back", "select row", "set enabled", "set modified", "clear modified", "unhide all", "load CSV",
    "key select", "delete key", "cut", "delete cells", "set selection as text", "selection calc", "find",
    "hide rows", "setting", "row height", "column width", "cell colour", "export", "merge", "header sort",
    "group sort", "group and back", "subgroup and back", "load CSV with rows out of view", "drop cells", "undo",
    "search", "fill", "cell range", "fixed width", "text file", "tab", "nodes", "drop rows", "hide rows by removal",
    "load other data", "smart paste", "merge area", "footer", "sort switch", "group calc",
    "cell text", "typed cell", "clear by program",
    "add row",
    "remove rows by program",
    "move rows by program",
    "footer by program",
    "check boxes by program",
    "merge columns",
    "hide ranges",
    "suppress",
    "node rows",
    "filter by program",
    "group by program",
    "sort by program",
    "text in place",
    "columns by program",
    "headers",
    "cell look",
    "select by program",
    "undo by program",
    "whole clipboard",
    "load more", "remove duplicates", "clear all", "row flags", "cells by index", "counts", "selection set", "cell controls", "cell objects", "filter drop-down", "assign", "workbook load",
    "edit in progress", "Esc in an untouched editor", "no change to the edited cell", "wheel over an open edit",
    "a step inside a handler of the edit", "an edit ended by a road", "a header's edit under a column change",
    "a step inside a handler of another editor kind",
};

// How often each kind is drawn by RandomSteps: even seeds lean on rows and
// columns, odd seeds on the data views (filters, groups, nodes).
constexpr int kWeight[kKindCount] = {
    8, 3, 3, 3, // edits and toggles
    4, 3, 2, 2, // hiding
    3, 3, 3, 2, // row structure
    1, 1, 1, 1, // column structure
    3, 2,       // sorting
    3, 3, 4,    // filtering
    2, 2, 2, 2, // grouping
    3, 3, 2,    // nodes
    3, 2,       // clipboard, CSV
    3, 1, 1, 1, // flags
    2,          // every hidden row back
    1,          // the grid saved and loaded back
    3, 2,       // keys: select rows, delete a row
    3, 3, 2, 2, // cut, delete cells, selection as text, sums
    2, 2, 2,    // find, hide row ranges, switches
    1, 1, 2,    // heights, widths, colours
    1, 1, 2, 1, // exports, merges, header sort, group sort
    0, 0, 3,    // grouping there and back, CSV with rows out of view
    3,          // a drop of cells
    3, 3, 1, 3, // undo, search, fills, cell ranges
    1, 1, 2,    // fixed width, text files, Tab
    2, 3,       // nodes, a drop of rows
    2, 3, 2,    // hiding by removal, loads of other data, smart paste
    3,          // merged areas kept
    2, 2, 1,    // footer, sort switches, group calculations
    3,          // cell text by index
    2,          // typed cells
    2,          // clearing by program
    2, // add row
    3, // remove rows by program
    2, // move rows by program
    1, // footer by program
    2, // check boxes by program
    2, // merge columns
    2, // hide ranges
    2, // suppress
    1, // node rows
    1, // filter by program
    1, // group by program
    2, // sort by program
    3, // text in place
    2, // columns by program
    1, // headers
    2, // cell look
    2, // select by program
    2, // undo by program
    2, // whole clipboard
    2, // load more
    2, // remove duplicates
    1, // clear all
    1, // row flags
    2, // cells by index
    1, // counts
    2, // selection set
    1, // cell controls
    1, // cell objects
    1, // filter drop-down
    1, // assign
    1, // workbook load
    3, // edit in progress
    0, // Esc in an untouched editor (drawn in place of an edit in progress)
    0, // no change to the edited cell (likewise)
    0, // wheel over an open edit (likewise)
    0, // a step inside a handler of the edit (likewise)
    0, // an edit ended by a road (likewise)
    0, // a header's edit under a column change (likewise)
    0, // a step inside a handler of another editor kind (likewise)
};
constexpr int kViewsWeight[kKindCount] = {
    6, 2, 2, 2, // edits and toggles
    0, 1, 1, 1, // hiding
    1, 1, 1, 1, // row structure
    0, 0, 1, 1, // column structure
    2, 2,       // sorting
    2, 3, 2,    // filtering
    6, 1, 4, 3, // grouping
    5, 5, 4,    // nodes
    2, 2,       // clipboard, CSV
    2, 1, 1, 1, // flags
    3,          // every hidden row back
    1,          // the grid saved and loaded back
    2, 1,       // keys: select rows, delete a row
    2, 2, 1, 1, // cut, delete cells, selection as text, sums
    2, 2, 2,    // find, hide row ranges, switches
    1, 1, 1,    // heights, widths, colours
    1, 1, 2, 4, // exports, merges, header sort, group sort
    2, 2, 2,    // grouping there and back, CSV with rows out of view
    3,          // a drop of cells
    3, 2, 1, 2, // undo, search, fills, cell ranges
    1, 1, 2,    // fixed width, text files, Tab
    3, 2,       // nodes, a drop of rows
    2, 3, 2,    // hiding by removal, loads of other data, smart paste
    2,          // merged areas kept
    2, 2, 2,    // footer, sort switches, group calculations
    2,          // cell text by index
    1,          // typed cells
    2,          // clearing by program
    2, // add row
    3, // remove rows by program
    2, // move rows by program
    1, // footer by program
    2, // check boxes by program
    2, // merge columns
    2, // hide ranges
    1, // suppress
    2, // node rows
    1, // filter by program
    2, // group by program
    1, // sort by program
    3, // text in place
    2, // columns by program
    1, // headers
    2, // cell look
    2, // select by program
    2, // undo by program
    2, // whole clipboard
    2, // load more
    2, // remove duplicates
    1, // clear all
    1, // row flags
    2, // cells by index
    1, // counts
    2, // selection set
    1, // cell controls
    1, // cell objects
    2, // filter drop-down
    1, // assign
    1, // workbook load
    3, // edit in progress
    0, // Esc in an untouched editor (drawn in place of an edit in progress)
    0, // no change to the edited cell (likewise)
    0, // wheel over an open edit (likewise)
    0, // a step inside a handler of the edit (likewise)
    0, // an edit ended by a road (likewise)
    0, // a header's edit under a column change (likewise)
    0, // a step inside a handler of another editor kind (likewise)
};

// The steps of an open edit that came after the edit in progress are drawn
// in its place, by its second number, so that the seeds draw every other
// step as before: a quarter of the draws stay edits in progress, an eighth
// goes to each of the first four others and to the ends by a road, and a
// sixteenth to the handlers of the other kinds and to a header's edit under
// a column change.
TKind DrawnForEditOpen(const TStep& S)
{
    switch (S.B % 16) {
    case 4:
    case 12: return kEscUntouched;
    case 5:
    case 13: return kNoChange;
    case 6:
    case 14: return kInHandler;
    case 7:
    case 15: return kWheel;
    case 8:
    case 9: return kEndRoad;
    case 10: return kHandlerOther;
    case 11: return kHeaderFollows;
    default: return kEditOpen;
    }
}

// The undo that may follow a step at once (kKindCount: none).
TKind UndoOf(TKind K)
{
    switch (K) {
    case kFilterOn: return kFilterOff;
    case kGroup: return kUnGroup;
    case kSubGroup: return kSubUnGroup;
    case kContract: return kExpand;
    case kSort: return kUnSort;
    default: return kKindCount;
    }
}

const char16_t* const kWords[] = { u"a", u"b", u"c", u"ab", u"ba", u"ca", u"bb" };
constexpr int kWordCount = 7;

std::string U8(const String& s) { return StringToUtf8(s); }

std::string Quote(const String& s) { return "\"" + U8(s) + "\""; }

// An editor kind by its name.
std::string EditorKindName(TEditorType Kind)
{
    return U8(GetEnumName(QtTypeInfo(static_cast<TEditorType*>(nullptr)), Kind));
}

// What the clipboard holds as text.
String ClipboardText()
{
    String Text;
    if (!OpenClipboard(nullptr))
        return Text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        Text = static_cast<const Char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return Text;
}

// Tabs and line breaks shown.
std::string Visible(const String& Text)
{
    std::string Out;
    for (char16_t c : Text)
        Out += c == u'\t' ? std::string("\\t") : c == u'\r' ? std::string("\\r") : c == u'\n' ? std::string("\\n") : U8(String(1, c));
    return "\"" + Out + "\"";
}

#include "tests/support/gridops/GridOpsKinds.inc"

// A program's edit link (the custom editor): a plain edit, in the cell or
// in a pop-up form.
class TPlayLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    TEdit* Edit { nullptr };
    TWinControl* GetEditControl() override { return Edit; }
    void CreateEditor(TWinControl* AParent) override
    {
        if (!Edit) {
            Edit = new TEdit(this);
            Edit->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { EditKeyDown(Sender, Key, Shift); };
            // The focus leaving the control ends the edit.
            Edit->OnExit = [this](TObject* Sender) { EditExit(Sender); };
        }
        Edit->SetParent(AParent);
    }
    void DestroyEditor() override
    {
        delete Edit;
        Edit = nullptr;
    }
    String GetEditorValue() override { return Edit ? Edit->GetText() : String(); }
    void SetEditorValue(const String& S) override
    {
        if (Edit)
            Edit->SetText(S);
    }
};

std::string RectName(const TGridRect& R)
{
    return "shown cells " + std::to_string(R.Left) + "," + std::to_string(R.Top) + " to " + std::to_string(R.Right)
        + "," + std::to_string(R.Bottom);
}

bool SameAreas(const std::vector<TModel::TMerge>& a, const std::vector<TModel::TMerge>& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](const TModel::TMerge& x, const TModel::TMerge& y) { return x.Uids == y.Uids && x.ColIds == y.ColIds; });
}

// ---- a snapshot of what the grid says, to compare an undone step ----

std::string GridState(TDedOzovedUrad& G)
{
    std::ostringstream Out;
    Out << "cols " << G.GetColCount() << "+" << G.NumHiddenColumns() << " rows " << G.GetRowCount() << "+"
        << G.NumHiddenRows() << "\n";
    for (int d = 0; d < G.GetColCount(); ++d)
        Out << G.DisplayToRealCol(TDisplayCol(d)).Value << " ";
    Out << "\n";
    for (int d = 0; d < G.GetRowCount(); ++d)
        Out << G.DisplayToRealRow(TDisplayRow(d)).Value << (G.GetRowHeights(d) == 0 ? "s " : " ");
    Out << "\n";
    // The last-row footer's cells hold sums over the rows in view as of
    // their last calculation, which a filter's way there and back makes
    // afresh (and grouping by a column takes its sum off, leaving the
    // figure as text): not part of what must come back. What the footer's
    // row holds is compared with the model after every step.
    TFloatingFooter& F = *G.GetFloatingFooter();
    const bool LastRowFooter = F.GetVisible() && F.GetFooterStyle() == fsFixedLastRow && G.GetRowCount() > 0;
    const int FooterRow = LastRowFooter ? G.DisplayToRealRow(TDisplayRow(G.GetRowCount() - 1)).Value : -1;
    for (int r = 0; r < G.TotalRowCount(); ++r) {
        for (int c = 0; c < G.GetAllColCount(); ++c) {
            if (r == FooterRow)
                Out << "(footer)";
            else
                Out << Quote(G.GetCellsEx(c, r));
            if (const TCellGraphic* O = G.ObjectByRealRow(c, r)) {
                Out << "[" << int(O->GetCellType());
                if (O->GetCellType() == ctCheckBox)
                    Out << (O->GetCellBoolean() ? "+" : "-");
                if (O->GetCellType() == ctNode)
                    Out << O->GetCellNode().Span << (O->GetCellNode().Contracted ? "c" : "o");
                Out << "]";
            }
            Out << " ";
        }
        // The row-select flag, in every selection kind (without disjunct
        // rows the range itself, which no undo gives back, is left out).
        const bool Selected = TDedOzovedUradTestAccess::RowSelectFlag(G, r);
        Out << (G.GetRowModified(r) ? "M" : "") << (G.GetRowEnabled(r) ? "" : "D") << (Selected ? "S" : "") << "\n";
    }
    // The disjunct columns and cells, where they show.
    if (G.GetMouseActions()->GetDisjunctCellSelect()) {
        for (int d = 0; d < G.GetColCount(); ++d) {
            Out << (G.GetColSelect(d) ? "C" : "-");
            for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
                Out << (G.IsSelected(d, r) ? "+" : ".");
            Out << "\n";
        }
    }
    return Out.str();
}

class TPlay {
public:
    TPlay(TForm* Form, const std::string& Folder, const TSetup& Setup);
    ~TPlay();
    // What the step did, as read against the state it met; empty when it
    // does not apply there.
    std::string Apply(const TStep& Step);
    // What differs between the grid and the model; empty when nothing.
    std::string Compare();
    std::string Dump() { return GridState(*G); }
    // The grid painted: every shown cell asks for the text of its own
    // stored column and row.
    std::string ComparePainted();
    // A step that undoes the one before it must give the grid back as it
    // was: what differs from the state before that step.
    std::string CompareUndone();
    // After the last step: an edit opened where none is left open (of the
    // kind Last's numbers name) and the grid destroyed under it; what went
    // wrong, else empty.
    std::string DestroyWithEditOpen(const TStep& Last);
    std::string Errors;

private:
    TDedOzovedUrad* G { nullptr };
    // Another control of the form: a user's edit ends as the focus goes
    // there (a click on a tool bar, another field).
    TEdit* Other { nullptr };
    TForm* Form;
    TExceptionEvent SavedOnException;
    std::string Folder;
    TRirEvozUndoRedo* Undo { nullptr };
    TModel M;
    int NextId { 1 };
    // Who new rows and columns are (TModelRow::Uid, TModel::ColId).
    int NextUid { 1 };
    int NextColId { 0 };
    // The state before a step that the next step may undo.
    TKind Undoable { kKindCount };
    int UndoArg { -1 };
    // What the step worked on, for the undo that must name the same (the
    // node an expansion opens).
    int StepArg { -1 };
    std::string Before;
    bool Undone { false };
    // Set by a step that cannot be undone by the one its kind names.
    bool NotUndoable { false };

    int Shown() { return int(M.ShownRows().size()); }
    int Stored(int ModelIndex) const { return kFixedRows + ModelIndex; }
    String NewId() { return IntToStr(100 + NextId++); }
    TModelRow NewRow();
    void Pump() { Headless::PumpUntilIdle(); }
    TPoint CellCentre(int DCol, int DRow);
    // Where a user points at the box in the header of shown column k.
    TPoint HeaderBoxPoint(int k);
    // A user's click; EndsEdit: it ends an edit left open (not a node's
    // glyph, which takes no focus).
    void Click(TPoint Client, bool EndsEdit = true);
    // The keys go to the grid. An edit left open ends as its editor loses
    // the focus; a drop-down's list open takes the focus back into its
    // editor as it closes, and the user's second try reaches the grid.
    void GridFocus()
    {
        if (!G->Focused()) {
            EndOpenEditHere();
            for (int Try = 0; Try < 2 && !G->Focused(); ++Try) {
                G->SetFocus();
                Pump();
            }
        }
    }
    bool Grouped() const { return M.GroupCol >= 0; }
    // Groups or nodes a program added: the rows keep their places.
    bool Structured() const { return Grouped() || M.HasNodes(); }
    bool NodeColumnFixed(int Lo, int Hi) const { return M.HasNodes() && M.NodeCol >= Lo && M.NodeCol <= Hi; }
    int GroupPlaceAfter(int From, int To) const;
    void SubGroupColumnFollows(const std::function<int(int)>& Where);
    bool AnyClosed() const
    {
        return std::any_of(M.Rows.begin(), M.Rows.end(), [](const TModelRow& R) { return R.Span > 0 && R.Closed; });
    }
    bool SubGrouped() const;
    // The rows a save with the hidden cells opens for the time: out of view,
    // or in view without height, or of nodes; a hiding grid opens its nodes
    // whatever it has.
    bool SaveOpensRows() const
    {
        return !M.Suppress || M.HasNodes()
            || std::any_of(M.Rows.begin(), M.Rows.end(), [this](const TModelRow& R) { return !M.Shown(R) || M.Suppressed(R); });
    }
    // The shown rows the lines of a paste from shown row DRow go to: each
    // line to the next row in the user's sight, a row without height
    // passed over as a hidden one; past the last row in view the rows a
    // growing paste adds.
    std::vector<int> PasteLines(int DRow, int Lines) const
    {
        const std::vector<int> Rows = M.ShownRows();
        const int End = kFixedRows + int(Rows.size());
        std::vector<int> Out;
        for (int l = 0, r = DRow; l < Lines; ++l, ++r) {
            while (r >= kFixedRows && r < End && M.Suppressed(M.Rows[std::size_t(Rows[std::size_t(r - kFixedRows)])]))
                ++r;
            Out.push_back(r);
        }
        return Out;
    }
    // Of these rows (indexes in Rows) the ones a copy, a cut or the user's
    // Delete reaches: a row without height is out of sight, as a hidden one.
    std::vector<int> InSight(const std::vector<int>& Indexes) const
    {
        std::vector<int> Out;
        for (int i : Indexes)
            if (!M.Suppressed(M.Rows[std::size_t(i)]))
                Out.push_back(i);
        return Out;
    }
    // The rows whose cells a change of columns takes along: the data rows
    // and the floating footer's row.
    std::vector<TModelRow*> WithFooter()
    {
        std::vector<TModelRow*> Out;
        for (TModelRow& Row : M.Rows)
            Out.push_back(&Row);
        if (M.Footer == 0)
            Out.push_back(&M.FooterRow);
        return Out;
    }

    // Typing into a cell, then Enter, the focus going elsewhere; Open: the
    // editor stays open with the typed text over the next steps.
    std::string Edit(const TStep& S, bool Open = false);
    // The editors an edit is left open in (kEditOpen's C / 64): the text
    // editor, the combo editor, the spin or the edit-button editor (A odd:
    // the spin), and a column's header edit; for an A from 128 on, the text
    // and combo draws open the editors whose value is no typed text
    // instead: the date and the time picker, the check box, a drop-down
    // list and a program's edit link (EditorOf).
    // Other: an editor of a kind the steps above do not type into (Kind),
    // opened and left untouched or given a pending calculation.
    enum class TEditor { Text, Combo, SpinOrButton, Header, Date, Time, Check, DropDown, Custom, Other };
    static TEditor EditorOf(const TStep& S)
    {
        const int Slot = S.C / 64;
        if (Slot <= 1 && S.A >= 128)
            return TEditor(int(TEditor::Date) + (S.A / 2 + Slot) % 5);
        return TEditor(Slot);
    }
    // The cell follows the text as it is typed in the text, combo, spin and
    // edit-button editors; the other editors leave their cell (a header's
    // edit its header) as it was until the edit stores their value.
    static bool Follows(TEditor E) { return E == TEditor::Text || E == TEditor::Combo || E == TEditor::SpinOrButton; }
    // How an edit opens: its editor (the spin in place of the edit-button
    // editor, a drop-down's list or a link's pop-up form open), whether the
    // user types into it or leaves it as it opened (Untouched), and the
    // text a program writes into the cell (or the header) just before
    // (none: the cell keeps its own).
    struct TEditHow {
        TEditor Editor { TEditor::Text };
        TEditorType Kind { edNone };
        bool Spin { false };
        bool Popup { false };
        bool Untouched { false };
        std::optional<String> Before;
    };
    std::string EditAs(const TStep& S, bool Open, const TEditHow& How);
    std::string EditHeader(const TStep& S, const TEditHow& How);
    // The edit the user left open: the focus cell typed in (by row and
    // column id; a header's has no row, FocusUid -1), the text the edit
    // began with (a program's write of the cell since: that text) and the
    // value typed or picked, as the editor stores it; the steps still to
    // run before Enter (or Esc) ends it.
    struct TOpenEdit {
        TEditor Editor { TEditor::Text };
        int FocusUid, ColId;
        String Old, Typed;
        int StepsLeft;
        bool Esc;
        // Opened and left as it opened: the value is what the editor made
        // of the cell's text.
        bool Untouched { false };
        // The kind and the control of an Other editor; the colour a
        // colour picker's store gives the cell.
        TEditorType Kind { edNone };
        TWinControl* Control { nullptr };
        int Color { -1 };
    };
    std::optional<TOpenEdit> OpenEdit;
    // The edit was opened by the step that now runs: the next step is the
    // first of those it stays open over.
    bool EditOpenedInStep { false };
    // The cell the open edit writes (index in Rows, stored column; -1 and
    // the column for a header); -1, -1 once it went. A covered cell's edit
    // writes its area's base as the edit ends.
    std::pair<int, int> OpenEditCell() const;
    // The grid validates the open edit's text as the edit ends, storing it.
    void OpenEditStored();
    // The editor of the open edit, open in the grid.
    bool GridEditorOpen() const;
    TWinControl* OpenEditor() const;
    // The value the open editor holds, as its store would write it.
    String EditorValue() const;
    // A window of the ended edit E still open: its editor, a drop-down's
    // list, a link's pop-up form.
    bool EditWindowOpen(TEditor E) const;
    // The edit link the custom editor is (made at the first edit in it).
    std::unique_ptr<TPlayLink> Link;
    // The control of the last Other editor opened (the grid keeps it).
    TWinControl* OtherControl { nullptr };
    // The editor kinds of the drop-down folder registered for the steps,
    // given back as the play ends.
    std::vector<TEditorType> KindsRegistered;
    void RegisterEditorKind(TEditorType Kind);
    // The editor is the grid's text editor: it follows its cell through a
    // scroll, where editor controls end into the cell.
    bool InPlaceTextEditor() const
    {
        return OpenEdit->Editor == TEditor::Text || (OpenEdit->Editor == TEditor::Other && IsTextEditorKind(OpenEdit->Kind));
    }
    // After a step: an edit still open is ended by Enter or Esc once its
    // steps ran; what that did.
    std::string AfterOpenEdit();
    // Enter or Esc (as the open edit says) pressed in its editor now.
    std::string EndOpenEditByKey();
    // The keyboard focus is on a window that takes keys: one shown and
    // enabled (the grid, the open edit's editor, the form's other field),
    // and on the grid itself after an edit ended by a key (After: what
    // ended it); what is wrong, else empty.
    std::string FocusTakesKeys(const std::string& After = std::string()) const;
    void LeaveGrid();
    std::string Toggle(const TStep& S, TKind How);
    // A click on a fixed row's check-all box (GridOpsBoxes.inc).
    std::string CheckAllClick(const TStep& S);
    std::string CheckAllClickOn(int k);
    std::string HideRow(const TStep& S, bool Hide);
    std::string HideCol(const TStep& S, bool Hide);
    std::string UnHideAll();
    std::string InsertRow(const TStep& S);
    std::string RemoveRows(const TStep& S);
    std::string MoveRow(const TStep& S, bool Swap);
    std::string InsertCol(const TStep& S);
    std::string RemoveCol(const TStep& S);
    std::string MoveCol(const TStep& S, bool Swap);
    std::string Sort(const TStep& S);
    std::string UnSort(const TStep& S);
    std::string FilterOn(const TStep& S);
    std::string FilterOff();
    std::string Narrow(const TStep& S);
    std::string Group(const TStep& S);
    std::string UnGroup();
    // The model's side of UnGroup.
    void ModelUnGroup();
    // UnGroup would leave no row in view: the grid's count falls to its
    // fixed rows, which the platform grid then lowers to 0 (found, not
    // mended).
    std::string SubGroup(const TStep& S);
    std::string SubUnGroup();
    // The model's side of SubUnGroup: the sub-groups' column.
    int ModelSubUnGroup();
    std::string Node(const TStep& S, TKind How);
    std::string CopyPaste(const TStep& S);
    std::string CopyPasteCells(const TStep& S);
    std::string SaveBack(const TStep& S);
    std::string LoadCSV();
    // The grid saved to CSV (with its hidden cells or not) and read back.
    void CSVBack(bool SaveHidden);
    std::string Flag(const TStep& S, TKind How);
    std::string SelectCell(const TStep& S);
    std::string KeySelect(const TStep& S);
    std::string DeleteKey(const TStep& S);
    std::string Cut(const TStep& S);
    std::string DeleteCells(const TStep& S);
    std::string SetSelText(const TStep& S);
    std::string Calc(const TStep& S);
    std::string RowCalc(int How, int DRow, int K);
    std::string Find(const TStep& S);
    std::string HideRows(const TStep& S);
    void HideAsLevel(const std::vector<int>& Rows);
    std::string Setting(const TStep& S);
    std::string Size(const TStep& S, TKind How);
    std::string Export(const TStep& S);
    std::string Merge(const TStep& S);
    std::string HeaderSort(const TStep& S, bool InGroups);
    std::string ThereAndBack(const TStep& S, TKind How);
    std::string LoadCSVHidden();
    std::string DropCells(const TStep& S);
    std::string UndoStep(const TStep& S);
    std::string Search(const TStep& S);
    std::string Fill(const TStep& S);
    std::string CellRange(const TStep& S);
    std::string FixedFile(const TStep& S);
    std::string TextFile(const TStep& S);
    std::string CellFileBack(bool File, bool Hidden);
    // InEditor: the key goes to the editor open in the cell the walk
    // starts from, which it ends.
    std::string Tab(const TStep& S, bool InEditor = false);
    std::string Nodes(const TStep& S);
    std::string DropRows(const TStep& S);
    std::string MergeArea(const TStep& S);
    // The merged areas after grouping by stored column g and back, after
    // sub-grouping by stored column s and back.
    std::vector<TModel::TMerge> AfterGroupBack(int g) const;
    std::vector<TModel::TMerge> AfterSubGroupBack(int s) const;
    std::string HideRowsEx(const TStep& S);
    std::string LoadOther(const TStep& S);
    std::string SmartPaste(const TStep& S);
    std::string Footer(const TStep& S);
    std::string SortSwitch(const TStep& S);
    std::string GroupCalc(const TStep& S);
    double FooterSum(int c) const;
    String FooterText(int c) const;
    // Steps of a program writing cells by index (GridOpsCellSteps.inl).
    std::string CellText(const TStep& S);
    std::string TypedCell(const TStep& S);
    std::string ClearByProgram(const TStep& S);
    // After a clear of column 0: the program gives the rows emptied there
    // (indexes in Rows; Old: their ids before) new ids, the model knowing
    // rows by them.
    void GiveIds(const std::vector<int>& Emptied, const std::vector<int>& Old);
    // Steps of a program calling members no other step plays (GridOps*.inc).
    std::string AddRowBy(const TStep& S);
    std::string RemoveRowsBy(const TStep& S);
    std::string MoveRowsBy(const TStep& S);
    std::string FooterBy(const TStep& S);
    std::string CheckBoxes(const TStep& S);
    std::string MergeColsBy(const TStep& S);
    std::string HideRanges(const TStep& S);
    std::string SuppressBy(const TStep& S);
    std::string NodeRows(const TStep& S);
    std::string FilterBy(const TStep& S);
    std::string GroupBy(const TStep& S);
    std::string SortBy(const TStep& S);
    std::string TextInPlace(const TStep& S);
    std::string ColumnsBy(const TStep& S);
    std::string Headers(const TStep& S);
    std::string CellLook(const TStep& S);
    std::string SelectBy(const TStep& S);
    std::string SelectFocus(const TStep& S);
    std::string FindFrom(const TStep& S);
    std::string UndoBy(const TStep& S);
    std::string WholeClipboard(const TStep& S);
    std::string LoadMore(const TStep& S);
    std::string RemoveDups(const TStep& S);
    // The rows in view (indexes in Rows, ascending) RemoveDuplicates of
    // stored column c takes: those whose text an earlier data row in view
    // had.
    std::vector<int> DuplicateRows(int c, bool DoCase) const;
    std::string ClearAllBy(const TStep& S);
    std::string RowFlags(const TStep& S);
    std::string CellsEx(const TStep& S);
    std::string Counts(const TStep& S);
    std::string LowerRowCount(int n);
    std::string LowerColCount(int Want);
    std::string SelectionSet(const TStep& S);
    std::string CellControls(const TStep& S);
    std::string CellObjects(const TStep& S);
    std::string FilterDropDown(const TStep& S);
    // Cell controls and objects (GridOpsObjects.inc): what each cell holds
    // agrees with the model, and a control shows over its own cell only.
    std::string CompareObjects();
    std::string CompareControls();
    std::string AssignGrid(const TStep& S);
    std::string Workbook(const TStep& S);
    // Steps of the edit left open (GridOpsSession.inc).
    std::string EscUntouched(const TStep& S);
    std::string NoChange(const TStep& S);
    // Leave: the focus goes to another control while the cell is out of
    // view.
    std::string Wheel(const TStep& S, bool Leave = false);
    std::string EndRoad(const TStep& S);
    std::string HeaderFollows(const TStep& S);
    // OtherKinds: the handlers of the editors of the other kinds (colour,
    // unit, the control drop-down's buttons, the date-and-time editor's
    // time part).
    std::string InHandler(const TStep& S, bool OtherKinds = false);
    void PickColor(const TStep& S);
    void PickUnit();
    void ClickListButton(bool Header);
    // What the user does in an editor of another kind before the act whose
    // event a handler step hears: a colour picked (1), a key typed and the
    // list opened (2), Tab into the time part (3).
    std::string OtherActBefore(int What, const TStep& S);
    // The handler of the event named, which runs Fire the first time it
    // is heard (HandlerFired then), and the grid's own handling again; the
    // model's validation hook as it was while another runs.
    void ArmHandler(const std::string& Event, const std::function<void()>& Fire);
    void DisarmHandler(const std::string& Event);
    bool HandlerFired { false };
    TCellValidateEvent ValidateHook;
    // A program's step against the record of Uid (moved, hidden, filtered
    // out, removed, rows around it) or anywhere (a grouping, a sort, a
    // write): what it did, empty where it does not apply.
    std::string ProgramStepOn(const TStep& S, int Uid);
    // A handler step's program step runs inside an event of the edit: the
    // edit settles once the event is done, nothing ends it meanwhile.
    bool InEditHandler { false };
    // An edit opened for a step that plays over one, where none is open;
    // what that did (nothing where no editor opens).
    std::string OpenEditFor(const TStep& S);
    // The user types on into the edit left open (the text editor, the
    // combo and a header's, where the typed text ends at the caret); what
    // that did.
    std::string TypeOn();
    // The grid's events, each counted as it is heard; those heard while
    // the grid is being destroyed, by name.
    void HookEvents();
    void Hear(const char* Event);
    std::map<std::string, int> Heard;
    bool Destroying { false };
    std::string HeardDestroying;
    // The looks of a row's cells besides their colour (GridOpsText.inc).
    std::string CompareLooks(const TModelRow& Row, int DRow);

    // The undo the grid's component holds, as the model keeps it: each
    // step the changes of one registration (a sequence or one change),
    // each change by the row and column it was made in.
    struct TUndoChange {
        int Uid;
        int ColId;
        String Orig, Value;
        char Box; // the check box a single change toggled: 'p', 'd', 'r' (the row's), else 0
        int Era { 0 }; // the row's UndoEra when the change was made
        // What the entry gives back: a box's state (a toggle, a paste onto a
        // plain box) or a text (an edit, a cut, any other paste), inside a
        // sequence or alone; ukAsCell for a program's RegisterChange.
        TUndoKind Kind { ukAsCell };
        // A grouping holds the cell's text in its headers: the step waits.
        bool Held { false };
    };
    struct TUndoStep {
        std::vector<TUndoChange> Changes;
        bool Sequence { false };
    };
    std::vector<TUndoStep> UndoSteps;
    std::size_t UndoLevel { 0 };
    // How a step meets an edit left open, as the table "An open edit is an
    // edit session" of grid/README.md says: the step ends it as it begins
    // (lines, counts, loads, the focus a program moves, a cut, a paste,
    // undo, the user's click or focus on the grid, a member whose steps
    // begin by ending it); leaves it open (a write of any cell's text, the
    // cell typed in too, a clear, a read, a copy, looks, flags, objects, the
    // undo component); or ends it only where it reaches the cell typed in
    // (a merge or split over it, a swap of it, a focus that moves): Inside,
    // the step's own part calls EndOpenEditHere at that point.
    enum class TEditEnd { Stays, Ends, Inside, Outcome };
    TEditEnd EditEndOf(TKind K, const TStep& S) const;
    // An edit the step ends is stored where it ends, before what the step
    // computes from there on. What the store changed, to give the edit back
    // where the step then does not apply, and what they were.
    struct TEditAtStep {
        TOpenEdit Edit;
        String TextWas;
        // The colour a colour picker's store gave the cell took its place.
        int ColorWas { -1 };
        bool ModifiedSet { false };
        std::vector<TUndoStep> UndoWas;
        std::size_t UndoLevelWas { 0 };
    };
    std::optional<TEditAtStep> EditAtStep;
    // Reads: the step reads the edited cell's column (or the cell) and ends
    // the edit before it does; any other end a step of the program's
    // changes (DeferEnds) asks for waits for the step's outcome.
    void EndOpenEditHere(bool Reads = false);
    bool DeferEnds { false };
    // A step that does not apply gave the edit no cause to end: it is the
    // model's again.
    void GiveBackOpenEdit();
    // A member the grid refuses changes nothing: the edit the step ended as
    // it began stays open. Not for a member a handler runs: the edit ended
    // as that step began is the one open before the handler's edit, and
    // opening the handler's edit ended it in the grid too (the focus left
    // its editor), so a refusal there gives nothing back.
    void EditStaysOpen();
    // An edit a step leaves open: the text its cell held as the step began,
    // and whether the step wrote the cell (a program's text there becomes
    // the text the edit began with). A write of the text the cell already
    // held is told by NoteWrite.
    std::optional<String> EditCellAtStep;
    bool EditCellWritten { false };
    void NoteWrite(int i, int c)
    {
        if (OpenEdit && OpenEdit->Editor != TEditor::Header && OpenEditCell() == std::pair(i, c))
            EditCellWritten = true;
    }
    // A write through cell (i, c) (its area's base, or with Own the cell's
    // own text).
    void NoteWriteThrough(int i, int c, bool Own = false)
    {
        const auto [b, bc] = Own ? std::pair(i, c) : M.BaseOf(i, c);
        NoteWrite(b, bc);
    }
    // After the step: an edit it ends has no window left open; an edit it
    // leaves open is still open with the value typed.
    void OpenEditAfterStep(const std::string& Done);
    // A merge or split over these cells (indexes in Rows, stored columns)
    // and the areas they lie in ends an edit open in one of them first.
    void EndEditInCells(const std::vector<std::pair<int, int>>& Cells);
    // A member that reads a row's (Row, an index in Rows) or a column's
    // cells (Col, stored; -1 for any) to decide what it merges ends an edit
    // whose cell or area base lies there before it reads.
    void EndEditReadIn(int Row, int Col);
    // A filter pass reads the columns of the grid's enabled conditions (a
    // condition on the whole row every column): an edit open in one ends
    // first.
    void EndEditReadByFilter();
    // A split of the areas Splits takes apart ends an edit open in a cell of
    // one of them first.
    void EndEditInAreas(const std::function<bool(const TModel::TMerge&)>& Splits)
    {
        if (!OpenEdit || OpenEdit->Editor == TEditor::Header)
            return;
        const int f = M.RowOf(OpenEdit->FocusUid), c = M.ColOf(OpenEdit->ColId);
        if (const TModel::TMerge* Area = f >= 0 && c >= 0 ? M.AreaOf(f, c) : nullptr; Area && Splits(*Area))
            EndOpenEditHere(true);
    }
    // A program's move of the focus to shown cell (K, DRow) ends a cell's
    // edit, unless the focus is there already; a header's edit stays.
    void FocusMoveTo(int K, int DRow)
    {
        if (OpenEdit && OpenEdit->Editor != TEditor::Header && (K != G->GetCol() || DRow != G->GetRow()))
            EndOpenEditHere(true);
    }
    // The focus a program's call moved to To (a selection, a search that
    // goes to its match) ends a cell's edit left open; a header's stays.
    void FocusLeftEdit(TPoint To)
    {
        if (OpenEdit && OpenEdit->Editor != TEditor::Header && To != FocusWas)
            EndOpenEditHere(true);
    }
    // A header's edit left open over stored column c.
    bool HeaderEditOver(int c) const
    {
        return OpenEdit && OpenEdit->Editor == TEditor::Header && M.ColOf(OpenEdit->ColId) == c;
    }
    // A point of the grid a header's editor covers: it keeps the width its
    // column had when it opened, and may reach over the next headers.
    bool UnderHeaderEditor(TPoint P) const
    {
        const TGridTransEdit* Edit = G->GetFixedEdit();
        return Edit->GetVisible() && P.X >= Edit->GetLeft() && P.X < Edit->GetLeft() + Edit->GetWidth()
            && P.Y >= Edit->GetTop() && P.Y < Edit->GetTop() + Edit->GetHeight();
    }
    // Enter or Esc ends the open edit: the grid validates it then.
    bool InEditEnd { false };
    // Where the open edit's cell stands: its place among the rows and
    // columns in view (a header's: its column), or out of view (hidden,
    // filtered out, in a contracted node, without height, in a hidden
    // column, a footer's row) or gone.
    struct TEditPlace {
        bool Gone { false };
        bool Out { false };
        int Row { -1 };
        int Col { -1 };
        bool operator==(const TEditPlace&) const = default;
    };
    TEditPlace EditPlace() const;
    // Where it stood as the step began.
    TEditPlace PlaceAtStep;
    // A change ends an edit left open only where, once it is done, the cell
    // typed in stands elsewhere, is out of view or gone: the model's lines
    // as the step left them against the step's start.
    bool CellMovedSinceStep() const
    {
        if (!OpenEdit)
            return false;
        const TEditPlace Now = EditPlace();
        // A header's edit follows its column wherever a program's change of
        // the lines takes it, and stays open.
        if (OpenEdit->Editor == TEditor::Header)
            return Now.Gone || Now.Out;
        return Now.Gone || Now.Out || Now != PlaceAtStep;
    }
    void EndIfLinesMoved()
    {
        if (CellMovedSinceStep())
            EndOpenEditHere();
    }
    // A change registered: the steps undone before it cannot be redone.
    void Register(TUndoStep Step);
    // A change of one cell: the row and the stored column.
    TUndoChange Change(const TModelRow& Row, int c, const String& Orig, const String& Value, char Box = 0) const
    {
        return { Row.Uid, M.ColId[std::size_t(c)], Orig, Value, Box, Row.UndoEra };
    }
    // A change whose row or column is gone, or whose row a load wrote
    // since, is passed over by undo and redo.
    bool Ended(const TUndoChange& C) const;
    // A member gave the column's cells in these rows (uids, the header's
    // and the footer's among them; all rows without) other texts (a merge
    // of columns, a grouping), or took their boxes (BoxesOnly): the
    // changes that name them end.
    void EndChangesOf(int ColId, const std::set<int>* Uids = nullptr, bool BoxesOnly = false);
    // A grouping takes the column's texts in these rows (all rows without)
    // into its headers: the changes wait, and so does a step holding one.
    // It gives them back: the waiting changes apply again, and the others
    // of the rows Refilled end (the texts they wrote were written over).
    void HoldChangesOf(int ColId, const std::set<int>* Uids);
    void ReleaseChangesOf(int ColId, const std::set<int>& Refilled);
    void BoxesGone(int c, const std::function<bool(int)>& Boxed, bool Footer, bool Header);
    // A load wrote these rows (indexes into the model's rows).
    void LoadedRows(const std::vector<int>& Rows);
    // What a copy put on the clipboard: its text (cells apart by tabs,
    // lines by line breaks, Break: after the last line too) and, with the
    // grid's own format, the cells.
    // Carried, when given, holds the check boxes the grid's own format
    // carries where they differ from the ones shown (see CarriedBoxes).
    void CheckClipboard(const std::string& What, const std::vector<std::vector<TModelCell>>& Cells, bool Break,
        const std::vector<std::vector<TModelCell>>* Carried = nullptr);
    // The cells Cells lists as they show (from line FirstLine on, the rows
    // Lines over the stored columns Fields, all in view order) with the
    // check boxes the grid's own format carries for them: a covered cell of
    // a merged area the block holds whole keeps its own box, which the
    // area a paste makes again keeps hidden under it; every other cell the
    // box it shows. InSightOnly: see StreamCells.
    std::vector<std::vector<TModelCell>> CarriedBoxes(std::vector<std::vector<TModelCell>> Cells, std::size_t FirstLine,
        const std::vector<int>& Lines, const std::vector<int>& Fields, bool InSightOnly = false) const;
    // Cells emptied as the grid clears a block (text, looks, check box;
    // index in Rows, stored column): a merged area all of whose cells are
    // among them, every line of it in view, goes with them; one reaching
    // out of them (or out of view) stays, its text emptied and its cells
    // among them without their looks.
    void ClearCells(const std::set<std::pair<int, int>>& Cells);
    // What the grid's own format carries for the cells of these rows in
    // view (indexes in Rows, in view order) and stored columns (in view
    // order): each cell as it shows, but a covered cell of a merged area
    // the block holds whole with its own text; and those areas, by their
    // first cell in the block and extent in its lines.
    struct TStreamArea {
        int Line, Field, Lines, Fields;
    };
    // Looks (when given): for each cell, whether it carries looks of its
    // own (a colour, a check box, or properties a merged area gave it).
    // InSightOnly: a copy to the clipboard, which leaves out the rows
    // without height:
    // such a row is no row of an area there, as a row out of view is none,
    // and an area whose rows in sight the block holds is whole.
    std::vector<std::vector<TModelCell>> StreamCells(const std::vector<int>& Lines, const std::vector<int>& Fields,
        std::vector<TStreamArea>& Areas, std::vector<std::vector<char>>* Looks = nullptr, bool InSightOnly = false) const;
    // Cells of the grid's own format placed from a shown cell on: the
    // areas the cells meet come apart, each cell takes the one placed, and
    // the areas the block held whole are merged again where they land.
    // With Looks, a cell takes the text written for it and only the looks
    // a cell carrying some brings, whole (a cell without leaves the looks
    // there, but for dropped rows, WholeLooks, which arrive as they were:
    // their cells without looks leave none there either).
    void PlaceStreamCells(int DRow, int K, const std::vector<std::vector<TModelCell>>& Cells,
        const std::vector<TStreamArea>& Areas, const std::vector<std::vector<char>>* Looks = nullptr,
        bool WholeLooks = false);
    // A new area over shown lines: the stored lines from the first to the
    // last, lines out of view between them included; areas it meets come
    // apart.
    void MergeShown(int DTop, int DBottom, int KLeft, int KRight);
    // The merged area a shown cell (a row of the model, a shown column)
    // lies in, in shown lines: its first and last shown columns and rows
    // (the cell alone when none).
    struct TShownArea {
        int First, Last, Top, Bottom;
    };
    TShownArea AreaInView(int i, int K) const;
    // Where a search under disjunct rows puts the focus as it goes to the
    // row of the model i, the focus column K staying: a covered cell there
    // hands it on to its area's first cell in view; on the shown row
    // FocusRow, where the focus stands, nothing moves (it may stand on an
    // area's cell in sight whose base row is out of sight) and no area hands
    // it on.
    TShownArea RowFocusOf(int i, int K, int FocusRow) const
    {
        return ShownRowOfIndex(i) == FocusRow ? TShownArea { K, K, FocusRow, FocusRow } : AreaInView(i, K);
    }
    std::pair<int, int> ShownArea(const TModelRow& Row, int K) const
    {
        const TShownArea A = AreaInView(RowIndex(Row), K);
        return { A.First, A.Last };
    }
    int RowIndex(const TModelRow& Row) const { return int(&Row - M.Rows.data()); }
    // The shown row of a row of the model, -1 when it is out of view.
    int ShownRowOfIndex(int i) const;
    // What a cell of a row reads: its area's text; SavedText of that cell.
    const String& Reads(const TModelRow& Row, int c) const { return M.Reads(RowIndex(Row), c); }
    String SavedRead(const TModelRow& Row, int c) const;
    // A range selection grown, as a copy, cut or paste grows it, to hold
    // the merged areas at its corners whole (a corner the growth moves into
    // another area grows again).
    TGridRect ExpandedToAreas(TGridRect Sel) const
    {
        const std::vector<int> InView = M.ShownRows();
        for (bool Grew = true; Grew;) {
            Grew = false;
            for (const TShownArea A : { AreaInView(InView[std::size_t(Sel.Top - kFixedRows)], Sel.Left),
                     AreaInView(InView[std::size_t(Sel.Bottom - kFixedRows)], Sel.Right) })
                if (A.First < Sel.Left || A.Top < Sel.Top || A.Last > Sel.Right || A.Bottom > Sel.Bottom) {
                    Sel.Left = std::min(Sel.Left, A.First);
                    Sel.Top = std::min(Sel.Top, A.Top);
                    Sel.Right = std::max(Sel.Right, A.Last);
                    Sel.Bottom = std::max(Sel.Bottom, A.Bottom);
                    Grew = true;
                }
        }
        return Sel;
    }
    // After a paste at shown cell (K, DRow): the paste grows the selection
    // over the merged area there, and the focus goes to its far corner.
    void PasteFocus(int K, int DRow)
    {
        WantFocus = TPoint(K, DRow);
        if (M.Disjunct || M.CellMode)
            return;
        const TGridRect Sel = ExpandedToAreas(TGridRect { K, DRow, K, DRow });
        WantFocus = TPoint(Sel.Right, Sel.Bottom);
        WantSel = Sel;
    }
    // A cell as it shows: its own look and box, its area's text.
    TModelCell Shows(int i, int c) const
    {
        TModelCell Cell = M.Rows[std::size_t(i)].Cells[std::size_t(c)];
        Cell.Text = M.Reads(i, c);
        // A covered cell shows its area's box too.
        if (const auto [b, bc] = M.BaseOf(i, c); b != i || bc != c) {
            Cell.Box = M.Rows[std::size_t(b)].Cells[std::size_t(bc)].Box;
            Cell.On = M.Rows[std::size_t(b)].Cells[std::size_t(bc)].On;
        }
        return Cell;
    }

    // The rows in view take the order the grid sorted them in, checked to
    // be sorted by column c (within each group with InGroups) and to hold
    // the same rows; What names the step.
    std::string TakeSortedOrder(int c, bool Down, bool InGroups, const std::string& What);
    // The runs of rows in view a sort orders, each within itself, as
    // positions among the rows in view: with nodes, the rows of each open
    // node of the deepest level that spans more than two stored rows, down
    // to its span's last stored row (the group sort, which a sort of a grid
    // with nodes is); without nodes, every row in view.
    std::vector<std::vector<int>> SortRuns() const;
    // Before a sort: the order QUnSort comes back to.
    void KeepSortBase();
    // The rows in view take the order a sort gave them (as Reorder).
    void SortedOrder(const std::vector<int>& Order);
    // A range of cells in view that S chooses (shown columns and rows);
    // a single cell unless the grid selects ranges.
    TGridRect ChosenRect(const TStep& S);
    // Every row of R is a data row a user reaches (no group header, not
    // disabled, not suppressed).
    bool Reachable(const TGridRect& R);
    void Select(const TGridRect& R);
    TModelRow& RowAt(int DRow) { return M.Rows.at(std::size_t(M.ShownRows().at(std::size_t(DRow - kFixedRows)))); }
    bool AnySuppressed() const;
    // The text the writers take for each shown row (the header row first)
    // and column (every stored column with AllCols); InSightOnly: a copy's,
    // which leaves out the rows without height.
    std::vector<std::vector<String>> Written(bool AllCols, bool InSightOnly = false) const;
    // The cells of the HTML table of what is shown, row by row: texts and
    // column spans (a merged area once, at its first cell in view).
    std::vector<std::vector<std::pair<String, int>>> HTMLRows() const;
    // The floating footer's row as the writers take it (a sum as the grid
    // calculated it last).
    std::vector<String> FooterLine(const std::vector<int>& Cols) const;

    // What the focus cell and the range selection must be after the step,
    // where the step says.
    std::optional<TPoint> WantFocus;
    std::optional<TGridRect> WantSel;
    // The step leaves the focus somewhere the model does not say: it must
    // be on a cell in view.
    bool FocusFree { false };
    // The step leaves one range selection where the model does not say.
    bool SelFree { false };
    // The focus before the step: where it was shown, and the cell (row and
    // column) it was on.
    TPoint FocusWas;
    TGridRect SelWas;
    int FocusUid { -1 }, FocusColId { -1 };
    // The focus was on a cell of a merged area.
    bool FocusInArea { false };
    // The focus and the selection as they are now, for what the step does
    // next.
    void NoteFocus();
    // Where a step that names no focus leaves it: where it was shown, or on
    // the cell it was on wherever that went (anywhere in view when the
    // cell left the view).
    void KeepFocus(TKind K);

    // The undo component's limit a program set (MaxLevel, 0: none): after
    // a registration the oldest whole steps go while more entries are kept
    // (a sequence counts its changes and its two markers), never the newest.
    int UndoMaxLevel { 0 };
    static std::size_t Entries(const TUndoStep& U) { return U.Sequence ? U.Changes.size() + 2 : 1; }
    // The uid an undo entry of the fixed row's check-all box names.
    static constexpr int kHeaderUid = -2;
    // An undo entry a step ended: it names no line and applies to nothing.
    static constexpr int kEndedUid = -3;
    void TrimUndo();
    // Grouping by program (GridOpsViews.inc): Group and UnGroup are reached
    // through the GroupColumn property instead of their own members.
    bool ByGroupColumn { false };
    // The value a group calculation of one's own gives: the column and the
    // shown rows it is asked for.
    static double OwnGroupCalc(int ACol, int FromRow, int ToRow) { return ACol * 10000.0 + FromRow * 100.0 + ToRow; }
    // What a group calculation by method writes into a group header (or
    // the footer's row): over rows in view a..b (positions in ShownRows()).
    String GroupValue(int Method, int c, const std::vector<int>& Rows, std::size_t a, std::size_t b) const;
    // Sorting by program (GridOpsViews.inc): the runs a sort of a range
    // orders, in place of SortRuns() while set; the focus a sort takes along
    // with its row.
    std::optional<std::vector<std::vector<int>>> RunsGiven;
    void FollowFocus();
    // Texts rewritten in place and the header lists (GridOpsText.inc).
    // A shown row of the grid as the model holds it: the header row, a row
    // of the model (i, an index in Rows), the footer's row or the preview
    // styles' spare row.
    struct TGridLine {
        enum TLineKind { kHeaderRow, kData, kFooterRow, kSpareRow } Kind;
        int i { -1 };
    };
    TGridLine LineAt(int DRow) const;
    // The text a cell (shown row, stored column) reads, through its merged
    // area; none for a sum the footer calculated. A write lands where the
    // grid's own write through that cell does.
    std::optional<String> TextOf(int DRow, int c) const;
    void WriteText(int DRow, int c, const String& Text);
    // The cell is the first of its merged area in view (or in none).
    bool IsBaseInView(int DRow, int c) const;
    // The texts the model holds (the header row, each row's own, the
    // footer's row): a step that leaves marks no other step expects checks
    // the grid, then puts back those texts, raw, in the grid and the model.
    struct TTextSnapshot {
        std::vector<String> Header;
        std::vector<std::vector<String>> Rows;
        std::vector<String> Footer;
    };
    TTextSnapshot TextSnapshot() const;
    void CheckAndPutBack(const std::string& What, const TTextSnapshot& Was);
    std::string Highlighting(const TStep& S);
    std::string Trimming(const TStep& S);
    std::string Numbering(const TStep& S);
    std::string SwappingCells(const TStep& S);
    std::string MergingCols(const TStep& S);
    std::string ControlsAndRich(const TStep& S);
    // For the loads a program calls directly (GridOpsSelection.inc): the
    // road LoadOther's text stream and cell file take into the grid.
    enum TLoadRoad { lrFile, lrDirect, lrAssignCells, lrAssign };
    TLoadRoad LoadRoad { lrFile };
    // The members LoadMore plays besides LoadOther's.
    std::string InsertCSV(const TStep& S);
    std::string LoadAtPoint(const TStep& S);
    std::string VisualProps(const TStep& S);

    // Assign of another grid (GridOpsLoads.inc): the other grid, given
    // this one's setup, takes Texts' records (their fields in the columns
    // of Target) and plays Assign; the sizes it changes in view, for the
    // model to take after.
    std::string AssignMirror(const TStep& S, TDedOzovedUrad& Texts, const std::vector<int>& Target);
    int AssignedWidthCol { -1 }, AssignedWidth { 0 };
    int AssignedHeightRow { -1 }, AssignedHeight { 0 };

    // Columns that go while grouped (RemoveCol, LowerColCount): the
    // headers' values kept in one of them move to the column Group or
    // SubGroup would choose without them; a sub-grouped column among them
    // is sub-ungrouped first. Going: the stored columns that go.
    void HeaderValuesLeave(const std::function<bool(int)>& Going);
    // Undo of pastes: the entry a paste of Text into the cell in view
    // (index i in the model's rows, stored column c) registers, taken
    // before the paste writes. A plain box the cell shows takes the state,
    // and the entry gives that box its state back; any other cell's entry
    // gives its area's base its text back.
    TUndoChange PasteChange(int i, int c, const String& Text) const;
    // The grouped column's entry in the recorded column order, kept aside
    // while the column is out of the grid, after stored columns came in at
    // At (Count of them) or the stored columns Gone went (indexes as the
    // model's columns stand before the change).
    void GroupEntryAfterInsert(int At, int Count);
    void GroupEntryAfterRemove(const std::vector<int>& Gone);
    // Loads of the grid's own files under the last-row footer: the file's
    // last line is the footer's.
    void FooterLineRead(const std::vector<int>& Cols);
    // Group calculations over the headers' values: a group calculation's
    // text Calc written into stored column c of header row h.
    void CalcIntoHeader(int h, int c, const String& Calc);

    // Stored columns From to From + Count - 1 going (RemoveCol,
    // LowerColCount): the active filter's condition on one of them goes,
    // and the filter runs again with what is left (nothing: every row in
    // view); a condition on a later column follows it.
    void FilterColumnsGone(int From, int Count);
    // Searches that go to their match under disjunct cells: the focus
    // cell (WantFocus, or the grid's where the step leaves it free) is
    // selected alone.
    void SelectFocusCell();
    // SetRowSelect under one range selection.
    std::string RowFlagUnderRange(const TStep& S);
    // SetRowEnabled taking the enabled state from the focus row (index in
    // Rows).
    std::string DisableFocusRow(int i);
    // Tab walking past its row's end (Shift+Tab past its start) from shown
    // row kFixedRows + d: the cell it stops at, none when no cell of the
    // row it goes on in takes it.
    std::optional<TPoint> PastRowEnd(int d, bool Back);

    // Loads of a whole grid (the cell file): the grid ungrouped, its nodes
    // opened and taken away, then the columns past the file's Width go.
    void WholeGridReplaced(int Width);
    // The grid's own XML file or workbook loaded back into it.
    std::string OwnFileBack(bool XML, bool FixedLines);
    // The lines an XML save writes (as Written): a merged area once, at its
    // first cell in view, the cells it covers empty.
    std::vector<std::vector<String>> XMLLines(bool AllCols) const;

    // Saves and loads with texts of every kind (GridOpsRoundTrip.inc). The
    // road the step's file or clipboard takes (StepRoad), which the model's
    // texts read back by go through (Kept); with KindsOn, the cells hold
    // texts of every kind, written before the step (WriteKinds, the texts
    // they held kept in KindsWas by row and column id), compared after it
    // and put back (KindsBack). Drawn: the text a cell of another grid's
    // file takes instead of its word.
    TRoad StepRoad { rdNone };
    bool KindsOn { false };
    std::map<std::pair<int, int>, String> KindsWas;
    String Kept(const String& T) const { return KeptBy(StepRoad, T); }
    TRoad RoadOfStep(TKind K, const TStep& S) const;
    void WriteKinds(const TStep& S);
    void KindsBack(const std::string& What);
    String Drawn(const TStep& S, int Who, int c, const String& Word) const;
    // The text step's cell file instead of its text file (more often with
    // nodes, whose spans and states it brings).
    bool CellFileInstead(const TStep& S) const { return S.C % 8 >= 6 || (M.HasNodes() && S.C % 7 <= 1); }
    // The cells a file was read into (Read: by field and line) against the
    // texts Want of each line.
    void CheckRead(const std::string& What, const std::vector<std::vector<String>>& Want,
        const std::function<String(int, int)>& Read);

    // The sort cross-reference list, as the grid keeps it: who stands at
    // each place of the grid's rows now; whether the list still describes
    // them and was made by swaps of Kind (-1: any); begun afresh
    // (InitSortXRef); kept for a sort of Kind, or begun afresh where it no
    // longer holds; the swaps of Kind that took the row (or cell) at each
    // place in view d from place From[d] in view (Moved: any swap made).
    std::vector<std::pair<int, int>> XRefPlaces() const;
    bool XRefHolds(int Kind) const;
    void XRefInit();
    void XRefBegin(int Kind);
    void XRefMoved(int Kind, const std::vector<int>& From, bool Moved);
    // What a sort's swaps move: whole rows, or stored column c's cells.
    int XRefKindOf(int c) const { return !M.SingleColumn ? 0 : c >= 0 && c < M.Cols() ? 1 + M.ColId[std::size_t(c)] : -2; }

    // Three-state check-all boxes (GridOpsBoxes.inc): a click on the one
    // over shown column k, in state Header, whose column's boxes on the
    // rows in view hold States (by index in Rows); both follow the click.
    std::string TriCheckAllClick(int k, TCheckBoxState& Header, std::vector<TCheckBoxState>& States);

    // The grouped column's entry while a step adds and removes columns in
    // turn (a column added at the end for the headers' values while the
    // columns go one by one): each change counts against the order as it
    // then stands, not as the grid held it before the step. Read from the
    // grid at a step's first column change: whether each column's entry
    // (by column id) lies below the grouped column's, and the order's
    // length; kept by GroupEntryAfterInsert and GroupEntryAfterRemove.
    bool EntryBelowRead { false };
    std::map<int, bool> EntryBelow;
    int EntryOrderLen { 0 };
    void ReadEntryBelow();
};

TPlay::TPlay(TForm* AForm, const std::string& AFolder, const TSetup& Setup)
    : Form(AForm), Folder(AFolder)
{
    Form->SetBounds(Form->GetLeft(), Form->GetTop(), kColRoom * (kMaxCols + 1) + 60, kRowRoom * (kMaxShown + 2) + 90);
    G = new TDedOzovedUrad(Form);
    G->SetParent(Form);
    G->SetBounds(4, 4, kColRoom * (kMaxCols + 1) + 30, kRowRoom * (kMaxShown + 2) + 20);
    G->SetDefaultColWidth(kColWidth);
    G->SetDefaultRowHeight(kRowHeight);
    G->SetColCount(5);
    G->SetRowCount(kFixedRows + Setup.Rows);
    G->SetFixedRows(kFixedRows);
    G->SetFixedCols(1);
    G->SetOptions(G->GetOptions() + TGridOptions { goEditing });
    G->SetFilterType(Setup.Suppress ? ftSuppress : ftHide);
    G->GetShowModified()->SetEnabled(true);
    G->GetMouseActions()->SetDisjunctRowSelect(!Setup.Range && !Setup.Cells);
    G->GetMouseActions()->SetDisjunctCellSelect(Setup.Cells);
    G->GetMouseActions()->SetDisjunctColSelect(Setup.Cells);
    G->GetMouseActions()->SetRowSelectPersistent(Setup.Persistent);
    G->GetMouseActions()->SetHotmailRowSelect(Setup.Hotmail);
    G->GetNavigation()->SetMoveRowOnSort(Setup.MoveOnSort);
    G->GetCellNode()->SetNodeColumn(Setup.NodeCol);
    // Edits, toggles, cuts and pastes are recorded for undo and redo.
    Undo = new TRirEvozUndoRedo(Form);
    G->SetUndoRedo(Undo);
    G->GetNavigation()->SetAllowDeleteRow(true);
    G->GetNavigation()->SetAllowClipboardRowGrow(false);
    G->GetNavigation()->SetAllowClipboardColGrow(false);
    G->GetNavigation()->SetAllowClipboardShortCuts(true);
    TSortSettings& SS = *G->GetSortSettings();
    SS.SetAutoFormat(false);
    SS.SetDefaultFormat(ssAlphabetic);
    SS.SetFull(false);
    SS.SetAutoSortForGrouping(false);
    SS.SetShow(true); // a click on a column header sorts

    M.Suppress = Setup.Suppress;
    M.Hotmail = Setup.Hotmail;
    M.Disjunct = !Setup.Range && !Setup.Cells;
    M.CellMode = Setup.Cells;
    M.Persistent = Setup.Persistent;
    M.MoveOnSort = Setup.MoveOnSort;
    M.NodeCol = Setup.NodeCol;
    M.ColHidden.assign(5, false);
    M.ColId = { 0, 1, 2, 3, 4 };
    NextColId = 5;
    M.ColWidth.assign(5, 0);
    M.Header = { u"id", u"h1", u"h2", u"h3", u"h4" };
    for (int c = 0; c < 5; ++c)
        G->SetCellEx(c, 0, M.Header[std::size_t(c)]);
    std::mt19937 Rnd(std::uint32_t(Setup.Rows * 7919 + (Setup.Suppress ? 1 : 0)));
    for (int r = 0; r < Setup.Rows; ++r) {
        TModelRow Row = NewRow();
        Row.Cells[1].Text = kWords[Rnd() % 3];
        Row.Cells[2].Text = kWords[Rnd() % kWordCount];
        Row.Cells[3].Box = 'p';
        Row.Cells[3].On = Rnd() % 2;
        Row.Cells[4].Box = 'd';
        Row.Cells[4].Text = Rnd() % 2 ? u"Y" : u"N";
        const int R = Stored(r);
        for (int c = 0; c < 5; ++c)
            if (c != 3)
                G->SetCellEx(c, R, Row.Cells[std::size_t(c)].Text);
        G->AddCheckBox(3, R, Row.Cells[3].On, false);
        G->AddCheckBox(4, R, Row.Cells[4].Text == u"Y", true);
        M.Rows.push_back(std::move(Row));
    }
    // An edit left open ends storing its text as the grid validates it at
    // Enter; where a step ends it, the model stored it as the step says.
    G->OnCellValidate = [this](TObject*, int, int, String&, bool&) {
        Hear("OnCellValidate");
        if (InEditEnd)
            OpenEditStored();
    };
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(4, G->GetTop() + G->GetHeight() + 4, 100, 22);
    SavedOnException = Application->OnException;
    Application->OnException = [this](TObject*, const Exception& E) {
        Errors += "the program would show: " + U8(E.GetMessage()) + "\n";
    };
    Form->Show();
    Pump();
    G->SetFocus();
    Pump();
}

TPlay::~TPlay()
{
    Application->OnException = SavedOnException;
    delete Other;
    delete G;
    Link.reset();
    for (TEditorType Kind : KindsRegistered)
        GridEditorRegistry::Unregister(Kind);
    delete Undo;
    Pump();
}

TModelRow TPlay::NewRow()
{
    TModelRow Row;
    Row.Cells.resize(std::size_t(M.Cols()));
    Row.Cells[0].Text = NewId();
    Row.Uid = NextUid++;
    return Row;
}

void TPlay::RegisterEditorKind(TEditorType Kind)
{
    if (GridEditorRegistry::IsRegistered(Kind))
        return;
    switch (Kind) {
    case edDateTimeEdit: RegisterGridDateTimeEditor(); break;
    case edTrackbarDropDown:
    case edMemoDropDown:
    case edCalculatorDropDown:
    case edTimePickerDropDown:
    case edDetailDropDown:
    case edGridDropDown:
    case edColorPickerDropDown:
    case edImagePickerDropDown:
    case edRirEvozDropDown:
    case edControlDropDown: {
        // The folder registers its kinds together: the play gives back
        // those it found unregistered.
        std::vector<TEditorType> Was;
        for (TEditorType K : { edTrackbarDropDown, edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown,
                 edDetailDropDown, edGridDropDown, edColorPickerDropDown, edImagePickerDropDown, edRirEvozDropDown,
                 edControlDropDown })
            if (!GridEditorRegistry::IsRegistered(K))
                Was.push_back(K);
        RegisterGridDropDownEditors();
        KindsRegistered.insert(KindsRegistered.end(), Was.begin(), Was.end());
        break;
    }
    default: return;
    }
    if (Kind == edDateTimeEdit)
        KindsRegistered.push_back(Kind);
    // The drop-down list's items are words.
    if (Kind == edDetailDropDown || (Kind != edDateTimeEdit && GridEditorRegistry::IsRegistered(edDetailDropDown)))
        if (auto* List = dynamic_cast<TGridDetailPickerDropDown*>(G->GetDetailPickerDropDown());
            List && List->GetItems()->GetCount() == 0)
            for (const char16_t* Word : kWords)
                List->GetItems()->Add()->SetCaption(Word);
}

bool TPlay::SubGrouped() const
{
    return std::any_of(M.Rows.begin(), M.Rows.end(), [](const TModelRow& R) { return R.NodeCol >= 0; });
}

TPoint TPlay::CellCentre(int DColumn, int DRow)
{
    const TRect R = G->CellRect(DColumn, DRow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

TPoint TPlay::HeaderBoxPoint(int k)
{
    // The box takes the whole cell, but a filter list's button stands over
    // its right end (from 19 pixels in) once a filter drop-down was used,
    // and a press there is the button's: a narrow column's centre falls on
    // it, so the user points left of it.
    const TRect R = G->CellRect(k, 0);
    return TPoint(std::min((R.Left + R.Right) / 2, R.Right - 20), (R.Top + R.Bottom) / 2);
}

void TPlay::Click(TPoint Client, bool EndsEdit)
{
    if (EndsEdit)
        EndOpenEditHere();
    // Far apart in time from the click before, so that none pairs into a
    // double click.
    if (auto* Clock = dynamic_cast<TManualClock*>(&GetClock()))
        Headless::PassTime(*Clock, 2000);
    const TPoint P = G->ClientToScreen(Client);
    Headless::MouseDown(P);
    Pump();
    Headless::MouseUp(P);
    Pump();
}

std::string TPlay::Apply(const TStep& S)
{
    const TKind K = TKind(S.Kind % kKindCount);
    // A pending undo pairs only with the step right after it.
    const TKind Expected = Undoable;
    const int ExpectedArg = UndoArg;
    Undoable = kKindCount;
    StepArg = -1;
    Undone = false;
    const std::string Snapshot = std::move(Before);
    Before.clear();
    if (UndoOf(K) != kKindCount) {
        Before = GridState(*G);
        Undoable = K;
    }
    std::string Done;
    NotUndoable = false;
    M.SettleMerges();
    M.ForgetMadeClosed();
    EntryBelowRead = false;
    const std::vector<TModel::TMerge> MergesWere = M.Merges;
    WantFocus.reset();
    WantSel.reset();
    FocusFree = false;
    SelFree = false;
    NoteFocus();
    EditAtStep.reset();
    EditCellAtStep.reset();
    EditCellWritten = false;
    const TEditEnd EditEnd = OpenEdit ? EditEndOf(K, S) : TEditEnd::Stays;
    DeferEnds = EditEnd == TEditEnd::Outcome;
    if (OpenEdit) {
        PlaceAtStep = EditPlace();
        if (EditEnd == TEditEnd::Ends) {
            EndOpenEditHere();
        } else {
            const auto [b, c] = OpenEditCell();
            EditCellAtStep = b >= 0 ? M.Rows[std::size_t(b)].Cells[std::size_t(c)].Text : String();
        }
    }
    // While rows a HideSelectedRows took out are away as a filter level,
    // only steps that leave the order and number of rows alone are played.
    const bool RowsChange = K == kInsertRow || K == kRemoveRows || K == kMoveRow || K == kSwapRows || K == kSort
        || K == kUnSort || K == kFilterOn || K == kNarrow || K == kGroup || K == kSubGroup || K == kUnHideAll
        || K == kLoadCSV || K == kDeleteKey || K == kHeaderSort || K == kGroupBack || K == kSubGroupBack
        || K == kLoadCSVHidden || K == kHideRow || K == kUnHideRow || K == kDropRows
        || K == kTextFile || K == kFooter
        || K == kAddRow || K == kRemoveRowsBy || K == kMoveRows
        || K == kFooterBy
        || K == kHideRanges || K == kSuppress || K == kNodeRows
        || K == kFilterBy || K == kGroupBy || K == kSortBy
        || K == kWholeClipboard || K == kLoadMore
        || K == kRemoveDups || K == kClearAll || K == kRowFlags || K == kCounts || K == kFilterDropDown || K == kAssign || K == kWorkbook;
    // Saves and loads run, now and then, over texts of every kind.
    StepRoad = RoadOfStep(K, S);
    const bool Kinds = StepRoad != rdNone && (K == kSaveBack || (S.A + 3 * S.B + 7 * S.C) % 3 != 0);
    if (Kinds)
        WriteKinds(S);
    switch (M.SelLevel && RowsChange ? kKindCount : K) {
    case kEdit: Done = Edit(S); break;
    case kToggle:
    case kToggleKey:
    case kToggleClick: Done = Toggle(S, K); break;
    case kHideRow: Done = HideRow(S, true); break;
    case kUnHideRow: Done = HideRow(S, false); break;
    case kHideCol: Done = HideCol(S, true); break;
    case kUnHideCol: Done = HideCol(S, false); break;
    case kInsertRow: Done = InsertRow(S); break;
    case kRemoveRows: Done = RemoveRows(S); break;
    case kMoveRow: Done = MoveRow(S, false); break;
    case kSwapRows: Done = MoveRow(S, true); break;
    case kInsertCol: Done = InsertCol(S); break;
    case kRemoveCol: Done = RemoveCol(S); break;
    case kMoveCol: Done = MoveCol(S, false); break;
    case kSwapCols: Done = MoveCol(S, true); break;
    case kSort: Done = Sort(S); break;
    case kUnSort: Done = UnSort(S); break;
    case kFilterOn: Done = FilterOn(S); break;
    case kFilterOff: Done = FilterOff(); break;
    case kNarrow: Done = Narrow(S); break;
    case kGroup: Done = Group(S); break;
    case kUnGroup: Done = UnGroup(); break;
    case kSubGroup: Done = SubGroup(S); break;
    case kSubUnGroup: Done = SubUnGroup(); break;
    case kContract:
    case kExpand:
    case kNodeClick: Done = Node(S, K); break;
    case kCopyPaste: Done = CopyPaste(S); break;
    case kSaveBack: Done = SaveBack(S); break;
    case kSelectRow:
    case kSetEnabled:
    case kSetModified:
    case kClearModified: Done = Flag(S, K); break;
    case kUnHideAll: Done = UnHideAll(); break;
    case kLoadCSV: Done = LoadCSV(); break;
    case kKeySelect: Done = KeySelect(S); break;
    case kDeleteKey: Done = DeleteKey(S); break;
    case kCut: Done = Cut(S); break;
    case kDeleteCells: Done = DeleteCells(S); break;
    case kSetSelText: Done = SetSelText(S); break;
    case kCalc: Done = Calc(S); break;
    case kFind: Done = Find(S); break;
    case kHideRows: Done = HideRows(S); break;
    case kSetting: Done = Setting(S); break;
    case kSetRowHeight:
    case kSetColWidth:
    case kColor: Done = Size(S, K); break;
    case kExport: Done = Export(S); break;
    case kMerge: Done = Merge(S); break;
    case kHeaderSort: Done = HeaderSort(S, false); break;
    case kGroupSort: Done = HeaderSort(S, true); break;
    case kGroupBack:
    case kSubGroupBack: Done = ThereAndBack(S, K); break;
    case kLoadCSVHidden: Done = LoadCSVHidden(); break;
    case kDropCells: Done = DropCells(S); break;
    case kUndo: Done = UndoStep(S); break;
    case kSearch: Done = Search(S); break;
    case kFill: Done = Fill(S); break;
    case kCellRange: Done = CellRange(S); break;
    case kFixedFile: Done = FixedFile(S); break;
    case kTextFile: Done = TextFile(S); break;
    case kTab: Done = Tab(S); break;
    case kNodes: Done = Nodes(S); break;
    case kDropRows: Done = DropRows(S); break;
    case kHideRowsEx: Done = HideRowsEx(S); break;
    case kLoadOther: Done = LoadOther(S); break;
    case kSmartPaste: Done = SmartPaste(S); break;
    case kMergeArea: Done = MergeArea(S); break;
    case kFooter: Done = Footer(S); break;
    case kSortSwitch: Done = SortSwitch(S); break;
    case kGroupCalc: Done = GroupCalc(S); break;
    case kCellText: Done = CellText(S); break;
    case kTypedCell: Done = TypedCell(S); break;
    case kClearCells: Done = ClearByProgram(S); break;
    case kAddRow: Done = AddRowBy(S); break;
    case kRemoveRowsBy: Done = RemoveRowsBy(S); break;
    case kMoveRows: Done = MoveRowsBy(S); break;
    case kFooterBy: Done = FooterBy(S); break;
    case kCheckBoxes: Done = CheckBoxes(S); break;
    case kMergeCols: Done = MergeColsBy(S); break;
    case kHideRanges: Done = HideRanges(S); break;
    case kSuppress: Done = SuppressBy(S); break;
    case kNodeRows: Done = NodeRows(S); break;
    case kFilterBy: Done = FilterBy(S); break;
    case kGroupBy: Done = GroupBy(S); break;
    case kSortBy: Done = SortBy(S); break;
    case kTextInPlace: Done = TextInPlace(S); break;
    case kColumnsBy: Done = ColumnsBy(S); break;
    case kHeaders: Done = Headers(S); break;
    case kCellLook: Done = CellLook(S); break;
    case kSelectBy: Done = SelectBy(S); break;
    case kUndoBy: Done = UndoBy(S); break;
    case kWholeClipboard: Done = WholeClipboard(S); break;
    case kLoadMore: Done = LoadMore(S); break;
    case kRemoveDups: Done = RemoveDups(S); break;
    case kClearAll: Done = ClearAllBy(S); break;
    case kRowFlags: Done = RowFlags(S); break;
    case kCellsEx: Done = CellsEx(S); break;
    case kCounts: Done = Counts(S); break;
    case kSelection: Done = SelectionSet(S); break;
    case kCellControls: Done = CellControls(S); break;
    case kCellObjects: Done = CellObjects(S); break;
    case kFilterDropDown: Done = FilterDropDown(S); break;
    case kAssign: Done = AssignGrid(S); break;
    case kWorkbook: Done = Workbook(S); break;
    case kEditOpen: Done = Edit(S, true); break;
    case kEscUntouched: Done = EscUntouched(S); break;
    case kNoChange: Done = NoChange(S); break;
    case kWheel: Done = Wheel(S); break;
    case kInHandler: Done = InHandler(S); break;
    case kHandlerOther: Done = InHandler(S, true); break;
    case kEndRoad: Done = EndRoad(S); break;
    case kHeaderFollows: Done = HeaderFollows(S); break;
    case kKindCount: break;
    }
    // A change ends an edit left open once it is done, where its cell moved,
    // left the view or went, or (a cell's edit) the focus left it; the value
    // is stored into its record then, after what the step registered.
    DeferEnds = false;
    if ((EditEnd == TEditEnd::Outcome || K == kNoChange || K == kHeaderFollows) && !Done.empty() && OpenEdit && !EditAtStep
        && (CellMovedSinceStep()
            || (OpenEdit->Editor != TEditor::Header && TPoint(G->GetCol(), G->GetRow()) != FocusWas)))
        EndOpenEditHere();
    OpenEditAfterStep(Done);
    if (!Done.empty() && K != kEditOpen && K != kEscUntouched && !EditOpenedInStep)
        Done += AfterOpenEdit();
    EditOpenedInStep = false;
    if (!Done.empty())
        Errors += FocusTakesKeys();
    // Merged areas whose lines the step moved apart come apart: the way
    // back does not put them together again.
    M.SettleMerges();
    // A footer cell no longer calculated forgets the kind it had.
    std::erase_if(M.FooterCalc, [this](const auto& Kind) { return !M.FooterSums.contains(Kind.first); });
    if (!SameAreas(M.Merges, MergesWere))
        NotUndoable = true;
    // A selection kept by shown row is lost with a row that leaves the view,
    // so the way back cannot restore the grid exactly.
    if (M.ForgetSelectionOutOfView())
        NotUndoable = true;
    if (!Done.empty()) {
        if (!WantFocus && !FocusFree)
            KeepFocus(K);
    }
    UndoArg = StepArg;
    if (Done.empty() || NotUndoable) {
        Undoable = kKindCount;
        Before.clear();
    }
    // A way back that ended an edit left open changed more than it takes
    // back.
    if (!Done.empty() && Expected != kKindCount && UndoOf(Expected) == K && StepArg == ExpectedArg
        && !Snapshot.empty() && !NotUndoable) {
        Before = Snapshot;
        Undone = true;
    }
    // Texts of every kind are compared where the step left them, then put
    // back.
    if (Kinds)
        KindsBack(Done);
    StepRoad = rdNone;
    return Done;
}

void TPlay::NoteFocus()
{
    FocusWas = TPoint(G->GetCol(), G->GetRow());
    SelWas = G->GetSelection();
    FocusUid = FocusColId = -1;
    if (const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
        FocusWas.Y >= kFixedRows && FocusWas.Y - kFixedRows < int(Rows.size()) && FocusWas.X >= 0
        && FocusWas.X < int(Cols.size())) {
        FocusUid = M.Rows[std::size_t(Rows[std::size_t(FocusWas.Y - kFixedRows)])].Uid;
        FocusColId = M.ColId[std::size_t(Cols[std::size_t(FocusWas.X)])];
    }
    FocusInArea = FocusUid >= 0 && M.AreaOf(M.RowOf(FocusUid), M.ColOf(FocusColId));
}

void TPlay::KeepFocus(TKind K)
{
    // Filters, nodes and the way back from groups leave the focus on a row
    // in view, wherever it is.
    if (K == kFilterOn || K == kFilterOff || K == kNarrow || K == kHideRows || K == kContract || K == kExpand
        || K == kUnGroup || K == kSubUnGroup) {
        FocusFree = true;
        return;
    }
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    // Without rows, or with the selection hidden, the focus is out of view.
    if (Rows.empty() || FocusUid < 0) {
        FocusFree = true;
        return;
    }
    // Moves of rows and columns take the focus cell along, and so does a
    // sort when the focus row follows it.
    if (K == kMoveRow || K == kMoveCol || ((K == kSort || K == kHeaderSort || K == kGroupSort) && M.MoveOnSort)) {
        const auto d = std::find(Rows.begin(), Rows.end(), M.RowOf(FocusUid));
        const auto k = std::find(Cols.begin(), Cols.end(), M.ColOf(FocusColId));
        // A disabled row takes no focus, not even the one it had; a focus
        // among merged areas may be handed on to an area's first cell in
        // view.
        if (d == Rows.end() || k == Cols.end() || M.Rows[std::size_t(*d)].Disabled || FocusInArea
            || M.AreaOf(*d, *k))
            FocusFree = true;
        else
            WantFocus = TPoint(int(k - Cols.begin()), kFixedRows + int(d - Rows.begin()));
        SelFree = true;
        return;
    }
    // Anything else leaves the focus, and one range selection, at their
    // places, within the lines that are left.
    const int LastCol = int(Cols.size()) - 1, LastRow = kFixedRows + int(Rows.size()) - 1;
    auto Col = [&](int c) { return std::clamp(c, 1, LastCol); };
    auto Row = [&](int r) { return std::clamp(r, kFixedRows, LastRow); };
    WantFocus = TPoint(Col(FocusWas.X), Row(FocusWas.Y));
    // With nodes, rows taken out of view leave the focus in the first normal
    // column (the node column's neighbour).
    const bool NodeCol = M.HasNodes() && (K == kHideRow || K == kHideRows)
        && !M.Rows[std::size_t(Rows[std::size_t(WantFocus->Y - kFixedRows)])].Disabled;
    if (NodeCol)
        WantFocus->X = 1;
    // A focus the step moves or puts back onto a covered cell, or moves off
    // one, is handed on to its area's first cell in view (and one range
    // selection with it): which of the two the grid's row and column
    // operations take is not modelled. A disabled row takes no focus: the
    // focus stays where the grid leaves it when the row it would go to is
    // one.
    if (FocusInArea || M.AreaOf(Rows[std::size_t(WantFocus->Y - kFixedRows)], Cols[std::size_t(WantFocus->X)])
        || (WantFocus->Y != FocusWas.Y && M.Rows[std::size_t(Rows[std::size_t(WantFocus->Y - kFixedRows)])].Disabled)) {
        WantFocus.reset();
        FocusFree = true;
        SelFree = true;
        return;
    }
    // Hiding the last column moves the focus one column left, a move as any
    // other: onto a merged cell it lands on the cell's first column. A
    // disabled row refuses the move, and the focus is only cut to the
    // columns left.
    if (const TModelRow& At = M.Rows[std::size_t(Rows[std::size_t(WantFocus->Y - kFixedRows)])];
        K == kHideCol && WantFocus->X != FocusWas.X && !At.Disabled) {
        const TShownArea Area = AreaInView(RowIndex(At), WantFocus->X);
        *WantFocus = TPoint(Area.First, Area.Top);
    }
    // A range that loses lines is cut to what is left, or goes down to the
    // focus cell: not modelled.
    const TGridRect Kept { Col(SelWas.Left), Row(SelWas.Top), Col(SelWas.Right), Row(SelWas.Bottom) };
    if (!M.Disjunct && !M.CellMode && Kept == SelWas && !NodeCol)
        WantSel = Kept;
    SelFree = Kept != SelWas || NodeCol;
}

// ---- edits and check boxes ----

std::string TPlay::Edit(const TStep& S, bool Open)
{
    TEditHow How;
    How.Editor = Open ? EditorOf(S) : TEditor::Text;
    How.Spin = How.Editor == TEditor::SpinOrButton && S.A % 2 == 1;
    How.Popup = S.A / 64 % 2 == 1;
    return EditAs(S, Open, How);
}

std::string TPlay::EditAs(const TStep& S, bool Open, const TEditHow& How)
{
    const TEditor Editor = How.Editor;
    if (Editor == TEditor::Header)
        return EditHeader(S, How);
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    // A merged area is typed into at its first cell in view (a covered cell
    // hands the focus on there), and the text goes to the area's base.
    const TShownArea Area = AreaInView(Rows[std::size_t(S.A % int(Rows.size()))], 1 + S.B % int(Cols.size() - 1));
    const int d = Area.Top - kFixedRows;
    const int k = Area.First;
    if (d < 0 || k < 1)
        return {};
    TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    const auto [BaseRow, BaseCol] = M.BaseOf(Rows[std::size_t(d)], Cols[std::size_t(k)]);
    TModelRow& FocusRow = RowAt(Area.Top);
    TModelCell& Cell = M.Rows[std::size_t(BaseRow)].Cells[std::size_t(BaseCol)];
    // A disabled row does not take the focus (Navigation.SkipDisabledRows).
    if (Row.Disabled || FocusRow.Disabled)
        return {};
    const bool Opens = !Row.Cells[std::size_t(Cols[std::size_t(k)])].Box && !M.Suppressed(FocusRow) && !Cell.ReadOnly;
    // An editor left as it opened is opened where one opens; column 0 holds
    // the ids the model knows the rows by, which no program's text replaces.
    if ((How.Untouched && !Opens) || (How.Before && BaseCol == 0))
        return {};
    // The keys go to the grid (an edit left open ends as its editor loses
    // the focus); a program writes the cell just before the user opens its
    // editor.
    GridFocus();
    std::string Written;
    if (How.Before) {
        G->SetCells(Cols[std::size_t(k)], kFixedRows + d, *How.Before);
        Cell.Text = *How.Before;
        Written = "SetCells(" + std::to_string(Cols[std::size_t(k)]) + ", " + std::to_string(kFixedRows + d) + ", "
            + Quote(*How.Before) + "), then ";
    }
    // The spin takes a number, the pickers a date or a time, the check box
    // the state Space gives it, the drop-down an item of its list; the
    // editor controls are opened by the program and given their value as
    // their own keys or the program give it.
    const bool Spin = How.Spin;
    const TDateTime Date = EncodeDate(2020 + S.C % 6, 1 + S.B % 12, 1 + S.C % 28);
    const TDateTime Time = EncodeTime(S.C % 24, S.B % 60, S.A % 60, 0);
    String Text = kWords[S.C % kWordCount];
    switch (Editor) {
    case TEditor::SpinOrButton:
        if (Spin)
            Text = IntToStr(1 + S.A % 9);
        break;
    case TEditor::Date: Text = DateToStr(Date); break;
    case TEditor::Time: Text = TimeToStr(Time); break;
    case TEditor::Check: Text = Cell.Text == G->GetCheckTrue() ? G->GetCheckFalse() : G->GetCheckTrue(); break;
    case TEditor::Other:
        // The calculator takes "+" and a digit over the cell's number: the
        // sum, as its result shows it, is what any end stores.
        if (How.Kind == edCalculatorDropDown)
            Text = FormatFloat(u"0.00", double(StrToIntDef(Cell.Text, 0) + 1 + S.C % 9));
        break;
    default: break;
    }
    // A pop-up form for the link, or the drop-down's list left open, now
    // and then.
    const bool Popup = How.Popup;
    G->FocusCell(k, kFixedRows + d);
    if (Editor == TEditor::Text && How.Untouched) {
        // F2 opens the editor over the cell's text.
        Headless::Key(VK_F2);
        Pump();
    } else if (Editor == TEditor::Text) {
        // One key at a time, as a user types: each is handled before the next.
        for (char16_t Ch : Text) {
            Headless::Type(String(1, Ch));
            Pump();
        }
    } else {
        static const TEditorType Kinds[] = { edNormal, edComboEdit, edEditBtn, edNormal, edDateEdit, edTimeEdit,
            edCheckBox, edDetailDropDown, edCustom, edNone };
        // The drop-down list's items are words.
        if (Editor == TEditor::DropDown)
            RegisterEditorKind(edDetailDropDown);
        if (Editor == TEditor::Other)
            RegisterEditorKind(How.Kind);
        if (Editor == TEditor::Custom) {
            if (!Link) {
                Link = std::make_unique<TPlayLink>(nullptr);
                G->SetEditLink(Link.get());
            }
            Link->SetEditStyle(Popup ? esPopup : esInplace);
        }
        // The cell query a key would run: editing suspended on a read-only
        // cell the focus came from is on again here.
        G->MoveFocusTo(k, kFixedRows + d);
        G->SetDefaultEditor(Spin ? edSpinEdit : Editor == TEditor::Other ? How.Kind : Kinds[int(Editor)]);
        G->ShowInplaceEdit();
        Pump();
        G->SetDefaultEditor(edNormal);
        // The date-and-time editor is no editor control of the grid's.
        if (Editor == TEditor::Other)
            OtherControl = How.Kind == edDateTimeEdit ? G->GetDateAndTimePicker() : G->GetCellEditor();
        if (G->EditMode && How.Untouched) {
            if (Editor == TEditor::DropDown && Popup) {
                dynamic_cast<TGridDetailPickerDropDown*>(G->GetDetailPickerDropDown())->ShowDropDown();
                Pump();
            }
        } else if (G->EditMode) {
            switch (Editor) {
            case TEditor::Combo:
                static_cast<TGridCombo*>(G->GetCombobox())->SetText(String());
                for (char16_t Ch : Text) {
                    Headless::Type(String(1, Ch));
                    Pump();
                }
                break;
            case TEditor::Date: static_cast<TGridDatePicker*>(G->GetDateTimePicker())->SetDate(Date); break;
            case TEditor::Time: static_cast<TGridDatePicker*>(G->GetDateTimePicker())->SetTime(Time); break;
            case TEditor::Check:
                Headless::Key(VK_SPACE);
                break;
            case TEditor::DropDown: {
                auto* List = dynamic_cast<TGridDetailPickerDropDown*>(G->GetDetailPickerDropDown());
                List->SetItemIndex(S.C % kWordCount);
                if (Popup)
                    List->ShowDropDown();
                break;
            }
            case TEditor::Custom:
                if (Link->Edit)
                    Link->Edit->SetText(Text);
                break;
            case TEditor::Other:
                Headless::Type(u"+" + IntToStr(1 + S.C % 9));
                break;
            default:
                if (Spin)
                    static_cast<TGridSpin*>(G->GetSpinEdit())->SetValue(StrToInt(Text));
                else
                    G->GetEditBtnEditor()->SetText(Text);
                break;
            }
            // The value set here stands for the user's typing or pick: a
            // change of the user's, even where it equals the value loaded.
            if (Editor != TEditor::Combo && Editor != TEditor::Check)
                G->NoteEditorChanged();
            Pump();
        }
    }
    const char* const Names[] = { "", "the combo editor", "the edit-button editor", "", "the date picker",
        "the time picker", "the check box editor", "the drop-down list", "the edit link", "" };
    std::string In = Editor == TEditor::Text ? std::string()
        : Editor == TEditor::Other        ? ", in the editor " + EditorKindName(How.Kind)
                                          : std::string(", in ") + (Spin ? "the spin editor" : Names[int(Editor)]);
    if (Popup && (Editor == TEditor::Custom || Editor == TEditor::DropDown))
        In += Editor == TEditor::Custom ? " in a pop-up form" : " with its list open";
    const std::string Typing = How.Untouched
        ? Written + "open " + (In.empty() ? std::string("the text editor") : In.substr(5)) + " over shown cell "
            + std::to_string(k) + "," + std::to_string(kFixedRows + d) + ", nothing typed"
        : Editor == TEditor::Other
        ? Written + "type +" + std::to_string(1 + S.C % 9) + " into shown cell " + std::to_string(k) + ","
            + std::to_string(kFixedRows + d) + In + ", pending"
        : Written + "type " + U8(Text) + " into shown cell " + std::to_string(k) + "," + std::to_string(kFixedRows + d)
            + In;
    if (!Open) {
        Headless::Key(VK_RETURN);
        Pump();
        LeaveGrid();
        Pump();
    }
    // A cell showing a check box opens no editor, nor does a cell on a row
    // without height (a filter or a contracted node suppresses it: the
    // editor's place is empty, and it stays hidden). Navigation and clicks
    // pass over such rows; the focus is there only where a program put it
    // or a filter left it. The keys typed change neither the cell's text
    // nor its box, and Enter leaves the focus where it is.
    // Nor does a read-only cell (its area's base's flag counts): the grid
    // leaves its editing mode there and swallows the keys.
    if (!Opens) {
        WantFocus = TPoint(Area.First, Area.Top);
        return Typing
            + (M.Suppressed(FocusRow) ? ", a row without height"
                    : Cell.ReadOnly     ? ", a read-only cell"
                                        : ", a check box")
            + ": no editor";
    }
    WantFocus = TPoint(Area.First, Area.Top);
    const std::string Done = Typing;
    if (Open) {
        // The text, combo, spin and edit-button editors' cell shows the
        // text as it is typed, the others' keeps its text; the edit stores
        // the value, for undo and the row's modified flag, when it ends.
        if (!G->EditMode)
            Errors += Done + ": no editor is open\n";
        // Every editor is left with Enter or Esc.
        OpenEdit = TOpenEdit { Editor, FocusRow.Uid, M.ColId[std::size_t(Cols[std::size_t(k)])], Cell.Text, Text,
            1 + S.C / 8 % 3, S.C / 32 % 2 == 1 };
        OpenEdit->Kind = How.Kind;
        OpenEdit->Control = Editor == TEditor::Other ? OtherControl : nullptr;
        if (How.Untouched) {
            // The editor holds what it makes of the cell's text (a spin's
            // number, a picker's date); the cell keeps its text on every
            // end while the user changes nothing.
            OpenEdit->Typed = EditorValue();
            OpenEdit->Untouched = true;
            return Done + ", the editor left open";
        }
        if (Follows(Editor))
            Cell.Text = Text;
        // The calculator shows the operand typed, its sum pending.
        if (G->EditMode && Editor != TEditor::Other && EditorValue() != Text)
            Errors += Done + ": the editor holds " + Quote(EditorValue()) + ", not " + Quote(Text) + "\n";
        return Done + ", the editor left open";
    }
    if (Cell.Text != Text) {
        FocusRow.Modified = true;
        TUndoChange Edited = Change(M.Rows[std::size_t(BaseRow)], BaseCol, Cell.Text, Text);
        Edited.Kind = ukText;
        Register({ { Edited } });
    }
    Cell.Text = Text;
    return Done;
}

std::string TPlay::EditHeader(const TStep& S, const TEditHow& How)
{
    const std::vector<int> Cols = M.ShownCols();
    if (Cols.size() < 2)
        return {};
    const int k = 1 + S.B % int(Cols.size() - 1);
    const int c = Cols[std::size_t(k)];
    // A header holding a check box is the box's.
    if (M.HeaderBoxes.contains(M.ColId[std::size_t(c)]))
        return {};
    const String Text = kWords[S.C % kWordCount];
    std::string Done = How.Untouched
        ? "open the header's editor of shown column " + std::to_string(k) + ", nothing typed"
        : "type " + U8(Text) + " into the header of shown column " + std::to_string(k);
    GridFocus();
    if (How.Before) {
        G->SetCellEx(c, 0, *How.Before);
        M.Header[std::size_t(c)] = *How.Before;
        Done = "SetCellEx(" + std::to_string(c) + ", 0, " + Quote(*How.Before) + "), then " + Done;
    }
    G->EditFixedCell(k, 0, false);
    Pump();
    TGridTransEdit* Edit = G->GetFixedEdit();
    if (!Edit->GetVisible()) {
        Errors += Done + ": no editor is open\n";
        return Done;
    }
    if (!How.Untouched) {
        Edit->SetText(String());
        for (char16_t Ch : Text) {
            Headless::Type(String(1, Ch));
            Pump();
        }
    }
    // The header keeps its text while the user types; the edit stores the
    // typed one where Enter or the focus going elsewhere ends it, and
    // nothing where Esc does.
    OpenEdit = TOpenEdit { TEditor::Header, -1, M.ColId[std::size_t(c)], M.Header[std::size_t(c)], Edit->GetText(),
        1 + S.C / 8 % 3, S.C / 32 % 2 == 1 };
    // Opened, the editor's text is selected whole: what is typed next
    // replaces it.
    OpenEdit->Untouched = How.Untouched;
    return Done + ", the editor left open";
}

std::pair<int, int> TPlay::OpenEditCell() const
{
    const int c = M.ColOf(OpenEdit->ColId);
    if (OpenEdit->Editor == TEditor::Header)
        return { -1, c };
    const int f = M.RowOf(OpenEdit->FocusUid);
    if (f < 0 || c < 0)
        return { -1, -1 };
    return M.BaseOf(f, c);
}

bool TPlay::GridEditorOpen() const
{
    // The platform's editor mode without its editor in view is no edit (an
    // editor that could not show on a row without height).
    const TInplaceEdit* Text = G->GetInplaceEditor();
    return G->EditMode || (G->GetEditorMode() && Text && Text->GetVisible()) || G->GetCtrlEditing()
        || G->GetFixedEdit()->GetVisible() || G->GetFixedComboBox()->GetVisible();
}

TWinControl* TPlay::OpenEditor() const
{
    switch (OpenEdit->Editor) {
    case TEditor::Text: return G->GetInplaceEditor();
    case TEditor::Combo: return G->GetCombobox();
    case TEditor::SpinOrButton: return G->EditControl == edSpinEdit ? G->GetSpinEdit() : G->GetEditBtnEditor();
    case TEditor::Header: return G->GetFixedEdit();
    case TEditor::Date:
    case TEditor::Time: return G->GetDateTimePicker();
    case TEditor::Check: return G->GetCheckEditor();
    case TEditor::DropDown: return G->GetDetailPickerDropDown();
    case TEditor::Custom: return Link ? Link->Edit : nullptr;
    case TEditor::Other: return OpenEdit->Control;
    }
    return nullptr;
}

String TPlay::EditorValue() const
{
    TWinControl* Editor = OpenEditor();
    if (!Editor)
        return String();
    switch (OpenEdit->Editor) {
    case TEditor::Combo: return static_cast<TCustomComboBox*>(Editor)->GetText();
    case TEditor::Date:
    case TEditor::Time: return DatePickerCellText(*static_cast<TGridDatePicker*>(Editor));
    case TEditor::Check:
        return static_cast<TCustomCheckBox*>(Editor)->GetChecked() ? G->GetCheckTrue() : G->GetCheckFalse();
    case TEditor::DropDown: {
        String Text;
        return dynamic_cast<IGridDropDownControl*>(Editor)->StoredText(Text) ? Text : String();
    }
    case TEditor::Other:
        // What the kind's store writes.
        if (auto* Unit = dynamic_cast<TVovUnitEditBtn*>(Editor))
            return Unit->GetTextAndUnit();
        if (auto* Colour = dynamic_cast<TGridColorDropDown*>(Editor))
            return Colour->GetSelectedColorText();
        if (auto* Picker = dynamic_cast<IGridDateTimePicker*>(Editor))
            return Picker->PickerChecked() ? GridDateTimeEditing::CellText(Picker->PickerDateTime()) : String();
        return Editor->GetText();
    default: return Editor->GetText();
    }
}

bool TPlay::EditWindowOpen(TEditor E) const
{
    switch (E) {
    case TEditor::DropDown: {
        auto* List = dynamic_cast<TGridDetailPickerDropDown*>(G->GetDetailPickerDropDown());
        return List->GetVisible() || List->GetDroppedDown();
    }
    case TEditor::Custom:
        if (!Link)
            return false;
        if (Link->GetEditStyle() == esPopup)
            return Link->GetPopupForm() && Link->GetPopupForm()->GetVisible();
        return Link->Edit && Link->Edit->GetVisible();
    case TEditor::Date:
    case TEditor::Time: {
        auto* Picker = static_cast<TGridDatePicker*>(G->GetDateTimePicker());
        return Picker->GetVisible() || Picker->GetDroppedDown();
    }
    case TEditor::Check: return G->GetCheckEditor()->GetVisible();
    case TEditor::Other: {
        if (!OtherControl)
            return false;
        auto* List = dynamic_cast<IGridDropDownControl*>(OtherControl);
        return OtherControl->GetVisible() || (List && List->DroppedDown());
    }
    default: return false;
    }
}

void TPlay::OpenEditStored()
{
    if (!OpenEdit)
        return;
    const auto [b, c] = OpenEditCell();
    const TOpenEdit E = *OpenEdit;
    OpenEdit.reset();
    // What the step did is no longer all it did: its way back cannot give
    // the grid back as it was.
    NotUndoable = true;
    // A header's edit writes the header alone: no undo, no row marked.
    if (E.Editor == TEditor::Header) {
        if (c >= 0)
            M.Header[std::size_t(c)] = E.Untouched ? E.Old : E.Typed;
        return;
    }
    // A record that went takes nothing, and no change is registered; an
    // editor the user did not change leaves the cell as Esc does, with the
    // text the edit kept, whatever the editor made of it.
    if (b < 0)
        return;
    if (E.Untouched) {
        M.Rows[std::size_t(b)].Cells[std::size_t(c)].Text = E.Old;
        return;
    }
    M.Rows[std::size_t(b)].Cells[std::size_t(c)].Text = E.Typed;
    if (E.Color >= 0)
        M.Rows[std::size_t(b)].Cells[std::size_t(c)].Color = E.Color;
    if (E.Typed == E.Old)
        return;
    if (const int f = M.RowOf(E.FocusUid); f >= 0)
        M.Rows[std::size_t(f)].Modified = true;
    TUndoChange Edited = Change(M.Rows[std::size_t(b)], c, E.Old, E.Typed);
    Edited.Kind = ukText;
    Register({ { Edited } });
}

void TPlay::EndOpenEditHere(bool Reads)
{
    if (!OpenEdit || EditAtStep || InEditHandler || (DeferEnds && !Reads))
        return;
    TEditAtStep E;
    E.Edit = *OpenEdit;
    const auto [b, c] = OpenEditCell();
    if (E.Edit.Editor == TEditor::Header)
        E.TextWas = c >= 0 ? M.Header[std::size_t(c)] : String();
    else if (b >= 0) {
        E.TextWas = M.Rows[std::size_t(b)].Cells[std::size_t(c)].Text;
        E.ColorWas = M.Rows[std::size_t(b)].Cells[std::size_t(c)].Color;
    }
    const int f = M.RowOf(E.Edit.FocusUid);
    E.ModifiedSet = f >= 0 && !M.Rows[std::size_t(f)].Modified && E.Edit.Editor != TEditor::Header
        && !E.Edit.Untouched && E.Edit.Typed != E.Edit.Old;
    E.UndoWas = UndoSteps;
    E.UndoLevelWas = UndoLevel;
    OpenEditStored();
    EditAtStep = std::move(E);
}

void TPlay::GiveBackOpenEdit()
{
    if (GridEditorOpen())
        EditStaysOpen();
}

void TPlay::EditStaysOpen()
{
    if (!EditAtStep || InEditHandler)
        return;
    TEditAtStep E = std::move(*EditAtStep);
    EditAtStep.reset();
    OpenEdit = E.Edit;
    const auto [b, c] = OpenEditCell();
    if (E.Edit.Editor == TEditor::Header) {
        if (c >= 0)
            M.Header[std::size_t(c)] = E.TextWas;
    } else if (b >= 0) {
        M.Rows[std::size_t(b)].Cells[std::size_t(c)].Text = E.TextWas;
        M.Rows[std::size_t(b)].Cells[std::size_t(c)].Color = E.ColorWas;
    }
    if (const int f = M.RowOf(E.Edit.FocusUid); E.ModifiedSet && f >= 0)
        M.Rows[std::size_t(f)].Modified = false;
    UndoSteps = std::move(E.UndoWas);
    UndoLevel = E.UndoLevelWas;
    EditCellAtStep = E.TextWas;
    EditCellWritten = false;
    // NotUndoable stays: the step's way back would meet the edit's end.
}

TPlay::TEditEnd TPlay::EditEndOf(TKind K, const TStep& S) const
{
    switch (K) {
    // Writes of cells' texts (the cell typed in too), clears, reads,
    // copies, saves, exports, looks, sizes other than to or from 0, flags,
    // switches, objects, controls, the undo component: the edit stays open.
    // A user's click or focus on the grid among them ends it where it comes
    // (Click, GridFocus).
    case kToggle:
    case kSaveBack:
    case kSelectRow:
    case kSetModified:
    case kClearModified:
    case kSetting:
    case kSetRowHeight:
    case kSetColWidth:
    case kColor:
    case kExport:
    case kSortSwitch:
    case kGroupCalc:
    case kCellText:
    case kTypedCell:
    case kFill:
    case kFooterBy:
    case kCheckBoxes:
    case kHeaders:
    case kCellLook:
    case kUndoBy:
    case kRowFlags:
    case kCellsEx:
    case kCellControls:
    case kCellObjects:
    // A scroll leaves the edit open.
    case kWheel:
        return TEditEnd::Stays;
    // Changes that leave the cell typed in where it stands: they end it by
    // their outcome as every change of the lines does (which leaves it
    // open).
    case kNoChange: return TEditEnd::Outcome;
    // A header's edit stays over a program's column change (one of a cell
    // ends as the step begins: the step opens a header's).
    case kHeaderFollows: return OpenEdit->Editor == TEditor::Header ? TEditEnd::Outcome : TEditEnd::Ends;
    // Disabling the focus row moves the focus off it.
    case kSetEnabled: return TEditEnd::Inside;
    // A clear of cells by program; the selection's clear under one range
    // selection is of a range the user selects first.
    case kClearCells: return S.A % 9 >= 6 && !M.Disjunct && !M.CellMode ? TEditEnd::Ends : TEditEnd::Stays;
    // The last-row footer on or off changes the fixed footers (it takes the
    // last row, or gives it back), which ends the edit first; a preview
    // footer's spare row comes or goes below the data; the calculations
    // write its cells.
    case kFooter:
        if (S.A % 4 >= 2)
            return TEditEnd::Stays;
        return (M.Footer >= 0 ? M.Footer == 0 : S.B % 4 == 0) ? TEditEnd::Ends : TEditEnd::Outcome;
    // A look loaded leaves it open; loads of rows end it.
    case kLoadMore: return S.A % 6 == 5 ? TEditEnd::Stays : TEditEnd::Ends;
    // A copy of the whole grid reads, PasteCell writes one cell; the cut
    // and the pastes of the grid end the edit.
    case kWholeClipboard: return S.A % 7 == 0 || S.A % 7 == 5 ? TEditEnd::Stays : TEditEnd::Ends;
    // MergeCols reads and rewrites its columns, then takes the second out
    // of the grid; SwapCells ends an edit in one of its cells; the other
    // rewrites are writes.
    case kTextInPlace:
        return S.A % 8 == 5 && S.A / 32 % 2 ? TEditEnd::Outcome
            : S.A % 8 == 6                  ? TEditEnd::Inside
                                            : TEditEnd::Stays;
    // ClearAll shows every column first (HideColumns' way back ends the edit
    // as it begins), but a grouped grid is ungrouped before that: a cell's
    // edit ends by what the ungrouping did to its cell (see ClearAllBy).
    // Clear ends a header's edit, and a cell's where it takes nodes away
    // that move its cell.
    case kClearAll:
        return OpenEdit->Editor == TEditor::Header || (S.A % 2 && !Grouped()) ? TEditEnd::Ends : TEditEnd::Outcome;
    // A save reads what the edit left in its cell; the load after it ends
    // the edit; a copy and paste ends it at the paste (or where the
    // selection moves the focus).
    case kCopyPaste:
    case kLoadCSV:
    case kLoadCSVHidden:
    case kFixedFile:
    case kTextFile:
    case kLoadOther:
    case kWorkbook:
    // A search that goes to its match, a program's selection or focus: they
    // end it where the focus leaves its cell.
    case kFind:
    case kSelectBy:
    case kSelection:
    // Merges and splits end it where they take its cell in; MergeColumnCells
    // where it reads its cell.
    case kMerge:
    case kMergeArea:
    case kCellRange:
    case kMergeCols:
        return TEditEnd::Inside;
    // A program's change of the lines, the counts, the filters, groups,
    // nodes and sorts: the edit ends once the change is done, where its cell
    // moved, left the view or went, or the focus left it; anywhere else it
    // stays open. One that reads the edited column (a sort, filter, grouping
    // over it, duplicates in it) ends it before it reads (see each).
    case kHideRow:
    case kUnHideRow:
    case kInsertRow:
    case kRemoveRows:
    case kMoveRow:
    case kSwapRows:
    case kInsertCol:
    case kRemoveCol:
    case kMoveCol:
    case kSwapCols:
    case kSort:
    case kUnSort:
    case kFilterOn:
    case kNarrow:
    case kGroup:
    case kUnGroup:
    case kSubGroup:
    case kSubUnGroup:
    case kExpand:
    case kUnHideAll:
    case kHideRows:
    case kNodes:
    case kHideRowsEx:
    case kAddRow:
    case kRemoveRowsBy:
    case kMoveRows:
    case kSuppress:
    case kNodeRows:
    case kFilterBy:
    case kGroupBy:
    case kSortBy:
    case kRemoveDups:
    case kCounts:
    // A node's glyph clicked: see Node.
    case kNodeClick:
        return TEditEnd::Outcome;
    // Columns hidden or shown by range: HideColumns and UnHideColumns begin
    // by ending the edit; rows hidden by range end it by their outcome.
    case kHideRanges: return S.A % 6 <= 2 ? TEditEnd::Ends : TEditEnd::Outcome;
    // Columns added or removed end it by their outcome; widths leave it
    // open; a column shown or hidden by its flag ends it as the column
    // members begin (see ColumnsBy); an order put back, the states or
    // positions applied show every column first (UnHideColumnsAll).
    case kColumnsBy: {
        const int How = S.A % 10;
        return How == 3 || How >= 8 ? TEditEnd::Stays
            : How == 4              ? TEditEnd::Inside
            : How >= 5              ? TEditEnd::Ends
                                    : TEditEnd::Outcome;
    }
    // A filter's drop-down list takes the focus: ShowFilterDropDown ends
    // the edit before it reads the values.
    case kFilterDropDown: return TEditEnd::Ends;
    // Every other step is the user's key or click that moves the focus, a
    // load, a cut, a paste, an undo, or a member whose steps begin by ending
    // an open edit (hiding and showing columns, contracting a node,
    // switching the filter off).
    default: return TEditEnd::Ends;
    }
}

void TPlay::OpenEditAfterStep(const std::string& Done)
{
    if (EditAtStep) {
        // The step ended the edit: no window of it is left (an editor open
        // now that the step opened, a new edit, is another), and the value
        // is on the record typed in (Compare).
        if (Done.empty()) {
            GiveBackOpenEdit();
            return;
        }
        const TEditor Ended = EditAtStep->Edit.Editor;
        EditAtStep.reset();
        if (!OpenEdit && (GridEditorOpen() || EditWindowOpen(Ended)))
            Errors += Done + ": a window of the edit stayed open where the step ends it\n";
        return;
    }
    if (!OpenEdit || !EditCellAtStep || Done.empty())
        return;
    // The step left the edit open: the editor holds what was typed, and a
    // program's text written into the cell is the text the edit began with
    // (what Esc leaves, what the edit's undo entry takes back to).
    if (!GridEditorOpen()) {
        Errors += Done + ": the open edit of " + U8(OpenEdit->Typed) + " ended where the model keeps it open\n";
        OpenEdit.reset();
        return;
    }
    if (const String Value = EditorValue(); Value != OpenEdit->Typed)
        Errors += Done + ": the open editor holds " + Quote(Value) + ", not " + Quote(OpenEdit->Typed) + "\n";
    if (const auto [b, c] = OpenEditCell(); OpenEdit->Editor != TEditor::Header && b >= 0) {
        const String& Now = M.Rows[std::size_t(b)].Cells[std::size_t(c)].Text;
        if (EditCellWritten || Now != *EditCellAtStep)
            OpenEdit->Old = Now;
    }
}

TPlay::TEditPlace TPlay::EditPlace() const
{
    TEditPlace P;
    const int c = M.ColOf(OpenEdit->ColId);
    if (c < 0) {
        P.Gone = true;
        return P;
    }
    const std::vector<int> Cols = M.ShownCols();
    const auto k = std::find(Cols.begin(), Cols.end(), c);
    P.Col = k == Cols.end() ? -1 : int(k - Cols.begin());
    P.Out = k == Cols.end();
    if (OpenEdit->Editor == TEditor::Header)
        return P;
    const int f = M.RowOf(OpenEdit->FocusUid);
    if (f < 0) {
        P.Gone = true;
        return P;
    }
    const std::vector<int> Rows = M.ShownRows();
    const auto d = std::find(Rows.begin(), Rows.end(), f);
    P.Row = d == Rows.end() ? -1 : int(d - Rows.begin());
    const TModelRow& R = M.Rows[std::size_t(f)];
    P.Out = P.Out || d == Rows.end() || M.Suppressed(R);
    return P;
}

void TPlay::EndEditReadIn(int Row, int Col)
{
    if (!OpenEdit || OpenEdit->Editor == TEditor::Header)
        return;
    const int f = M.RowOf(OpenEdit->FocusUid), c = M.ColOf(OpenEdit->ColId);
    const auto [b, bc] = OpenEditCell();
    auto In = [&](int i, int x) { return i >= 0 && x >= 0 && (Row < 0 || i == Row) && (Col < 0 || x == Col); };
    if (In(f, c) || In(b, bc))
        EndOpenEditHere(true);
}

void TPlay::EndEditReadByFilter()
{
    TFilter& Filter = *G->GetFilter();
    for (int k = 0; k < Filter.Count(); ++k)
        if (const TFilterData& F = *Filter.GetItem(k); F.GetEnabled())
            EndEditReadIn(-1, F.GetData() == fcRow ? -1 : F.GetColumn());
}

void TPlay::EndEditInCells(const std::vector<std::pair<int, int>>& Cells)
{
    if (!OpenEdit || OpenEdit->Editor == TEditor::Header)
        return;
    const int f = M.RowOf(OpenEdit->FocusUid), c = M.ColOf(OpenEdit->ColId);
    if (f < 0 || c < 0)
        return;
    const TModel::TMerge* Area = M.AreaOf(f, c);
    for (const auto& [i, x] : Cells)
        if ((i == f && x == c) || (Area && M.AreaOf(i, x) == Area)) {
            EndOpenEditHere(true);
            return;
        }
}

// The focus goes from the grid to the other control. Under disjunct rows
// the grid's focus loss copies its range into the row flags when the range
// moved since the flags last followed it and the selection changed since
// the grid was entered: a click the model does not follow, then a
// program's move of the range while the grid kept the focus (an editor
// left open across the step), flag every row of the program's range. What
// the grid saw of the mouse is read from it; the flags it then writes are
// the model's, checked after the step.
void TPlay::LeaveGrid()
{
    bool InGrid = false;
    for (TWinControl* C = TWinControl::FindControl(GetFocus()); C && !InGrid; C = C->GetParent())
        InGrid = C == G;
    if (InGrid && M.Disjunct && TDedOzovedUradTestAccess::SelectionChangedSinceEnter(*G)) {
        const TGridRect Sel = G->GetSelection();
        const int DataEnd = kFixedRows + int(M.ShownRows().size());
        if (Sel.Top != TDedOzovedUradTestAccess::SyncedSelectionTop(*G))
            for (int r = std::max(Sel.Top, kFixedRows); r <= std::min(Sel.Bottom, DataEnd - 1); ++r) {
                RowAt(r).Selected = true;
                RowAt(r).SelUnknown = false;
            }
    }
    Other->SetFocus();
}

std::string TPlay::AfterOpenEdit()
{
    if (!OpenEdit)
        return {};
    if (!GridEditorOpen()) {
        Errors += "the open edit of " + U8(OpenEdit->Typed) + " ended where the model keeps it open\n";
        OpenEdit.reset();
        return {};
    }
    if (--OpenEdit->StepsLeft > 0)
        return {};
    return EndOpenEditByKey();
}

std::string TPlay::EndOpenEditByKey()
{
    // The key goes to the window that has the focus: the editor's, a window
    // inside it (a combo's edit field) or one it owns (a drop-down's list).
    TWinControl* Editor = OpenEditor();
    bool Focused = false;
    for (TWinControl* C = TWinControl::FindControl(GetFocus()); C && !Focused;) {
        Focused = C == Editor;
        TWinControl* Up = C->GetParent();
        C = Up ? Up : dynamic_cast<TWinControl*>(C->GetOwner());
    }
    if (!Focused) {
        Errors += "the open edit's editor does not have the focus\n";
        OpenEdit.reset();
        return {};
    }
    NotUndoable = true;
    const TEditor Kind = OpenEdit->Editor;
    auto Closed = [&](const char* Key) {
        if (GridEditorOpen() || EditWindowOpen(Kind))
            Errors += std::string("a window of the open edit stayed open after ") + Key + "\n";
    };
    InEditEnd = true;
    if (!OpenEdit->Esc) {
        // Enter validates and stores the value; the focus going elsewhere
        // ends the edit.
        Headless::Key(VK_RETURN);
        Pump();
        Errors += FocusTakesKeys("Enter in the open editor");
        LeaveGrid();
        Pump();
        InEditEnd = false;
        if (OpenEdit && !OpenEdit->Untouched && OpenEdit->Typed != OpenEdit->Old)
            Errors += "Enter did not store the open edit\n";
        OpenEditStored();
        Closed("Enter");
        return ", Enter in the open editor";
    }
    // Esc leaves the cell with the text the edit began with (a program's
    // text written there since), byte for byte whatever the editor made of
    // it, and ends it; a header's edit stores nothing.
    const auto [b, c] = OpenEditCell();
    const String Old = OpenEdit->Old;
    OpenEdit.reset();
    Headless::Key(VK_ESCAPE);
    Pump();
    InEditEnd = false;
    if (b >= 0)
        M.Rows[std::size_t(b)].Cells[std::size_t(c)].Text = Old;
    Errors += FocusTakesKeys("Esc in the open editor");
    LeaveGrid();
    Pump();
    Closed("Esc");
    return ", Esc in the open editor";
}

std::string TPlay::Toggle(const TStep& S, TKind How)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty())
        return {};
    const int d = S.A % int(Rows.size());
    TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    // A cell of a merged area shows the area's first cell in view: a toggle
    // there reaches that cell's box (a covered cell's own box does not
    // show), and so does a click anywhere on the area.
    auto Target = [&](int k) {
        const TShownArea A = AreaInView(Rows[std::size_t(d)], k);
        return std::pair<int, int> { A.First, A.Top };
    };
    auto AreaShows = [&](int k) {
        const TShownArea A = AreaInView(Rows[std::size_t(d)], k);
        for (int r = A.Top; r <= A.Bottom; ++r)
            if (r >= kFixedRows && !M.Suppressed(M.Rows[std::size_t(Rows[std::size_t(r - kFixedRows)])]))
                return true;
        return false;
    };
    // A program toggles a box on any row; Space works the focus cell's box
    // wherever a program put the focus or a filter left it, on a disabled
    // row too, and a click works a disabled row's box (the row refuses the
    // focus, not its boxes). A row without height has no pixels a click
    // could land on, and Space on it works nothing the user cannot see.
    if (How == kToggleClick && M.Suppressed(Row))
        return {};
    std::vector<int> Boxes;
    for (int k = 1; k < int(Cols.size()); ++k) {
        const auto [tk, tr] = Target(k);
        if (tk < 1 || tr < kFixedRows)
            continue;
        const TModelRow& TRow = M.Rows[std::size_t(Rows[std::size_t(tr - kFixedRows)])];
        if (TRow.Cells[std::size_t(Cols[std::size_t(tk)])].Box)
            Boxes.push_back(k);
    }
    if (Boxes.empty())
        return {};
    // Under HotmailRowSelect column 0 is the row's check box: a click
    // there flips the row's selection.
    if (How == kToggleClick && M.Hotmail && S.C % 3 == 0) {
        G->FocusCell(1, kFixedRows + d);
        Click(CellCentre(0, kFixedRows + d));
        // The focus goes to the row's last cell, or out of view with the
        // selection when the row is no longer selected.
        FocusFree = true;
        TUndoChange Toggled = Change(Row, 0, Row.Selected ? u"Y" : u"N", Row.Selected ? u"N" : u"Y", 'r');
        Toggled.Kind = ukCheckBox;
        Register({ { Toggled } });
        Row.Selected = !Row.Selected;
        Row.Modified = true;
        return "click on the row check box of shown row " + std::to_string(kFixedRows + d);
    }
    const int k = Boxes[std::size_t(S.B) % Boxes.size()];
    const int DRow = kFixedRows + d;
    // The box toggled, and the row it stands on (where the focus goes).
    const auto [tk, TDRow] = Target(k);
    const int ti = Rows[std::size_t(TDRow - kFixedRows)];
    TModelRow& BoxRow = M.Rows[std::size_t(ti)];
    // A user's key or click takes the focus to the box, unless its row is
    // disabled: that row refuses the focus, which stays where the program
    // put it. The box is worked and its row marked all the same.
    const TPoint Focus = BoxRow.Disabled ? TPoint(k, DRow) : TPoint(tk, TDRow);
    const int c = Cols[std::size_t(tk)];
    TModelCell& Cell = BoxRow.Cells[std::size_t(c)];
    // A data box's state is the text the cell reads, its area's base's.
    const auto [BaseRow, BaseCol] = M.BaseOf(ti, c);
    std::string Done;
    switch (How) {
    case kToggle:
        G->ToggleCheckBox(Cols[std::size_t(k)], DRow);
        Done = "ToggleCheckBox(" + std::to_string(Cols[std::size_t(k)]) + ", " + std::to_string(DRow) + ")";
        break;
    case kToggleKey:
        GridFocus();
        G->FocusCell(k, DRow);
        Headless::Key(VK_SPACE);
        Pump();
        Done = "Space on shown cell " + std::to_string(k) + "," + std::to_string(DRow);
        // A merged area shows wherever one of its rows has height: Space on
        // its cell on a row without height works the area's box.
        if (M.Suppressed(Row) && !AreaShows(k)) {
            WantFocus = TPoint(k, DRow);
            return Done + ", a row without height: nothing";
        }
        WantFocus = Focus;
        break;
    default:
        G->FocusCell(k, DRow);
        Click(CellCentre(k, DRow));
        // A press on a covered cell is the press on its area's: the focus
        // goes where the box shows.
        WantFocus = Focus;
        Done = "click on shown cell " + std::to_string(k) + "," + std::to_string(DRow);
        break;
    }
    // A user's Space or click leaves a read-only box (its area's base's
    // flag counts) as it is: no change, no undo entry, the row not marked;
    // a program's toggle still works it.
    const bool Locked = How != kToggle && M.ReadOnlyAt(ti, c);
    if (Locked) {
        Done += ", a read-only box: unchanged";
    } else if (Cell.Box == 'd') {
        // The entry names the cell the change was written to: a data box's
        // text its area's base, a plain box the box toggled.
        // The entry holds the box's texts of the two states.
        String& Text = M.WriteTo(ti, c).Text;
        Text = Text == u"Y" ? u"N" : u"Y";
        Register({ { Change(M.Rows[std::size_t(BaseRow)], BaseCol, Text == u"Y" ? u"N" : u"Y", Text, 'd') } });
    } else {
        TUndoChange Toggled = Change(BoxRow, c, Cell.On ? u"Y" : u"N", Cell.On ? u"N" : u"Y", 'p');
        Toggled.Kind = ukCheckBox;
        Register({ { Toggled } });
        Cell.On = !Cell.On;
    }
    if (How != kToggle && !Locked)
        BoxRow.Modified = true;
    // Under disjunct row selection Space also flips the row's selection,
    // and a plain click selects the row released on and only that one:
    // the row the focus went to (the box's, or the pressed one where the
    // box's row refused the focus).
    TModelRow& FocusRow = RowAt(Focus.Y);
    const int FocusCol = Cols[std::size_t(Focus.X)];
    if (How == kToggleKey && M.Disjunct) {
        FocusRow.Selected = !FocusRow.Selected;
    } else if (How == kToggleClick && M.Disjunct) {
        M.SelectOnly(&FocusRow);
    }
    // With disjunct cells and columns Space flips the focus cell's column
    // (it selects cells only outside editing mode, and the grid edits); a
    // click selects the cell and its column alone. The list names an area
    // by its first cell in view, also where that cell's row refused the
    // focus.
    if (How == kToggleKey && M.CellMode && !M.SelCols.erase(FocusCol))
        M.SelCols.insert(FocusCol);
    if (How == kToggleClick && M.CellMode) {
        M.SelCells = { { c, TDRow } };
        M.SelCols = { FocusCol };
    }
    return Done;
}

// ---- hiding ----

std::string TPlay::HideRow(const TStep& S, bool Hide)
{
    // The program hides and shows rows whatever nodes are contracted, and
    // each reason keeps its own rows: a row of a contracted node the
    // program hid (in a suppressing grid, one it hides while the node
    // keeps it at height 0) stays hidden when the node opens, and shown
    // again while the node is contracted it stays out with the node.
    // A node row the program hides would leave its rows in view without
    // it, where the node walks (contracting, grouping and sub-grouping
    // back) do not find it: not played.
    std::vector<int> Candidates;
    for (int i = 0; i < int(M.Rows.size()); ++i) {
        const TModelRow& Row = M.Rows[std::size_t(i)];
        if (Hide ? M.Shown(Row) && Row.Span == 0 : Row.Hidden)
            Candidates.push_back(i);
    }
    if (Candidates.empty() || (Hide && Shown() < 2))
        return {};
    const int i = Candidates[std::size_t(S.A) % Candidates.size()];
    M.Rows[std::size_t(i)].Hidden = Hide;
    // A row the program hides leaves the filter's suppression: shown again
    // it is in view.
    if (Hide)
        M.Rows[std::size_t(i)].Filtered = false;
    M.SortBaseValid = false;
    // A row shown again ends an edit left open where it comes into view
    // (a contracted node or a filter may keep it out).
    EndIfLinesMoved();
    if (Hide)
        G->HideRow(Stored(i));
    else
        G->UnHideRow(Stored(i));
    return std::string(Hide ? "HideRow(" : "UnHideRow(") + std::to_string(Stored(i)) + ")";
}

// Every row the program hid comes back; the rows a filter pass took out
// stay with the pass, and those a contracted node keeps with the node (a
// row the program hid there among them: the node's opening shows it).
std::string TPlay::UnHideAll()
{
    if (std::none_of(M.Rows.begin(), M.Rows.end(), [](const TModelRow& R) { return R.Hidden; }))
        return {};
    for (TModelRow& Row : M.Rows)
        Row.Hidden = false;
    M.SortBaseValid = false;
    G->UnHideRowsAll();
    return "UnHideRowsAll()";
}

std::string TPlay::HideCol(const TStep& S, bool Hide)
{
    std::vector<int> Candidates;
    for (int c = 1; c < M.Cols(); ++c)
        if (M.ColHidden[std::size_t(c)] != Hide)
            Candidates.push_back(c);
    // Column 0 holds the ids the model knows the rows by.
    if (Candidates.empty())
        return {};
    const int c = Candidates[std::size_t(S.A) % Candidates.size()];
    // The last normal column in view stays in view: the fixed column would
    // be left alone in a grid of one column, where the platform keeps none.
    if (Hide && M.ShownCols().size() < 3) {
        G->HideColumn(c);
        return "HideColumn(" + std::to_string(c) + "), refused: the last normal column in view";
    }
    M.ColHidden[std::size_t(c)] = Hide;
    if (Hide)
        G->HideColumn(c);
    else
        G->UnHideColumn(c);
    return std::string(Hide ? "HideColumn(" : "UnHideColumn(") + std::to_string(c) + ")";
}

// ---- rows ----

std::string TPlay::InsertRow(const TStep& S)
{
    if (int(M.Rows.size()) >= kMaxRows)
        return {};
    const std::vector<int> Rows = M.ShownRows();
    const int d = S.A % (int(Rows.size()) + 1);
    const int At = d < int(Rows.size()) ? Rows[std::size_t(d)] : int(M.Rows.size());
    // A row inserted inside a node's span joins it (and every node around
    // it); among the suppressed rows of a contracted node it is suppressed
    // with them.
    // Below a contracted group, before the next header or after the last
    // row, the row joins no span and stands in no group: SubGroup gives it
    // no sub-header and UnGroup no group's value.
    TModelRow Row = NewRow();
    const String Id = Row.Cells[0].Text;
    M.GrowSpans(At, 1);
    M.Rows.insert(M.Rows.begin() + At, std::move(Row));
    M.UpdateClosed();
    M.SortBaseValid = false;
    G->InsertRows(kFixedRows + d, 1);
    G->SetCellEx(0, kFixedRows + d, Id);
    return "InsertRows(" + std::to_string(kFixedRows + d) + ", 1) and id " + U8(Id);
}

std::string TPlay::RemoveRows(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (Rows.size() < 2)
        return {};
    const int d = S.A % int(Rows.size() - 1);
    const int n = 1 + S.B % std::min(3, int(Rows.size()) - 1 - d);
    // The spans holding the rows shrink; a group header or a contracted
    // node goes only with every row of its span (a group's rows would stay
    // without the value its header keeps, a node's out of view unopened),
    // else nothing goes. An open node's row goes alone.
    const std::vector<int> Gone(Rows.begin() + d, Rows.begin() + d + n);
    if (M.CutsNode(Gone)) {
        EditStaysOpen();
        G->RemoveRows(kFixedRows + d, n);
        return "RemoveRows(" + std::to_string(kFixedRows + d) + ", " + std::to_string(n) + "), refused: it cuts a node";
    }
    M.ShrinkSpans(Gone);
    for (int k = n - 1; k >= 0; --k)
        M.Rows.erase(M.Rows.begin() + Rows[std::size_t(d + k)]);
    M.UpdateClosed();
    M.SettleMerges();
    M.SortBaseValid = false;
    if (M.FilterMode == TModel::fmActive) {
        // The rows go from the unfiltered grid; the filter then runs again.
        M.UndoActivePass();
        M.FilterPass(M.Active);
    }
    G->RemoveRows(kFixedRows + d, n);
    // The filter passed again with the footer's row below: where the focus
    // lands is not the model's to say.
    if (M.FilterMode == TModel::fmActive && M.Footer >= 0)
        FocusFree = true;
    return "RemoveRows(" + std::to_string(kFixedRows + d) + ", " + std::to_string(n) + ")";
}

std::string TPlay::MoveRow(const TStep& S, bool Swap)
{
    std::vector<int> Rows = M.ShownRows();
    if (Rows.size() < 2)
        return {};
    const int From = S.A % int(Rows.size());
    int To = S.B % int(Rows.size() - 1);
    if (To >= From)
        ++To;
    // With nodes a row moves only among the rows of its own node (or among
    // the rows of none), and a node row does not move: a node's span would
    // hold other rows. The grid refuses any other move, and a move over a
    // row out of view (an exchange moves no row between).
    if (M.HasNodes()) {
        auto Parent = [this](int i) {
            int P = -1;
            for (int k = 0; k < i; ++k)
                if (M.Rows[std::size_t(k)].Span > 0 && k + M.Rows[std::size_t(k)].Span > i)
                    P = k;
            return P;
        };
        const int a = Rows[std::size_t(From)], b = Rows[std::size_t(To)];
        bool OutBetween = false;
        for (int k = std::min(a, b); k <= std::max(a, b) && !Swap; ++k)
            OutBetween = OutBetween || !M.Shown(M.Rows[std::size_t(k)]);
        if (M.Rows[std::size_t(a)].Span > 0 || M.Rows[std::size_t(b)].Span > 0 || Parent(a) != Parent(b) || OutBetween) {
            EditStaysOpen();
            if (Swap)
                G->SwapRows(kFixedRows + From, kFixedRows + To);
            else
                G->MoveRow(kFixedRows + From, kFixedRows + To);
            return std::string(Swap ? "SwapRows(" : "MoveRow(") + std::to_string(kFixedRows + From) + ", "
                + std::to_string(kFixedRows + To) + "), refused across nodes";
        }
    }
    if (Swap) {
        std::swap(Rows[std::size_t(From)], Rows[std::size_t(To)]);
    } else {
        const int Moved = Rows[std::size_t(From)];
        Rows.erase(Rows.begin() + From);
        Rows.insert(Rows.begin() + To, Moved);
    }
    M.Reorder(Rows);
    M.SortBaseValid = false;
    if (Swap)
        G->SwapRows(kFixedRows + From, kFixedRows + To);
    else
        G->MoveRow(kFixedRows + From, kFixedRows + To);
    return std::string(Swap ? "SwapRows(" : "MoveRow(") + std::to_string(kFixedRows + From) + ", "
        + std::to_string(kFixedRows + To) + ")";
}

// ---- columns ----

// Grouped, the grouped column comes back at its place among the columns,
// which counts the columns left of it: a column removed from there or
// moved out of there lowers it, one inserted or moved in there raises it
// (one inserted at the place itself stands right of it). The headers keep
// their values in their own column, which the model knows by id.
// A column moved from From to To (stored indexes) is one removed at From
// and inserted at To.
int TPlay::GroupPlaceAfter(int From, int To) const
{
    int Place = M.GroupCol;
    if (From >= 0 && From < Place)
        --Place;
    if (To >= 0 && To < Place)
        ++Place;
    return Place;
}

// Sub-grouped, the sub-headers name the sub-grouped column by index, which
// follows the columns that come, go and move (Where: a stored column's
// index after the change by its index before it).
void TPlay::SubGroupColumnFollows(const std::function<int(int)>& Where)
{
    for (TModelRow& Row : M.Rows)
        if (Row.NodeCol >= 0)
            Row.NodeCol = Where(Row.NodeCol);
}

// The entries are the columns' places before any move; the grouped
// column's sits between those of the columns numbered just below and just
// above it, and ungrouping puts it back among them. New columns are
// numbered after the column left of them: at the grouped column's place
// that is the grouped column itself, elsewhere the entries from theirs on
// (the grouped one's among them when it was not below) step up.
void TPlay::GroupEntryAfterInsert(int At, int Count)
{
    ReadEntryBelow();
    if (!Grouped() || EntryOrderLen == 0 || M.GroupCol > EntryOrderLen || At > EntryOrderLen)
        return;
    EntryOrderLen += Count;
    // Numbered after the grouped column itself, the new ones stand above
    // its entry (and are not in the list, which answers false).
    if (At == M.GroupCol)
        return;
    const bool Below = At == 0 || EntryBelow[M.ColId[std::size_t(At - 1)]];
    for (int k = 0; k < Count; ++k)
        EntryBelow[NextColId + k] = Below;
    if (Below)
        M.GroupOrderId += Count;
}

// A column that goes takes its entry away: the entries above it step down.
void TPlay::GroupEntryAfterRemove(const std::vector<int>& Gone)
{
    ReadEntryBelow();
    if (!Grouped() || EntryOrderLen == 0 || M.GroupCol > EntryOrderLen)
        return;
    int Cut = 0;
    for (int c : Gone)
        if (c < EntryOrderLen) {
            ++Cut;
            if (EntryBelow[M.ColId[std::size_t(c)]])
                --M.GroupOrderId;
        }
    EntryOrderLen -= Cut;
}

void TPlay::ReadEntryBelow()
{
    if (EntryBelowRead)
        return;
    EntryBelowRead = true;
    EntryBelow.clear();
    const std::vector<int>& Order = G->GetColumnOrder()->Values();
    EntryOrderLen = int(Order.size());
    if (!Grouped())
        return;
    for (int c = 0; c < M.Cols() && c < EntryOrderLen; ++c)
        EntryBelow[M.ColId[std::size_t(c)]] = Order[std::size_t(c)] < M.GroupOrderId;
}

std::string TPlay::InsertCol(const TStep& S)
{
    if (M.Cols() >= kMaxCols)
        return {};
    const int c = 1 + S.A % M.Cols();
    if (NodeColumnFixed(c, M.Cols()))
        return {};
    GroupEntryAfterInsert(c, 1);
    if (Grouped())
        M.GroupCol = GroupPlaceAfter(-1, c);
    SubGroupColumnFollows([c](int x) { return x >= c ? x + 1 : x; });
    // The filter's condition follows its column.
    if (M.Active.Column >= c)
        ++M.Active.Column;
    M.ColHidden.insert(M.ColHidden.begin() + c, false);
    M.ColId.insert(M.ColId.begin() + c, NextColId++);
    M.ColWidth.insert(M.ColWidth.begin() + c, 0);
    M.SortCol = -2;
    M.Header.insert(M.Header.begin() + c, String());
    for (TModelRow* Row : WithFooter())
        Row->Cells.insert(Row->Cells.begin() + c, TModelCell());
    G->InsertCols(c, 1);
    return "InsertCols(" + std::to_string(c) + ", 1)";
}

std::string TPlay::RemoveCol(const TStep& S)
{
    if (M.Cols() <= 3)
        return {};
    const int c = 1 + S.A % (M.Cols() - 1);
    if (NodeColumnFixed(c, M.Cols()))
        return {};
    if (!M.ColHidden[std::size_t(c)] && M.ShownCols().size() < 3)
        return {};
    if (Grouped())
        HeaderValuesLeave([c](int x) { return x == c; });
    GroupEntryAfterRemove({ c });
    if (Grouped())
        M.GroupCol = GroupPlaceAfter(c, -1);
    SubGroupColumnFollows([c](int x) { return x > c ? x - 1 : x; });
    M.ColHidden.erase(M.ColHidden.begin() + c);
    M.ColId.erase(M.ColId.begin() + c);
    M.ColWidth.erase(M.ColWidth.begin() + c);
    M.SortCol = -2;
    M.Header.erase(M.Header.begin() + c);
    for (TModelRow* Row : WithFooter())
        Row->Cells.erase(Row->Cells.begin() + c);
    FilterColumnsGone(c, 1);
    G->RemoveCols(c, 1);
    return "RemoveCols(" + std::to_string(c) + ", 1)";
}

std::string TPlay::MoveCol(const TStep& S, bool Swap)
{
    if (Swap) {
        if (M.Cols() < 3)
            return {};
        const int a = 1 + S.A % (M.Cols() - 1);
        int b = 1 + S.B % (M.Cols() - 2);
        if (b >= a)
            ++b;
        if (NodeColumnFixed(a, a) || NodeColumnFixed(b, b))
            return {};
        SubGroupColumnFollows([a, b](int x) { return x == a ? b : x == b ? a : x; });
        // The cells change places, their widths with them; which stored
        // columns are hidden does not.
        M.SortCol = -2;
        // The filter's condition follows its column.
        if (M.Active.Column == a || M.Active.Column == b)
            M.Active.Column = M.Active.Column == a ? b : a;
        std::swap(M.ColWidth[std::size_t(a)], M.ColWidth[std::size_t(b)]);
        std::swap(M.ColId[std::size_t(a)], M.ColId[std::size_t(b)]);
        std::swap(M.Header[std::size_t(a)], M.Header[std::size_t(b)]);
        for (TModelRow* Row : WithFooter())
            std::swap(Row->Cells[std::size_t(a)], Row->Cells[std::size_t(b)]);
        G->SwapColumns(a, b);
        return "SwapColumns(" + std::to_string(a) + ", " + std::to_string(b) + ")";
    }
    const std::vector<int> Cols = M.ShownCols();
    if (Cols.size() < 3)
        return {};
    const int From = 1 + S.A % int(Cols.size() - 1);
    int To = 1 + S.B % int(Cols.size() - 2);
    if (To >= From)
        ++To;
    // The stored column moves, hidden columns between taking one step.
    const int RFrom = Cols[std::size_t(From)], RTo = Cols[std::size_t(To)];
    if (NodeColumnFixed(std::min(RFrom, RTo), std::max(RFrom, RTo)))
        return {};
    // The move records the order first when none is: the grouped
    // column's place before moves is where it stands then.
    if (Grouped() && G->GetColumnOrder()->Values().empty())
        M.GroupOrderId = M.GroupCol;
    if (Grouped())
        M.GroupCol = GroupPlaceAfter(RFrom, RTo);
    SubGroupColumnFollows([RFrom, RTo](int x) {
        return x == RFrom ? RTo : RFrom < x && x <= RTo ? x - 1 : RTo <= x && x < RFrom ? x + 1 : x;
    });
    auto Rotate = [&](auto& List) {
        // A value, not a proxy of a std::vector<bool> entry.
        const typename std::decay_t<decltype(List)>::value_type Moved = List[std::size_t(RFrom)];
        List.erase(List.begin() + RFrom);
        List.insert(List.begin() + RTo, Moved);
    };
    Rotate(M.ColHidden);
    Rotate(M.ColId);
    Rotate(M.ColWidth);
    M.SortCol = -2;
    Rotate(M.Header);
    for (TModelRow* Row : WithFooter())
        Rotate(Row->Cells);
    if (M.Active.Column == RFrom)
        M.Active.Column = RTo;
    else if (RTo < RFrom && M.Active.Column >= RTo && M.Active.Column < RFrom)
        ++M.Active.Column;
    else if (RTo > RFrom && M.Active.Column > RFrom && M.Active.Column <= RTo)
        --M.Active.Column;
    G->MoveColumn(From, To);
    return "MoveColumn(" + std::to_string(From) + ", " + std::to_string(To) + ")";
}

// ---- sorting ----

std::string TPlay::Sort(const TStep& S)
{
    // With nodes the sort orders the rows of each node (SortRuns).
    if (M.Cols() < 2)
        return {};
    const int c = 1 + S.A % (M.Cols() - 1);
    const bool Down = S.B % 2;
    KeepSortBase();
    M.SortCol = c;
    M.SortDown = Down;
    // The sort reads its column: an edit open there ends first.
    EndEditReadIn(-1, c);
    G->Sort(c, Down ? sdDescending : sdAscending);
    return TakeSortedOrder(c, Down, false, "Sort(" + std::to_string(c) + (Down ? ", down)" : ", up)"));
}

// QUnSort takes the rows, or after sorts of one column alone that column's
// cells, back to the places the cross-reference list names, while it still
// describes the rows and was made by the swaps QUnSort makes now; otherwise
// (rows came, went or moved since, another kind of sort, nodes) nothing
// moves. With one column alone the program names the column first: the
// list's own or another.
std::string TPlay::UnSort(const TStep& S)
{
    std::string What;
    int c = -1;
    if (M.SingleColumn && M.Cols() > 1) {
        const int Own = M.XRefKind > 0 ? M.ColOf(M.XRefKind - 1) : -1;
        c = Own > 0 && S.A % 4 != 0 ? Own : 1 + S.B % (M.Cols() - 1);
        G->GetSortSettings()->SetColumn(c);
        M.SortCol = c;
        What = "SortSettings.Column := " + std::to_string(c) + ", ";
    }
    const bool Acts = !M.HasNodes() && !M.XRefFrom.empty() && XRefHolds(XRefKindOf(c));
    // With nothing to go back to nothing moves: an edit left open stays. A
    // way back that would move nothing is the grid's list's to tell (kept
    // over a sort of no rows, it begins by ending the edit): not played
    // with an edit left open.
    if (const bool EditWasOpen = EditAtStep.has_value(); Acts && EditWasOpen) {
        bool Identity = true;
        for (std::size_t p = 0; p < M.XRefFrom.size(); ++p)
            Identity = Identity && M.XRefFrom[p] == int(p);
        if (Identity)
            return {};
    }
    if (!Acts)
        EditStaysOpen();
    // A column's cells go back as SwapCells exchanges them, after the areas
    // over the column in view came apart: an edit open in a cell that moves,
    // or in such an area, ends first, and what it stored goes with its cell.
    auto SplitByUnSort = [&](const TModel::TMerge& A, const std::set<int>& InView) {
        return std::find(A.ColIds.begin(), A.ColIds.end(), M.ColId[std::size_t(c)]) != A.ColIds.end()
            && std::any_of(A.Uids.begin(), A.Uids.end(), [&](int Uid) { return InView.contains(Uid); });
    };
    if (Acts && M.XRefKind > 0) {
        const std::vector<int> Rows = M.ShownRows();
        std::vector<std::pair<int, int>> Moving;
        std::set<int> InView;
        for (std::size_t d = 0; d < Rows.size(); ++d) {
            InView.insert(M.Rows[std::size_t(Rows[d])].Uid);
            if (kFixedRows + d < M.XRefFrom.size() && M.XRefFrom[kFixedRows + d] - kFixedRows != int(d))
                Moving.push_back({ Rows[d], c });
        }
        if (!Moving.empty()) {
            EndEditInAreas([&](const TModel::TMerge& A) { return SplitByUnSort(A, InView); });
            EndEditInCells(Moving);
        }
    }
    G->QUnSort();
    if (!Acts)
        return What + "QUnSort(), nothing to go back to";
    const std::vector<int> Rows = M.ShownRows();
    std::vector<int> To(Rows.size());
    for (std::size_t d = 0; d < Rows.size(); ++d) {
        To[d] = M.XRefFrom[kFixedRows + d] - kFixedRows;
        if (To[d] < 0 || To[d] >= int(Rows.size()))
            return What + "QUnSort() [the list names a place out of the rows]";
    }
    if (M.XRefKind > 0) {
        // The column's cells go back, out of the areas over the column in
        // view (when any cell goes back at all), their undo entries with
        // them.
        std::set<int> InView;
        for (std::size_t d = 0; d < Rows.size(); ++d)
            if (To[d] != int(d))
                InView.insert(M.Rows[std::size_t(Rows[d])].Uid);
        if (!InView.empty())
            for (int i : Rows)
                InView.insert(M.Rows[std::size_t(i)].Uid);
        std::erase_if(M.Merges, [&](const TModel::TMerge& A) { return SplitByUnSort(A, InView); });
        std::vector<TModelCell> Was;
        for (int i : Rows)
            Was.push_back(M.Rows[std::size_t(i)].Cells[std::size_t(c)]);
        std::map<int, int> UidTo;
        for (std::size_t d = 0; d < Rows.size(); ++d) {
            M.Rows[std::size_t(Rows[std::size_t(To[d])])].Cells[std::size_t(c)] = Was[d];
            if (To[d] != int(d))
                UidTo[M.Rows[std::size_t(Rows[d])].Uid] = M.Rows[std::size_t(Rows[std::size_t(To[d])])].Uid;
        }
        for (TUndoStep& U : UndoSteps)
            for (TUndoChange& C : U.Changes)
                if (C.ColId == M.ColId[std::size_t(c)] && C.Box != 'r' && !Ended(C))
                    if (const auto It = UidTo.find(C.Uid); It != UidTo.end()) {
                        C.Uid = It->second;
                        C.Era = M.Rows[std::size_t(M.RowOf(C.Uid))].UndoEra;
                    }
        What += "QUnSort(), column " + std::to_string(c) + " alone";
    } else {
        std::vector<int> Order(Rows.size());
        for (std::size_t d = 0; d < Rows.size(); ++d)
            Order[std::size_t(To[d])] = Rows[d];
        SortedOrder(Order);
        What += "QUnSort()";
    }
    std::iota(M.XRefFrom.begin(), M.XRefFrom.end(), 0);
    M.SortCol = -2;
    return What;
}

// ---- filtering ----

std::string TPlay::FilterOn(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (Rows.empty() || M.Cols() < 2)
        return {};
    TModelCondition C;
    C.Column = 1 + S.A % (M.Cols() - 1);
    // One or two of the texts the column holds, none empty.
    for (int k : { S.B, S.C }) {
        const String& T = M.Rows[std::size_t(Rows[std::size_t(k) % Rows.size()])].Cells[std::size_t(C.Column)].Text;
        if (!T.empty() && std::find(C.Values.begin(), C.Values.end(), T) == C.Values.end())
            C.Values.push_back(T);
        if (k == S.B && S.C % 2)
            break;
    }
    if (C.Values.empty())
        return {};
    String Condition;
    for (const String& V : C.Values)
        Condition += (Condition.empty() ? u"" : u"|") + V;
    G->GetFilter()->Clear();
    TFilterData* F = G->GetFilter()->Add();
    F->SetColumn(C.Column);
    F->SetCondition(Condition);
    F->SetMethod(fmLiteral);
    F->SetData(fcNormal);
    M.Active = C;
    M.MoreConds.clear();
    // Switched on while on, the filter keeps the pass it made: the new
    // conditions wait for the filter to be switched off and on, or to run
    // again after rows went. Over a narrow-down the filter's pass goes on
    // top of the narrow-down's, whose condition the program cleared.
    const bool WasOn = M.FilterMode == TModel::fmActive;
    const bool OverNarrow = M.FilterMode == TModel::fmNarrow;
    M.FilterMode = TModel::fmActive;
    // Switched off next, the filter takes back its old pass, and in a
    // suppressing grid the narrow-down's rows come back with it: no way
    // back to the grid before this step.
    if (WasOn || (OverNarrow && M.Suppress))
        NotUndoable = true;
    if (WasOn) {
        G->SetFilterActive(true);
        return "filter column " + std::to_string(C.Column) + " set to " + U8(Condition) + " while on";
    }
    // Switched on, it reads its column: an edit open there ends first
    // (switched on while on, it changes nothing).
    EndEditReadIn(-1, C.Column);
    M.AboveActive = 0;
    M.FilterPass(C);
    M.SortBaseValid = false;
    G->SetFilterActive(true);
    return "filter column " + std::to_string(C.Column) + " on " + U8(Condition);
}

std::string TPlay::FilterOff()
{
    if (M.FilterMode != TModel::fmActive)
        return {};
    M.UndoActivePass();
    M.AboveActive = 0;
    M.ActiveNoPass = false;
    M.FilterMode = M.Passes > 0 ? TModel::fmNarrow : TModel::fmNone;
    M.SortBaseValid = false;
    G->SetFilterActive(false);
    return "filter off";
}

std::string TPlay::Narrow(const TStep& S)
{
    // Typed while the filter is on, the narrow-down takes the filter's
    // conditions' place (the filter now passes by the narrow-down's text,
    // or every row once the text is gone) and its passes go above or
    // around the filter's pass; switched off, the filter takes back its
    // own pass alone. Starting over, the narrow-down takes back every pass,
    // the filter's too.
    const bool WasActive = M.FilterMode == TModel::fmActive;
    const String Last = M.LastNarrow;
    const int LevelsBefore = M.Passes;
    String Text;
    switch (S.A % 4) {
    case 0: Text = Last.size() < 3 ? Last + kWords[S.B % 3] : Last; break;
    case 1: Text = Last.empty() ? String() : Last.substr(0, Last.size() - 1); break;
    case 2: Text = String(); break;
    default: Text = kWords[S.B % kWordCount]; break;
    }
    if (Text == Last)
        return {};
    const std::vector<int> Cols = M.ShownCols();
    const int Column = S.C % 2 || Cols.size() < 2 ? -1 : Cols[1 + S.C / 2 % (Cols.size() - 1)];
    // The narrow-down reads its column (every column for -1): an edit open
    // there ends first.
    EndEditReadIn(-1, Column);
    TModelCondition C;
    C.Narrow = true;
    C.Column = Column;
    C.Text = Text;
    // The narrow-down's passes leave the filter's own alone.
    auto Pass = [&] {
        const int Before = M.Passes;
        const bool NoPass = M.ActiveNoPass;
        M.FilterPass(C);
        M.ActiveNoPass = NoPass;
        if (WasActive && M.Passes > Before && !NoPass)
            ++M.AboveActive;
    };
    // The filter's pass among the narrow-down's levels is none of its own.
    const int ActivePass = WasActive && !M.ActiveNoPass && !M.Suppress ? M.Passes - 1 - M.AboveActive : -1;
    const int Own = M.Passes - M.NarrowBase - (ActivePass >= M.NarrowBase ? 1 : 0);
    // A text one shorter takes back the last pass only while more than one
    // of the narrow-down's own passes is in force (a text that found no row
    // in view made none); otherwise the narrow-down starts over from all
    // rows, as it does for any other text.
    if (Text.empty()) {
        M.UndoAllPasses();
        M.NarrowBase = M.Passes;
    } else if (Text.size() == Last.size() + 1 && Text.starts_with(Last)) {
        if (Last.empty())
            M.NarrowBase = M.Passes;
        Pass();
    } else if (Text.size() + 1 == Last.size() && Last.starts_with(Text) && Own > 1) {
        if (ActivePass == M.Passes - 1)
            M.UndoPass(M.Passes - 2);
        else
            M.UndoLastPass();
    } else {
        M.UndoAllPasses();
        M.NarrowBase = M.Passes;
        Pass();
    }
    M.LastNarrow = Text;
    M.FilterMode = WasActive ? TModel::fmActive : Text.empty() ? TModel::fmNone : TModel::fmNarrow;
    {
        // The narrow-down's condition stands in the filter, but for a text
        // gone or taken back by one character, which deletes it: with no
        // condition every row passes. The filter keeps its conditions
        // switched off too.
        const bool Shorter
            = !Text.empty() && Text.size() + 1 == Last.size() && Last.starts_with(Text) && Own > 1 && !M.Suppress;
        TModelCondition None;
        None.Narrow = true;
        None.Column = -1;
        // Each level taken back deletes the filter's last condition (the
        // further columns' first); no level left after the narrow-down's
        // last, the conditions are cleared. A new text's condition stands
        // alone.
        auto DropLast = [&](int n) {
            for (; n > 0; --n)
                if (!M.MoreConds.empty())
                    M.MoreConds.pop_back();
                else
                    M.Active = None;
        };
        if (!Text.empty() && !Shorter) {
            M.Active = C;
            M.MoreConds.clear();
        } else if (Shorter) {
            DropLast(1);
        } else if (LevelsBefore > 1) {
            DropLast(LevelsBefore);
        } else {
            M.Active = None;
            M.MoreConds.clear();
        }
    }
    M.NarrowMarks = !Text.empty();
    M.SortBaseValid = false;
    G->NarrowDown(Text, Column);
    return "NarrowDown(" + Quote(Text) + ", " + std::to_string(Column) + ")" + (WasActive ? " with the filter on" : "");
}

// ---- grouping and nodes ----

std::string TPlay::Group(const TStep& S)
{
    // Column 0 shows the row check boxes or the groups' nodes, not both.
    if (M.NodeCol != 0 || M.Hotmail || M.ShownCols().size() < 3)
        return {};
    // Nodes the program added would end up inside the groups: the grid
    // refuses to group and changes nothing.
    if (M.HasNodes() && !Grouped()) {
        EditStaysOpen();
        std::string Raised;
        try {
            G->Group(M.ShownCols()[1]);
        } catch (const Exception& E) {
            Raised = U8(E.GetMessage());
        }
        if (Raised.empty())
            Errors += "Group with nodes of the program's did not refuse\n";
        return "Group(" + std::to_string(M.ShownCols()[1]) + "), refused: " + Raised;
    }
    // A grouped grid is ungrouped first; the column is one of the grid as
    // it is then, and one it had before.
    const int Before = M.Cols();
    const TModel Saved = M;
    // Ungrouping lets the undo steps that wait for the grid go.
    const std::vector<TUndoStep> StepsSaved = UndoSteps;
    if (Grouped()) {
        ModelUnGroup();
        // The grouped column comes back between the lines of the areas
        // around it, which come apart as after UnGroup alone, before the
        // grouping takes a column out again.
        M.SettleMerges();
    }
    const std::vector<int> Cols = M.ShownCols();
    const int g = Cols[1 + S.A % (Cols.size() - 1)];
    // The grouped column comes back with its values, not with its cells'
    // check boxes or other objects: grouping goes by values.
    auto Boxed = [g](const TModelRow& R) { return R.Cells[std::size_t(g)].Box != 0; };
    if (g >= Before || std::any_of(M.Rows.begin(), M.Rows.end(), Boxed) || (M.Footer == 0 && Boxed(M.FooterRow))) {
        M = Saved;
        UndoSteps = StepsSaved;
        return {};
    }
    if (Saved.GroupCol >= 0)
        NotUndoable = true;
    // The grouping reads its column: an edit open there ends first.
    EndEditReadIn(-1, g);
    // With no data row stored, in view or not, there is nothing to group:
    // the grid stays as ungrouping left it, its header row a header row.
    if (M.Rows.empty()) {
        // An edit left open ends only where the way back from the groups
        // before brought lines back.
        EditStaysOpen();
        EndIfLinesMoved();
        if (ByGroupColumn)
            G->SetGroupColumn(g);
        else
            G->Group(g);
        FocusFree = true;
        return "Group(" + std::to_string(g) + ") of no rows";
    }
    // The footer's text of the grouped column, as the grid holds it (a sum
    // as calculated last).
    // A grouped grid still has the column grouped before out of it, and its
    // header rows: the footer's row stands below the rows it had.
    const int Was = Saved.GroupCol < 0 || g < Saved.GroupCol ? g : g == Saved.GroupCol ? -1 : g - 1;
    // Ungrouping first calculates the footer's sums afresh, over the rows
    // then in view.
    const String FooterText = M.Footer != 0 ? String()
        : Was < 0 ? (Saved.FooterIsGroupFooter() ? Saved.GroupFooterText : String())
        : M.FooterSums.contains(M.ColId[std::size_t(g)])
        ? (Saved.GroupCol >= 0 ? this->FooterText(g) : G->GetCellsEx(Was, Stored(int(Saved.Rows.size()))))
        : M.FooterRow.Cells[std::size_t(g)].Text;
    // The value goes into the first normal column in view other than the
    // grouped one, where the headers show it.
    const int V = *std::find_if(Cols.begin() + 1, Cols.end(), [g](int c) { return c != g; });
    // Every stored row, in view or not, is grouped by its own value; rows
    // out of view stay out, where their groups put them.
    std::vector<int> Order(M.Rows.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::vector<std::pair<bool, bool>> Flags;
    for (const TModelRow& Row : M.Rows)
        Flags.push_back({ Row.Selected, Row.SelUnknown });
    if (M.AutoSortGroup) {
        // Group's own sort takes every row whole, by the grouped column in
        // the sort direction set; equal values keep the order the grid's
        // sort gives them, read below.
        const bool Down = M.SortDown;
        std::stable_sort(Order.begin(), Order.end(), [&](int a, int b) {
            const String& x = M.Rows[std::size_t(a)].Cells[std::size_t(g)].Text;
            const String& y = M.Rows[std::size_t(b)].Cells[std::size_t(g)].Text;
            return Down ? y < x : x < y;
        });
    }
    // The grouped column's place before columns moved, in the order as
    // ungrouping first gives it back (each column its own entry again).
    std::vector<int> ColOrder = G->GetColumnOrder()->Values();
    if (Saved.GroupCol >= 0 && !ColOrder.empty() && Saved.GroupCol <= std::ssize(ColOrder)) {
        for (int& v : ColOrder)
            if (v >= Saved.GroupOrderId)
                ++v;
        ColOrder.insert(ColOrder.begin() + Saved.GroupCol, Saved.GroupOrderId);
    }
    M.GroupOrderId = g < std::ssize(ColOrder) ? ColOrder[std::size_t(g)] : g;
    if (ByGroupColumn)
        G->SetGroupColumn(g);
    else
        G->Group(g);
    // The runs of equal values, each a group: its rows as the grid holds
    // them (stored rows after its header).
    std::vector<TModelRow> Rows;
    std::map<String, int> ById;
    for (int i = 0; i < int(M.Rows.size()); ++i)
        ById[M.Rows[std::size_t(i)].Cells[0].Text] = i;
    std::vector<int> Taken;
    std::size_t k = 0;
    while (k < Order.size()) {
        const String Value = M.Rows[std::size_t(Order[k])].Cells[std::size_t(g)].Text;
        std::size_t e = k;
        while (e < Order.size() && M.Rows[std::size_t(Order[e])].Cells[std::size_t(g)].Text == Value)
            ++e;
        TModelRow H;
        H.Cells.resize(std::size_t(M.Cols()));
        H.Cells[std::size_t(V)].Text = Value;
        H.Header = true;
        H.Span = 1 + int(e - k);
        H.Uid = NextUid++;
        const int HeaderAt = int(Rows.size() + Taken.size());
        Rows.push_back(std::move(H));
        // The group's rows in the order the grid put them, the same rows.
        std::vector<int> Want(Order.begin() + std::ptrdiff_t(k), Order.begin() + std::ptrdiff_t(e));
        std::vector<int> Got;
        for (std::size_t n = 0; n < e - k; ++n) {
            const auto It = ById.find(G->GetCellsEx(0, Stored(HeaderAt + 1 + int(n))));
            Got.push_back(It == ById.end() ? -1 : It->second);
        }
        if (M.AutoSortGroup) {
            std::vector<int> A = Want, B = Got;
            std::sort(A.begin(), A.end());
            std::sort(B.begin(), B.end());
            if (A != B)
                return "Group(" + std::to_string(g) + ") [rows changed]";
            Want = Got;
        }
        for (int i : Want)
            Taken.push_back(i);
        for (int i : Want)
            M.Rows[std::size_t(i)].GroupValue = Value;
        k = e;
    }
    // Through Group's own sort the row-select states stay at their places
    // unless they go with their rows (MoveRowOnSort); grouping then takes
    // them with their rows, and the header rows are selected by nobody.
    std::vector<std::pair<bool, bool>> Now(Flags.size());
    for (std::size_t n = 0; n < Taken.size(); ++n)
        Now[std::size_t(Taken[n])] = M.AutoSortGroup && !M.MoveOnSort ? Flags[n] : Flags[std::size_t(Taken[n])];
    std::vector<TModelRow> Grouped;
    std::size_t t = 0;
    for (TModelRow& H : Rows) {
        const int Span = H.Span;
        Grouped.push_back(std::move(H));
        for (int n = 1; n < Span; ++n, ++t) {
            const int i = Taken[t];
            std::tie(M.Rows[std::size_t(i)].Selected, M.Rows[std::size_t(i)].SelUnknown) = Now[std::size_t(i)];
            Grouped.push_back(std::move(M.Rows[std::size_t(i)]));
        }
    }
    M.Rows = std::move(Grouped);
    M.GroupValueColId = M.ColId[std::size_t(V)];
    M.GroupCol = g;
    M.GroupHeaderText = M.Header[std::size_t(g)];
    M.GroupColId = M.ColId[std::size_t(g)];
    // The column's texts go into the headers: its undo entries wait.
    HoldChangesOf(M.GroupColId, nullptr);
    // The footer cell keeps its calculation while its column is out of the
    // grid; UnGroup calculates it afresh with the others.
    M.GroupFooterSum = M.FooterSums.erase(M.GroupColId) > 0;
    if (const auto Kind = M.FooterCalc.find(M.GroupColId); Kind != M.FooterCalc.end())
        M.GroupFooterCalc = Kind->second;
    else
        M.GroupFooterCalc = 0;
    M.Header.erase(M.Header.begin() + g);
    M.ColHidden.erase(M.ColHidden.begin() + g);
    M.ColId.erase(M.ColId.begin() + g);
    M.GroupColWidth = M.ColWidth[std::size_t(g)];
    M.ColWidth.erase(M.ColWidth.begin() + g);
    M.SortCol = -2;
    for (TModelRow& Row : M.Rows)
        Row.Cells.erase(Row.Cells.begin() + g);
    M.GroupFooterUid = -1;
    if (M.Footer == 0) {
        M.GroupFooterText = FooterText;
        M.FooterRow.Cells.erase(M.FooterRow.Cells.begin() + g);
        M.GroupFooterUid = M.FooterRow.Uid;
        M.GroupFooterOut = false;
    }
    // A condition on the grouped column waits for it, testing the groups'
    // values meanwhile (a narrow-down's typed for that column too); the
    // others follow their columns.
    if (M.Active.Column == g) {
        M.Active.Column = -1;
        M.Active.OnGroup = true;
    } else if (M.Active.Column > g) {
        --M.Active.Column;
    }
    M.SortBaseValid = false;
    // Group's own sort is not undone by UnGroup. Grouping ends the sort
    // cross-reference list: the headers come between the rows.
    if (M.AutoSortGroup)
        NotUndoable = true;
    M.XRefFrom.clear();
    M.XRefWho.clear();
    // Grouping ends with the focus on the first row; the column it leaves
    // the focus in is not the model's to say.
    FocusFree = true;
    if (G->GetRow() != kFixedRows)
        Errors += "Group(" + std::to_string(g) + ") left the focus on shown row " + std::to_string(G->GetRow()) + "\n";
    return "Group(" + std::to_string(g) + ")";
}

std::string TPlay::UnGroup()
{
    if (!Grouped())
        return {};
    const int g = M.GroupCol, Entry = M.GroupOrderId;
    const bool Recorded = !G->GetColumnOrder()->Values().empty() && g <= G->GetColumnOrder()->Count();
    ModelUnGroup();
    std::string What = "UnGroup()";
    if (ByGroupColumn) {
        G->SetGroupColumn(-1);
        What = "GroupColumn := -1";
    } else {
        G->UnGroup();
    }
    // The grouped column takes its own entry back in the recorded order,
    // which names no column twice.
    if (Recorded) {
        const std::vector<int>& Order = G->GetColumnOrder()->Values();
        const std::set<int> Distinct(Order.begin(), Order.end());
        if (std::ssize(Order) <= g || Order[std::size_t(g)] != Entry || Distinct.size() != Order.size())
            Errors += What + ": the recorded order does not hold the grouped column's entry " + std::to_string(Entry)
                + " at its place " + std::to_string(g) + " once, or names a column twice\n";
    }
    return What;
}

void TPlay::ModelUnGroup()
{
    for (TModelRow& Row : M.Rows)
        Row.Closed = false;
    M.UpdateClosed();
    // Sub-groups go first, with their values back in their rows.
    if (SubGrouped()) {
        ModelSubUnGroup();
        NotUndoable = true;
    }
    const int g = M.GroupCol;
    // The value is read back from the column the headers show it in: an
    // edit open in a header's value cell ends first.
    const int VC = M.ColOf(M.GroupValueColId);
    if (OpenEdit && OpenEdit->Editor != TEditor::Header)
        if (const auto [b, c] = OpenEditCell(); b >= 0 && c == VC && M.Rows[std::size_t(b)].Header)
            EndOpenEditHere(true);
    M.Header.insert(M.Header.begin() + g, M.GroupHeaderText);
    M.ColHidden.insert(M.ColHidden.begin() + g, false);
    M.ColId.insert(M.ColId.begin() + g, M.GroupColId);
    // Every cell is back: no change waits any more (a sub-grouping whose
    // sub-headers all went with their rows is over too).
    for (TUndoStep& U : UndoSteps)
        for (TUndoChange& C : U.Changes)
            C.Held = false;
    // The column comes back at the width it had when it was grouped.
    M.ColWidth.insert(M.ColWidth.begin() + g, M.GroupColWidth);
    M.SortCol = -2;
    // A row past its header's span (inserted below a contracted group)
    // stands in no group and gets no value.
    std::vector<TModelRow> Rows;
    String Value;
    int Left = 0; // rows of the last header's span still to come
    for (TModelRow& Row : M.Rows) {
        if (Row.Span > 0) {
            Value = Row.Cells[std::size_t(VC)].Text;
            // A group calculation covers the value while its text stands.
            if (Row.CoveredKey && Value == Row.CalcText)
                Value = *Row.CoveredKey;
            Left = Row.Span - 1;
            continue;
        }
        // The row that was the footer's when Group ran has its own text
        // back, outside every group.
        const bool InGroup = Left-- > 0;
        Row.Cells.insert(Row.Cells.begin() + g,
            TModelCell { InGroup ? Value : M.WasGroupFooter(Row) ? M.GroupFooterText : String() });
        Row.GroupValue.clear();
        Rows.push_back(std::move(Row));
    }
    M.Rows = std::move(Rows);
    // The footer's row gets its text of the column back, and its
    // calculation, when it is the row that was the footer's at Group; a row
    // that became the footer's while grouped stood in no group.
    const bool SameFooter = M.FooterIsGroupFooter();
    if (M.Footer == 0)
        M.FooterRow.Cells.insert(M.FooterRow.Cells.begin() + g, TModelCell { SameFooter ? M.GroupFooterText : String() });
    if (M.GroupFooterSum && SameFooter) {
        M.FooterSums.insert(M.GroupColId);
        if (M.GroupFooterCalc)
            M.FooterCalc[M.GroupColId] = M.GroupFooterCalc;
    }
    if (M.Active.OnGroup) {
        M.Active.OnGroup = false;
        M.Active.Column = g;
    } else if (M.Active.Column >= g) {
        ++M.Active.Column;
    }
    M.GroupCol = -1;
    M.SortBaseValid = false;
}

std::string TPlay::SubGroup(const TStep& S)
{
    // Rows the program hid take their sub-groups as the rows in view do
    // and stay out of view (in a contracted group out of view they stay as
    // they are, with the group's other rows).
    if (!Grouped() || SubGrouped())
        return {};
    // Every data row may take a sub-header: they all fit in view. Rows a
    // filter keeps out take theirs as the rows the program hid do, and
    // stay out with their pass (a suppressing filter's in view).
    if (M.Cols() < 3 || 2 * int(M.Rows.size()) > kMaxShown)
        return {};
    const int s = 1 + S.A % (M.Cols() - 2);
    // The values go into the first column in view right of s, else where a
    // group header's would go.
    const std::vector<int> Cols = M.ShownCols();
    auto At = std::find_if(Cols.begin(), Cols.end(), [s](int c) { return c > s; });
    if (At == Cols.end() && Cols.size() > 1)
        At = std::find_if(Cols.begin() + 1, Cols.end(), [s](int c) { return c != s; });
    if (At == Cols.end())
        return {};
    const int V = *At;
    // The sub-grouping reads its column: an edit open there ends first.
    EndEditReadIn(-1, s);
    M.SubValueColId = M.ColId[std::size_t(V)];
    std::vector<TModelRow> Rows;
    std::set<int> Taken;
    int Group = -1;
    int Sub = -1;
    String Previous;
    int GroupEnd = 0; // the index in M.Rows past the last header's span
    for (std::size_t i = 0; i < M.Rows.size(); ++i) {
        TModelRow& Row = M.Rows[i];
        if (Row.Span > 0) {
            Group = int(Rows.size());
            GroupEnd = int(i) + Row.Span;
            Sub = -1;
            Rows.push_back(std::move(Row));
            continue;
        }
        // A row inserted above the first header, or below a contracted
        // group past its span, is in no group: it takes no sub-group.
        if (Group < 0 || int(i) >= GroupEnd) {
            Sub = -1;
            Rows.push_back(std::move(Row));
            continue;
        }
        // The rows of a contracted group stay as they are when they are out
        // of view; suppressed rows are in view and take their sub-groups.
        const TModelRow& Head = Rows[std::size_t(Group)];
        if (Head.Closed && !M.Suppress) {
            Rows.push_back(std::move(Row));
            continue;
        }
        const String Value = Row.Cells[std::size_t(s)].Text;
        if (Sub < 0 || Value != Previous) {
            TModelRow H;
            H.Cells.resize(std::size_t(M.Cols()));
            H.Cells[std::size_t(V)].Text = Value;
            H.Span = 1;
            H.NodeCol = s;
            H.Uid = NextUid++;
            Sub = int(Rows.size());
            Rows.push_back(std::move(H));
            ++Rows[std::size_t(Group)].Span;
            Previous = Value;
        }
        ++Rows[std::size_t(Sub)].Span;
        Row.Cells[std::size_t(s)].Text.clear();
        Taken.insert(Row.Uid);
        Rows.push_back(std::move(Row));
    }
    M.Rows = std::move(Rows);
    // The values taken into the sub-headers: their cells' undo entries wait.
    HoldChangesOf(M.ColId[std::size_t(s)], &Taken);
    M.UpdateClosed();
    G->FocusCell(1, kFixedRows);
    // With no row in view there is no cell for the focus to go to.
    if (M.ShownRows().empty())
        FocusFree = true;
    else
        WantFocus = TPoint(1, kFixedRows);
    G->SubGroup(s);
    return "SubGroup(" + std::to_string(s) + ")";
}

std::string TPlay::SubUnGroup()
{
    if (!SubGrouped())
        return {};
    const int s = ModelSubUnGroup();
    G->SubUnGroup(s);
    return "SubUnGroup(" + std::to_string(s) + ")";
}

int TPlay::ModelSubUnGroup()
{
    // The groups keep their state; the sub-groups go.
    int s = -1;
    for (TModelRow& Row : M.Rows)
        if (Row.NodeCol >= 0)
            s = Row.NodeCol;
    // An edit in the sub-grouped column ends first: its rows are about to
    // get their values back.
    EndEditReadIn(-1, s);
    M.UpdateClosed();
    const int V = M.ColOf(M.SubValueColId);
    // So does one in a sub-header's value cell: its rows get what it stored.
    if (OpenEdit && OpenEdit->Editor != TEditor::Header)
        if (const auto [b, c] = OpenEditCell(); b >= 0 && c == V && M.Rows[std::size_t(b)].NodeCol == s)
            EndOpenEditHere(true);
    std::vector<TModelRow> Rows;
    std::set<int> Given;
    int Group = -1;
    String Value;
    int Left = 0;
    for (TModelRow& Row : M.Rows) {
        if (Row.NodeCol == s) {
            Value = Row.Cells[std::size_t(V)].Text;
            Left = Row.Span - 1;
            --Rows[std::size_t(Group)].Span;
            continue;
        }
        if (Row.Span > 0) {
            Group = int(Rows.size());
            Left = 0;
        } else if (Left > 0) {
            Row.Cells[std::size_t(s)].Text = Value;
            Given.insert(Row.Uid);
            --Left;
        }
        Rows.push_back(std::move(Row));
    }
    M.Rows = std::move(Rows);
    // The rows given their values back: the entries SubGroup held apply
    // again, one of the emptied cell's would write over the value, and ends.
    ReleaseChangesOf(M.ColId[std::size_t(s)], Given);
    M.UpdateClosed();
    return s;
}

std::string TPlay::Node(const TStep& S, TKind How)
{
    const std::vector<int> Rows = M.ShownRows();
    std::vector<int> Nodes;
    for (int d = 0; d < int(Rows.size()); ++d) {
        const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
        if (Row.Span > 0 && !M.Suppressed(Row) && (How == kNodeClick || Row.Closed == (How == kExpand)))
            Nodes.push_back(d);
    }
    if (Nodes.empty())
        return {};
    const int d = Nodes[std::size_t(S.A) % Nodes.size()];
    const int i = Rows[std::size_t(d)];
    TModelRow& Node = M.Rows[std::size_t(i)];
    // The glyph stands in the node column, where it is shown.
    const std::vector<int> Cols = M.ShownCols();
    const auto NodeAt = std::find(Cols.begin(), Cols.end(), M.NodeCol);
    if (How == kNodeClick && NodeAt == Cols.end())
        return {};
    // A merged area shows as one cell: a glyph in a cell of one is not
    // clicked.
    if (How == kNodeClick && M.AreaOf(i, M.NodeCol))
        return {};
    const int NodeShown = int(NodeAt - Cols.begin());
    StepArg = i;
    const bool Close = !Node.Closed;
    // Expanding a node opens the nodes inside it: a contraction over a
    // contracted inner node is not undone by the expansion.
    for (int k = i + 1; k < i + Node.Span && k < int(M.Rows.size()); ++k)
        if (Close && M.Rows[std::size_t(k)].Closed)
            NotUndoable = true;
    Node.Closed = Close;
    for (int k = i + 1; k < i + Node.Span && k < int(M.Rows.size()); ++k)
        if (!Close || !M.Suppress)
            M.Rows[std::size_t(k)].Closed = false;
    // A node closed over rows the program hid leaves them the program's:
    // they stay hidden when it opens again.
    if (!M.FooterSums.empty())
        NotUndoable = true;
    M.UpdateClosed();
    M.SortBaseValid = false;
    const int DRow = kFixedRows + d;
    if (How == kNodeClick) {
        // The program puts the focus on the row first; the glyph's press
        // then takes no focus from an editor: it ends an edit left open as
        // a program's call would, contracting always (ContractNode begins
        // so), expanding where the edit's cell moves.
        FocusMoveTo(1, DRow);
        if (Close)
            EndOpenEditHere(true);
        G->FocusCell(1, DRow);
        WantFocus = TPoint(1, DRow);
        // The glyph of a nested node (a sub-group's header too) stands an
        // indent further in for each node around it.
        const int Indent = (M.NodeLevel(i) - 1) * G->GetCellNode()->GetNodeIndent();
        const int k = NodeShown;
        Click(TPoint(G->CellRect(k, DRow).Left + 8 + Indent, CellCentre(k, DRow).Y), false);
        // The release marks the columns of the selection (the focus cell's).
        if (M.CellMode)
            M.SelCols.insert(M.ShownCols()[1]);
        // A glyph in a normal column is a click on its row, which selects
        // the row too.
        if (M.Disjunct && NodeShown >= 1) {
            M.Rows[std::size_t(i)].Selected = true;
            M.Rows[std::size_t(i)].SelUnknown = false;
        }
        return std::string("glyph click on shown row ") + std::to_string(DRow);
    }
    // Expanding ends an edit left open where rows come into view (the node
    // may hold none the program did not hide).
    if (!Close)
        EndIfLinesMoved();
    if (Close)
        G->ContractNode(Stored(i));
    else
        G->ExpandNode(Stored(i));
    return std::string(Close ? "ContractNode(" : "ExpandNode(") + std::to_string(Stored(i)) + ")";
}

// ---- clipboard and files ----

// What the grid writes for a cell: a plain check box without text by its
// state.
String SavedText(const TModelCell& Cell)
{
    if (Cell.Text.empty() && Cell.Box == 'p')
        return Cell.On ? u"Y" : u"N";
    return Cell.Text;
}

std::string TPlay::CopyPaste(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (M.FmtClip && !M.Disjunct)
        return CopyPasteCells(S);
    if (Rows.empty() || Cols.size() < 2)
        return {};
    // Under disjunct row selection a copy takes the selected rows over the
    // normal columns (with the grid's own format the cells whole, pasted
    // over cells the model can tell); otherwise the selected range, set
    // here.
    std::vector<std::vector<TModelCell>> Cells;
    std::string What;
    // The paste point: a covered cell hands the focus, where a paste
    // starts, on to its area's first cell in view.
    const TShownArea PasteAt = AreaInView(Rows[std::size_t(S.A % int(Rows.size()))], 1 + S.B % int(Cols.size() - 1));
    const int d = PasteAt.Top - kFixedRows;
    const int k = PasteAt.First;
    if (d < 0 || k < 1)
        return {};
    std::vector<TStreamArea> Areas;
    // Which cells the grid's own format carries looks for: where it carries
    // none, the paste leaves the target's looks and check box.
    std::vector<std::vector<char>> Looks;
    if (M.CellMode) {
        // The selected columns, every line the grid saves: the header, the
        // rows in view and the last-row footer's row (a sum there as the
        // grid calculated it last), as a cut copies them. Without a column
        // selected the program selects one first.
        if (std::none_of(Cols.begin() + 1, Cols.end(), [this](int c) { return M.SelCols.contains(c); })) {
            const int Pick = 1 + S.C % int(Cols.size() - 1);
            G->SetColSelect(Pick, true);
            M.SelCols.insert(Cols[std::size_t(Pick)]);
            What = "SetColSelect(" + std::to_string(Pick) + ", true), ";
        }
        std::vector<int> Fields;
        for (std::size_t f = 1; f < Cols.size(); ++f)
            if (M.SelCols.contains(Cols[f]))
                Fields.push_back(Cols[f]);
        Cells.emplace_back();
        for (int c : Fields)
            Cells.back().push_back(TModelCell { M.Header[std::size_t(c)] });
        for (int i : InSight(Rows)) {
            Cells.emplace_back();
            for (int c : Fields)
                Cells.back().push_back(Shows(i, c));
        }
        if (M.Footer == 0) {
            Cells.emplace_back();
            for (int c : Fields) {
                const TModelCell& Own = M.FooterRow.Cells[std::size_t(c)];
                Cells.back().push_back(TModelCell { M.FooterSums.contains(M.ColId[std::size_t(c)])
                        ? G->GetCellsEx(c, Stored(int(M.Rows.size())))
                        : Own.Text });
                Cells.back().back().Box = Own.Box;
                Cells.back().back().On = Own.On;
            }
        }
        What += "copy " + std::to_string(Fields.size()) + " selected columns";
    } else if (M.Disjunct) {
        std::vector<int> Lines;
        for (int i : InSight(Rows))
            if (M.Rows[std::size_t(i)].Selected)
                Lines.push_back(i);
        Cells = StreamCells(Lines, std::vector<int>(Cols.begin() + 1, Cols.end()), Areas, &Looks, true);
        if (!M.FmtClip) {
            Areas.clear();
            for (std::size_t l = 0; l < Lines.size(); ++l)
                for (std::size_t k = 1; k < Cols.size(); ++k)
                    Cells[l][k - 1] = Shows(Lines[l], Cols[k]);
        }
        What = "copy " + std::to_string(Cells.size()) + " selected rows" + (M.FmtClip ? " with the cell format" : "");
    } else {
        const int Top = S.C % int(Rows.size()), Bottom = std::min(int(Rows.size()) - 1, Top + S.C / 64);
        const int Left = 1 + S.C / 8 % int(Cols.size() - 1), Right = std::min(int(Cols.size()) - 1, Left + S.C / 16 % 3);
        // The selection's focus corner, before the copy reads the cells.
        FocusMoveTo(Right, kFixedRows + Bottom);
        // The copy takes the selection grown over the merged areas at its
        // corners.
        const TGridRect Sel = ExpandedToAreas(TGridRect { Left, kFixedRows + Top, Right, kFixedRows + Bottom });
        for (int r = Sel.Top; r <= Sel.Bottom; ++r) {
            if (M.Suppressed(RowAt(r)))
                continue;
            Cells.emplace_back();
            for (int c = Sel.Left; c <= Sel.Right; ++c)
                Cells.back().push_back(Shows(Rows[std::size_t(r - kFixedRows)], Cols[std::size_t(c)]));
        }
        G->SetSelection(TGridRect { Left, kFixedRows + Top, Right, kFixedRows + Bottom });
        What = "copy shown cells " + std::to_string(Left) + "," + std::to_string(kFixedRows + Top) + " to "
            + std::to_string(Right) + "," + std::to_string(kFixedRows + Bottom);
    }
    std::vector<std::vector<String>> Copied;
    for (const auto& Line : Cells) {
        Copied.emplace_back();
        for (const TModelCell& Cell : Line)
            Copied.back().push_back(SavedText(Cell));
    }
    G->CopySelectionToClipboard();
    // A range of one row goes without a line break at its end. The
    // clipboard's text holds what the cells show.
    {
        std::vector<std::vector<TModelCell>> Showing = Cells;
        if (M.Disjunct) {
            int l = 0;
            for (int i : InSight(Rows))
                if (M.Rows[std::size_t(i)].Selected) {
                    for (std::size_t f = 1; f < Cols.size(); ++f)
                        Showing[std::size_t(l)][f - 1] = Shows(i, Cols[f]);
                    ++l;
                }
        }
        CheckClipboard(What, Showing, M.Disjunct || Cells.size() > 1, M.FmtClip ? &Cells : nullptr);
    }
    // The paste ends an edit the copy left open.
    EndOpenEditHere();
    G->FocusCell(k, kFixedRows + d);
    G->PasteSelectionFromClipboard();
    Pump();
    PasteFocus(k, kFixedRows + d);
    // A range of one row is copied without a line break: an empty last
    // field is then no field.
    if (!M.Disjunct && Copied.size() == 1 && Copied.back().back().empty())
        Copied.back().pop_back();
    // The text pasted is registered for undo as one sequence; the cells
    // loaded from the grid's own format are not.
    // Each line goes to the next row in the user's sight: a row without
    // height takes none, as a hidden one.
    std::vector<int> Landed;
    for (const int r : PasteLines(kFixedRows + d, int(Copied.size())))
        if (r - kFixedRows < int(Rows.size()))
            Landed.push_back(r - kFixedRows);
    int LastLine = -1;
    TUndoStep Pasted { {}, true };
    // The rows a text paste wrote a cell of (one of read-only cells alone
    // is not marked modified).
    std::set<int> Wrote;
    for (std::size_t l = 0; l < Copied.size() && l < Landed.size(); ++l) {
        if (Copied[l].empty())
            break;
        for (std::size_t f = 0; f < Copied[l].size() && k + int(f) < int(Cols.size()) && !M.FmtClip; ++f) {
            // A covered cell's text goes to its area's base.
            const int i = Rows[std::size_t(Landed[l])], c = Cols[std::size_t(k) + f];
            const auto [b, bc] = M.BaseOf(i, c);
            TModelCell& Cell = M.Rows[std::size_t(b)].Cells[std::size_t(bc)];
            // A read-only cell takes nothing.
            if (M.ReadOnlyAt(i, c))
                continue;
            Wrote.insert(i);
            // The entry holds the text the cell took, as the paste read it.
            Pasted.Changes.push_back(PasteChange(i, c, Kept(Copied[l][f])));
            // A plain box takes the state: the one the area shows.
            if (TModelCell& Box = M.BoxShown(i, c); Box.Box == 'p')
                Box.On = Copied[l][f] == u"Y";
            else
                Cell.Text = Kept(Copied[l][f]);
        }
        LastLine = int(l);
    }
    if (M.FmtClip)
        PlaceStreamCells(kFixedRows + d, k, Cells, Areas, &Looks);
    for (int l = 0; l <= LastLine; ++l) {
        const int i = Rows[std::size_t(Landed[std::size_t(l)])];
        if (M.FmtClip || Wrote.contains(i))
            M.Rows[std::size_t(i)].Modified = true;
        // The grid's own format loads its cells in.
        if (M.FmtClip)
            LoadedRows({ i });
    }
    // An empty clipboard (one empty cell copied) pastes nothing and
    // registers nothing.
    if (!Cells.empty() && !M.FmtClip && !Pasted.Changes.empty())
        Register(std::move(Pasted));
    return What + ", paste at shown cell " + std::to_string(k) + "," + std::to_string(kFixedRows + d);
}

// The grid's own format carries each cell whole: a range copied lands,
// texts and looks, on the cells shown from the point pasted at, as far as
// the rows and columns in view reach (the rest of the copy is cut off, and
// so is an area the copy holds that would reach past them). In cell mode
// the copy is the selected columns with every line the grid saves: the
// header, the rows in view and the last-row footer's row.
std::string TPlay::CopyPasteCells(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    // The paste starts at the focus cell, which a covered cell hands on to
    // its area's first cell in view. The focus never stands in the fixed
    // column: an area reaching into it gives no paste point.
    const TShownArea PasteAt = AreaInView(Rows[std::size_t(S.A % int(Rows.size()))], 1 + S.B % int(Cols.size() - 1));
    const int d = PasteAt.Top - kFixedRows, k = PasteAt.First;
    if (d < 0 || k < 1)
        return {};
    std::vector<TStreamArea> Areas;
    // Where the copy carries no looks for a cell, the paste leaves the
    // target's looks and check box under its text.
    std::vector<std::vector<char>> Looks;
    std::vector<std::vector<TModelCell>> Copied, Showing;
    std::string What;
    if (M.CellMode) {
        // Without a column selected the program selects one first.
        if (std::none_of(Cols.begin() + 1, Cols.end(), [this](int c) { return M.SelCols.contains(c); })) {
            const int Pick = 1 + S.C % int(Cols.size() - 1);
            G->SetColSelect(Pick, true);
            M.SelCols.insert(Cols[std::size_t(Pick)]);
            What = "SetColSelect(" + std::to_string(Pick) + ", true), ";
        }
        std::vector<int> Fields;
        for (std::size_t f = 1; f < Cols.size(); ++f)
            if (M.SelCols.contains(Cols[f]))
                Fields.push_back(Cols[f]);
        const std::vector<int> Seen = InSight(Rows);
        Copied = StreamCells(Seen, Fields, Areas, &Looks, true);
        for (TStreamArea& A : Areas)
            ++A.Line;
        for (int i : Seen) {
            Showing.emplace_back();
            for (int c : Fields)
                Showing.back().push_back(Shows(i, c));
        }
        // The header's cells: their texts, with no looks of their own.
        std::vector<TModelCell> Header;
        for (int c : Fields)
            Header.push_back(TModelCell { M.Header[std::size_t(c)] });
        Copied.insert(Copied.begin(), Header);
        Showing.insert(Showing.begin(), Header);
        Looks.insert(Looks.begin(), std::vector<char>(Fields.size(), 0));
        if (M.Footer == 0) {
            // The footer's cells: a sum as the grid calculated it last, and
            // the footer cell's box and looks.
            std::vector<TModelCell> Footer;
            std::vector<char> FooterLooks;
            for (int c : Fields) {
                TModelCell Cell = M.FooterRow.Cells[std::size_t(c)];
                if (M.FooterSums.contains(M.ColId[std::size_t(c)]))
                    Cell.Text = G->GetCellsEx(c, Stored(int(M.Rows.size())));
                Cell.Object = Cell.Control = 0;
                FooterLooks.push_back(Cell.Box || Cell.HasLooks());
                Footer.push_back(Cell);
            }
            Copied.push_back(Footer);
            Showing.push_back(Footer);
            Looks.push_back(FooterLooks);
        }
        What += "copy " + std::to_string(Fields.size()) + " selected columns with the cell format";
    } else {
        const int Top = S.C % int(Rows.size()), Bottom = std::min(int(Rows.size()) - 1, Top + S.C / 64);
        const int Left = 1 + S.C / 8 % int(Cols.size() - 1), Right = std::min(int(Cols.size()) - 1, Left + S.C / 16 % 3);
        const TGridRect Chosen { Left, kFixedRows + Top, Right, kFixedRows + Bottom };
        FocusMoveTo(Right, kFixedRows + Bottom);
        // The copy takes the selection grown over the merged areas at its
        // corners.
        const TGridRect From = ExpandedToAreas(Chosen);
        std::vector<int> Lines, Fields;
        for (int i : InSight(std::vector<int>(Rows.begin() + (From.Top - kFixedRows), Rows.begin() + (From.Bottom - kFixedRows + 1))))
            Lines.push_back(i);
        for (int c = From.Left; c <= From.Right; ++c)
            Fields.push_back(Cols[std::size_t(c)]);
        Copied = StreamCells(Lines, Fields, Areas, &Looks, true);
        for (int i : Lines) {
            Showing.emplace_back();
            for (int c : Fields)
                Showing.back().push_back(Shows(i, c));
        }
        G->SetSelection(Chosen);
        What = "copy " + RectName(From) + " with the cell format";
    }
    G->CopySelectionToClipboard();
    CheckClipboard(What, Showing, Copied.size() > 1, &Copied);
    EndOpenEditHere();
    G->FocusCell(k, kFixedRows + d);
    G->PasteSelectionFromClipboard();
    Pump();
    PasteFocus(k, kFixedRows + d);
    // The grid's own format loads its cells in, on the rows in view the
    // copy reaches, a row without height passed over.
    for (const int r : PasteLines(kFixedRows + d, int(Copied.size())))
        if (r - kFixedRows < int(Rows.size())) {
            M.Rows[std::size_t(Rows[std::size_t(r - kFixedRows)])].Modified = true;
            LoadedRows({ Rows[std::size_t(r - kFixedRows)] });
        }
    PlaceStreamCells(kFixedRows + d, k, Copied, Areas, &Looks);
    return What + ", paste at shown cell " + std::to_string(k) + "," + std::to_string(kFixedRows + d);
}

// A range of cells dragged with the mouse to another place of the same
// grid and dropped on a cell there: the drop pastes the dragged text, or
// with the grid's own format the cells whole, from that cell on as a paste
// does; a move then empties the cells the drag started from (text, looks
// and check boxes) where the drop did not land, a copy leaves them. Played
// where one range selection is dragged.
std::string TPlay::DropCells(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (M.Disjunct || M.CellMode || Rows.empty() || Cols.size() < 2)
        return {};
    const int Top = S.C % int(Rows.size()), Bottom = std::min(int(Rows.size()) - 1, Top + S.C / 64);
    const int Left = 1 + S.C / 8 % int(Cols.size() - 1), Right = std::min(int(Cols.size()) - 1, Left + S.C / 16 % 3);
    const TGridRect From { Left, kFixedRows + Top, Right, kFixedRows + Bottom };
    // The drop point: where the whole range fits. A drop on a covered cell
    // lands on its area's first cell in view, where the pointer is.
    const TShownArea DropAt = AreaInView(Rows[std::size_t(S.A % (int(Rows.size()) - (Bottom - Top)))],
        1 + (S.B & 0x7f) % (int(Cols.size()) - 1 - (Right - Left)));
    const int d = DropAt.Top - kFixedRows;
    const int k = DropAt.First;
    const TGridRect To { k, kFixedRows + d, k + Right - Left, kFixedRows + d + Bottom - Top };
    if (d < 0 || k < 1 || To.Right >= int(Cols.size()) || To.Bottom >= kFixedRows + int(Rows.size())
        || (To.Left == From.Left && To.Top == From.Top) || !Reachable(From) || !Reachable(To))
        return {};
    const bool Move = S.B & 0x80;
    // What goes: the cells as they show, or with the grid's own format the
    // cells whole, with the merged areas the range holds.
    std::vector<int> Lines, Fields;
    for (int r = From.Top; r <= From.Bottom; ++r)
        Lines.push_back(Rows[std::size_t(r - kFixedRows)]);
    for (int c = From.Left; c <= From.Right; ++c)
        Fields.push_back(Cols[std::size_t(c)]);
    std::vector<TStreamArea> Areas;
    std::vector<std::vector<char>> Looks;
    std::vector<std::vector<TModelCell>> Copied = StreamCells(Lines, Fields, Areas, &Looks);
    if (!M.FmtClip) {
        Areas.clear();
        for (std::size_t l = 0; l < Lines.size(); ++l)
            for (std::size_t f = 0; f < Fields.size(); ++f)
                Copied[l][f] = Shows(Lines[l], Fields[f]);
    }
    const bool Overlap = To.Left <= From.Right && From.Left <= To.Right && To.Top <= From.Bottom && From.Top <= To.Bottom;
    TDragDropSettings& D = *G->GetDragDropSettings();
    D.SetOleDropTarget(true);
    D.SetOleDropSource(true);
    D.SetOleCopyAlways(!Move);
    GridFocus();
    G->SetSelection(From);
    auto At = [this](int c, int r) {
        const TRect R = G->CellRect(c, r);
        return G->ClientToScreen(TPoint(R.Left + 4, R.Top + 4));
    };
    // The drag loop takes the moves and the release queued for it, as it
    // does once the grid's mouse handling starts a drag of the selection.
    // The button goes down on the bare form below the grid: a press on
    // the focus cell would open its editor, which a drag never leaves
    // behind.
    if (auto* Clock = dynamic_cast<TManualClock*>(&GetClock()))
        Headless::PassTime(*Clock, 2000);
    const TPoint Start = At(From.Left, From.Top), Target = At(To.Left, To.Top);
    Headless::MouseDown(Form->ClientToScreen(TPoint(Other->GetLeft() + Other->GetWidth() + 40, Other->GetTop() + 8)));
    Pump();
    Headless::MouseMove(TPoint(Start.X + 12, Start.Y + 6));
    Headless::MouseMove(Target);
    Headless::MouseUp(Target);
    G->RunSelectionDrag(From.Left, From.Top, Start, false);
    Pump();
    ReleaseCapture();
    D.SetOleCopyAlways(false);
    D.SetOleDropSource(false);
    D.SetOleDropTarget(false);

    // The text is the cells' own, as a paste lays it out: a plain check box
    // gives none and takes the state the text names. The rows are joined by
    // line breaks with none after the last: an empty last field there is no
    // field.
    // The text, as a paste, is registered for undo as one sequence.
    TUndoStep Pasted { {}, true };
    for (int r = 0; r <= To.Bottom - To.Top; ++r) {
        int Width = To.Right - To.Left + 1;
        if (!M.FmtClip && r == To.Bottom - To.Top && Copied[std::size_t(r)].back().Text.empty())
            --Width;
        // The text lands through a paste, which marks its rows modified;
        // the cells are loaded in place, which marks none.
        TModelRow& Row = RowAt(To.Top + r);
        if (M.FmtClip)
            ++Row.UndoEra;
        for (int c = 0; c < Width && !M.FmtClip; ++c) {
            // A read-only cell takes nothing (a row of such cells alone is
            // not marked).
            if (M.ReadOnlyAt(RowIndex(Row), Cols[std::size_t(To.Left + c)]))
                continue;
            Row.Modified = true;
            // A covered cell's text goes to its area's base.
            const TModelCell& Source = Copied[std::size_t(r)][std::size_t(c)];
            const auto [b, bc] = M.BaseOf(RowIndex(Row), Cols[std::size_t(To.Left + c)]);
            TModelCell& Cell = M.Rows[std::size_t(b)].Cells[std::size_t(bc)];
            Pasted.Changes.push_back(PasteChange(RowIndex(Row), Cols[std::size_t(To.Left + c)], Source.Text));
            // A plain box takes the state: the one the area shows.
            if (TModelCell& Box = M.BoxShown(RowIndex(Row), Cols[std::size_t(To.Left + c)]); Box.Box == 'p')
                Box.On = Source.Text == u"Y";
            else
                Cell.Text = Source.Text;
        }
    }
    // A paste that places no field registers nothing.
    // The grid's own format carries each cell whole, its looks too: a drop
    // leaves none of the target's (a cell without looks none at all); a
    // cell that brings a check box brings it, one that brings none leaves
    // the target's.
    if (M.FmtClip)
        PlaceStreamCells(To.Top, To.Left, Copied, Areas, &Looks, true);
    else if (!Pasted.Changes.empty())
        Register(std::move(Pasted));
    // Then a move empties the cells it came from that the drop did not land
    // on, as the grid clears blocks: the whole range, or the parts above,
    // below, left and right of where the drop landed.
    auto ClearBlock = [&](int L, int T, int R, int B) {
        // A read-only cell is copied, not taken out.
        std::set<std::pair<int, int>> Emptied;
        for (int r = T; r <= B; ++r)
            for (int c = L; c <= R; ++c)
                if (!M.ReadOnlyAt(Rows[std::size_t(r - kFixedRows)], Cols[std::size_t(c)]))
                    Emptied.insert({ Rows[std::size_t(r - kFixedRows)], Cols[std::size_t(c)] });
        if (!Emptied.empty())
            ClearCells(Emptied);
    };
    if (Move && !Overlap) {
        ClearBlock(From.Left, From.Top, From.Right, From.Bottom);
    } else if (Move) {
        const int Over = std::max(From.Top, To.Top), Under = std::min(From.Bottom, To.Bottom);
        ClearBlock(From.Left, From.Top, From.Right, Over - 1);
        ClearBlock(From.Left, Under + 1, From.Right, From.Bottom);
        ClearBlock(From.Left, Over, std::min(From.Right, To.Left - 1), Under);
        ClearBlock(std::max(From.Left, To.Right + 1), Over, From.Right, Under);
        // Text whose last line ends in an empty field writes nothing into
        // the last cell: one of the dragged cells there is emptied too.
        if (!M.FmtClip && Copied.back().back().Text.empty() && To.Right >= From.Left && To.Right <= From.Right
            && To.Bottom >= From.Top && To.Bottom <= From.Bottom)
            ClearBlock(To.Right, To.Bottom, To.Right, To.Bottom);
    }
    FocusFree = true;
    return std::string(Move ? "move " : "copy ") + RectName(From) + (M.FmtClip ? " with the cell format" : "")
        + " by a drag, dropped on shown cell " + std::to_string(To.Left) + "," + std::to_string(To.Top);
}

// The whole grid (hidden columns, and the rows out of view but a filter's,
// too) saved and loaded back into itself.
void TPlay::CSVBack(bool SaveHidden)
{
    const std::string Path = Folder + "/gridops.csv";
    G->SetSaveHiddenCells(SaveHidden);
    G->SaveToCSV(Utf8ToString(Path), true);
    G->LoadFromCSV(Utf8ToString(Path));
    G->SetSaveHiddenCells(M.SaveHidden);
    std::filesystem::remove(Path);
}

std::string TPlay::LoadCSV()
{
    // The file holds every row but a filter's (those of contracted nodes
    // and the rows the program hid too), and the load puts each record back
    // into its row, opening the rows out of view for the time as the save
    // does. A plain check box without text was written as its state, a
    // covered cell as its area's text; each cell takes what was written for
    // it. The save opens the rows out of view for the time (in a hiding
    // grid the nodes' too, whether any is contracted), which ends an edit
    // left open (found, not mended: a save reads): not played then.
    // Otherwise the save reads what the edit left in the cell, and the load
    // ends the edit before it writes the rows.
    if (OpenEdit && SaveOpensRows())
        return {};
    std::vector<int> Written;
    std::vector<std::vector<String>> Read;
    for (int i = 0; i < int(M.Rows.size()); ++i)
        if (const TModelRow& Row = M.Rows[std::size_t(i)]; Row.Pass < 0 && !Row.Filtered) {
            Written.push_back(i);
            Read.emplace_back();
            for (int c = 0; c < M.Cols(); ++c)
                Read.back().push_back(Kept(SavedRead(Row, c)));
        }
    // The header line as the file holds it.
    std::vector<String> Headers = M.Header;
    for (String& H : Headers)
        H = Kept(H);
    // Opening and closing the nodes leave the focus in the first column.
    if (M.AnyHiddenRow() || M.HasNodes()) {
        FocusFree = true;
        SelFree = true;
    }
    EndOpenEditHere();
    CSVBack(true);
    M.Header = Headers;
    M.SortCol = -2;
    for (std::size_t k = 0; k < Written.size(); ++k)
        for (int c = 0; c < M.Cols(); ++c)
            M.Rows[std::size_t(Written[k])].Cells[std::size_t(c)].Text = Read[k][std::size_t(c)];
    LoadedRows(Written);
    // The file's first line is the fixed row's: its entries end too.
    ++M.HeaderUndoEra;
    std::vector<int> All(std::size_t(M.Cols()));
    std::iota(All.begin(), All.end(), 0);
    FooterLineRead(All);
    return "SaveToCSV and LoadFromCSV with hidden cells";
}

// ---- keys ----

// Down from a row in view onto the next: the row reached is selected alone;
// with Shift the two rows are.
std::string TPlay::KeySelect(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (M.ShownCols().size() < 2 || Rows.size() < 2)
        return {};
    const int d = S.A % int(Rows.size() - 1);
    TModelRow& From = M.Rows[std::size_t(Rows[std::size_t(d)])];
    TModelRow& To = M.Rows[std::size_t(Rows[std::size_t(d) + 1])];
    // Navigation passes over rows without height and disabled rows, and
    // an arrow leaves a merged area past its last line: from a plain cell
    // to a plain cell here.
    if (M.Suppressed(From) || M.Suppressed(To) || From.Disabled || To.Disabled
        || M.AreaOf(Rows[std::size_t(d)], M.ShownCols()[1]) || M.AreaOf(Rows[std::size_t(d) + 1], M.ShownCols()[1]))
        return {};
    const bool Shift = S.B % 2;
    GridFocus();
    // The editing mode as the focus's last move left it: a program's
    // FocusCell does not change it.
    const bool EditingBefore = G->GetOptions().Contains(goEditing);
    G->FocusCell(1, kFixedRows + d);
    Headless::Key(VK_DOWN, Shift);
    Pump();
    // Disjunct rows: the row reached is selected, and with Shift the row
    // left too. Cell mode: the selected columns go, or with Shift the
    // columns in view but the range's (hidden ones keep their flags); the
    // selected cells stay, unless the grid is out of editing mode: then
    // Shift adds the range to them but the focus cell, which leaves them.
    // One range: the cell reached, or with Shift both cells.
    const int c = M.ShownCols()[1];
    if (M.Disjunct) {
        M.SelectOnly(&To);
        From.Selected = Shift;
    } else if (M.CellMode) {
        if (Shift) {
            for (const int k : M.ShownCols())
                M.SelCols.erase(k);
            M.SelCols.insert(c);
            // The mode follows the cell reached: a read-only cell suspends
            // it. A box has no editor: the mode there stays as the focus
            // found it, or comes on over a box the user may change.
            const bool ReadOnly = M.ReadOnlyAt(RowIndex(To), c);
            const bool Editing = To.Cells[std::size_t(c)].Box ? EditingBefore || !ReadOnly : !ReadOnly;
            if (!Editing) {
                M.SelCells.erase({ c, kFixedRows + d + 1 });
                M.SelCells.insert({ c, kFixedRows + d });
            }
        } else {
            M.SelCols.clear();
        }
    } else {
        WantSel = TGridRect { 1, kFixedRows + d + (Shift ? 0 : 1), 1, kFixedRows + d + 1 };
    }
    WantFocus = TPoint(1, kFixedRows + d + 1);
    return std::string(Shift ? "Shift+Down" : "Down") + " from shown row " + std::to_string(kFixedRows + d);
}

// Delete takes out the focus row (with a filter on, from the unfiltered
// grid, the filter running again after).
std::string TPlay::DeleteKey(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (Rows.size() < 2 || M.ShownCols().size() < 2)
        return {};
    // The key moves the focus from a covered cell to its area's first cell
    // in view first: that cell's row goes.
    const TShownArea At = AreaInView(Rows[std::size_t(S.A % int(Rows.size()))], 1);
    const int d = At.Top - kFixedRows;
    const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    if (M.Suppressed(Row) || Row.Disabled)
        return {};
    GridFocus();
    G->FocusCell(At.First, kFixedRows + d);
    Headless::Key(VK_DELETE);
    Pump();
    // A node row with rows in its span stays (its rows would be left
    // without their node); a row inside spans leaves them.
    if (Row.Span > 1) {
        WantFocus = TPoint(At.First, kFixedRows + d);
        return "Delete on shown row " + std::to_string(kFixedRows + d) + ", a node row: refused";
    }
    M.ShrinkSpans({ Rows[std::size_t(d)] });
    M.Rows.erase(M.Rows.begin() + Rows[std::size_t(d)]);
    M.UpdateClosed();
    M.SettleMerges();
    M.SortBaseValid = false;
    if (M.FilterMode == TModel::fmActive) {
        M.UndoActivePass();
        M.FilterPass(M.Active);
    }
    // The focus stays at its place, on the last row when it was there (a
    // covered cell there hands it on; a disabled row takes none).
    const int To = std::min(d, Shown() - 1);
    if (Shown() == 0 || M.Rows[std::size_t(M.ShownRows()[std::size_t(To)])].Disabled
        || M.AreaOf(M.ShownRows()[std::size_t(To)], M.ShownCols()[std::size_t(At.First)]))
        FocusFree = true;
    else
        WantFocus = TPoint(At.First, kFixedRows + To);
    return "Delete on shown row " + std::to_string(kFixedRows + d);
}

// ---- selections of cells ----

TGridRect TPlay::ChosenRect(const TStep& S)
{
    const int Rows = Shown(), Cols = int(M.ShownCols().size());
    const int Top = S.C % Rows, Left = 1 + S.C / 8 % (Cols - 1);
    int Bottom = Top, Right = Left;
    if (!M.Disjunct && !M.CellMode) {
        Bottom = std::min(Rows - 1, Top + S.C / 64);
        Right = std::min(Cols - 1, Left + S.C / 16 % 3);
    }
    // The focus goes to the range's last cell (one cell is the focus cell):
    // a covered cell hands it on to its area's first cell in view, which is
    // then all that is selected.
    const TShownArea A = AreaInView(M.ShownRows()[std::size_t(Bottom)], Right);
    if ((Top == Bottom && Left == Right) || A.First != Right || A.Top != kFixedRows + Bottom)
        return TGridRect { A.First, A.Top, A.First, A.Top };
    return TGridRect { Left, kFixedRows + Top, Right, kFixedRows + Bottom };
}

bool TPlay::Reachable(const TGridRect& R)
{
    for (int r = R.Top; r <= R.Bottom; ++r) {
        const TModelRow& Row = RowAt(r);
        if (Row.Span > 0 || Row.Disabled || M.Suppressed(Row))
            return false;
    }
    return true;
}

// A range by the program; a single cell as the focus cell.
void TPlay::Select(const TGridRect& R)
{
    GridFocus();
    if (R.Left == R.Right && R.Top == R.Bottom) {
        G->FocusCell(R.Left, R.Top);
        WantFocus = TPoint(R.Left, R.Top);
    } else {
        G->SetSelection(R);
        WantFocus = TPoint(R.Right, R.Bottom);
    }
    WantSel = R;
}

bool TPlay::AnySuppressed() const
{
    return std::any_of(M.Rows.begin(), M.Rows.end(), [this](const TModelRow& R) { return M.Shown(R) && M.Suppressed(R); });
}

// A cut empties the cells the user selected and no other: a range, the
// selected columns (in every row in view, their headers too) or the
// selected rows (in the columns in view, the ones the copy took).
std::string TPlay::Cut(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2 )
        return {};
    std::string What;
    // What the cut puts on the clipboard, line by line, and the boxes the
    // grid's own format carries for it.
    std::vector<std::vector<TModelCell>> Copied, Carried;
    bool Break = true;
    if (M.CellMode) {
        // A cut of the node column empties its cells; the node rows keep
        // their nodes.
        const bool Any = std::any_of(Cols.begin() + 1, Cols.end(), [this](int c) { return M.SelCols.contains(c); });
        if (!Any) {
            const int k = 1 + S.B % int(Cols.size() - 1);
            G->SetColSelect(k, true);
            M.SelCols.insert(Cols[std::size_t(k)]);
            What = "SetColSelect(" + std::to_string(k) + ", true), ";
        }
        // The selected columns, headers first.
        Copied.emplace_back();
        for (std::size_t k = 1; k < Cols.size(); ++k)
            if (M.SelCols.contains(Cols[k]))
                Copied.back().push_back(TModelCell { M.Header[std::size_t(Cols[k])] });
        // A row without height is out of the user's sight: neither copied
        // nor emptied, as a hidden row.
        const std::vector<int> Seen = InSight(Rows);
        for (int i : Seen) {
            Copied.emplace_back();
            for (std::size_t k = 1; k < Cols.size(); ++k)
                if (M.SelCols.contains(Cols[k]))
                    Copied.back().push_back(Shows(i, Cols[k]));
        }
        // The footer's row is a fixed row of the columns, as the header is
        // (a sum there is what the grid calculated last); its cells go with
        // their looks and boxes, as every cell does.
        if (M.Footer == 0) {
            std::vector<int> Selected;
            for (std::size_t k = 1; k < Cols.size(); ++k)
                if (M.SelCols.contains(Cols[k]))
                    Selected.push_back(Cols[k]);
            const std::vector<String> Line = FooterLine(Selected);
            Copied.emplace_back();
            for (std::size_t k = 0; k < Selected.size(); ++k) {
                TModelCell Cell = M.FooterRow.Cells[std::size_t(Selected[k])];
                Cell.Text = Line[k];
                Copied.back().push_back(Cell);
            }
        }
        std::vector<int> Fields;
        for (std::size_t k = 1; k < Cols.size(); ++k)
            if (M.SelCols.contains(Cols[k]))
                Fields.push_back(Cols[k]);
        Carried = CarriedBoxes(Copied, 1, Seen, Fields, true);
        Break = Copied.size() > 1;
        // Each column cleared on its own.
        for (std::size_t k = 1; k < Cols.size(); ++k) {
            const std::size_t c = std::size_t(Cols[k]);
            if (!M.SelCols.contains(int(c)))
                continue;
            M.Header[c].clear();
            std::set<std::pair<int, int>> Column;
            for (int i : Seen)
                if (!M.ReadOnlyAt(i, int(c)))
                    Column.insert({ i, int(c) });
            ClearCells(Column);
            if (M.Footer == 0)
                M.FooterRow.Cells[c] = TModelCell();
        }
    } else if (M.Disjunct) {
        // Every selected row in the user's sight, node rows (which keep
        // their nodes) too; a suppressed row stays, as a hidden one; with
        // none selected the cut empties nothing.
        std::vector<int> Selected;
        for (int i : InSight(Rows))
            if (M.Rows[std::size_t(i)].Selected)
                Selected.push_back(i);
        for (int i : Selected) {
            Copied.emplace_back();
            for (std::size_t k = 1; k < Cols.size(); ++k)
                Copied.back().push_back(Shows(i, Cols[k]));
        }
        Carried = CarriedBoxes(Copied, 0, Selected, std::vector<int>(Cols.begin() + 1, Cols.end()), true);
        // Each row cleared on its own.
        for (int i : Selected) {
            std::set<std::pair<int, int>> Line;
            for (std::size_t k = 1; k < Cols.size(); ++k)
                if (!M.ReadOnlyAt(i, Cols[k]))
                    Line.insert({ i, Cols[k] });
            ClearCells(Line);
            M.Rows[std::size_t(i)].Modified = true;
        }
        What = std::to_string(Selected.size()) + " selected rows, ";
    } else {
        const TGridRect Chosen = ChosenRect(S);
        // The cut takes the selection grown over the merged areas at its
        // corners.
        const TGridRect R = ExpandedToAreas(Chosen);
        Select(Chosen);
        if (R != Chosen) {
            WantSel = R;
            WantFocus = TPoint(R.Right, R.Bottom);
        }
        // The texts go, each registered for undo; with the grid's own format
        // on the clipboard the looks and check boxes go with them.
        // A row without height in the range is out of the user's sight:
        // neither copied nor emptied, as a hidden row.
        TUndoStep Emptied { {}, true };
        std::vector<int> Lines;
        for (int r = R.Top; r <= R.Bottom; ++r) {
            if (M.Suppressed(RowAt(r)))
                continue;
            Lines.push_back(RowIndex(RowAt(r)));
            Copied.emplace_back();
            for (int k = R.Left; k <= R.Right; ++k)
                Copied.back().push_back(Shows(Lines.back(), Cols[std::size_t(k)]));
        }
        Break = Lines.size() > 1;
        Carried = CarriedBoxes(Copied, 0, Lines, std::vector<int>(Cols.begin() + R.Left, Cols.begin() + R.Right + 1), true);
        // A covered cell empties its area's base.
        std::set<std::pair<int, int>> Block;
        for (int r = R.Top; r <= R.Bottom; ++r) {
            TModelRow& Row = RowAt(r);
            if (M.Suppressed(Row))
                continue;
            Row.Modified = true;
            for (int k = R.Left; k <= R.Right; ++k) {
                // A read-only cell keeps its text, looks and box.
                if (M.ReadOnlyAt(RowIndex(Row), Cols[std::size_t(k)]))
                    continue;
                const auto [b, bc] = M.BaseOf(RowIndex(Row), Cols[std::size_t(k)]);
                TModelCell& Cell = M.Rows[std::size_t(b)].Cells[std::size_t(bc)];
                Emptied.Changes.push_back(Change(M.Rows[std::size_t(b)], bc, Cell.Text, String()));
                Emptied.Changes.back().Kind = ukText;
                Cell.Text.clear();
                Block.insert({ RowIndex(Row), Cols[std::size_t(k)] });
            }
        }
        if (M.FmtClip) {
            // The check boxes go with the cells, each its own cell's, in the
            // same undo step: undo gives each box back with its state (a
            // data box's is its text, given back by the text's own entry).
            std::vector<std::pair<int, int>> Boxed; // index in Rows, stored column
            for (int r = R.Top; r <= R.Bottom; ++r)
                for (int k = R.Left; k <= R.Right; ++k)
                    if (M.Rows[std::size_t(RowIndex(RowAt(r)))].Cells[std::size_t(Cols[std::size_t(k)])].Box
                        && !M.ReadOnlyAt(RowIndex(RowAt(r)), Cols[std::size_t(k)]) && !M.Suppressed(RowAt(r)))
                        Boxed.push_back({ RowIndex(RowAt(r)), Cols[std::size_t(k)] });
            std::vector<TModelCell> Was;
            for (const auto& [i, c] : Boxed)
                Was.push_back(M.Rows[std::size_t(i)].Cells[std::size_t(c)]);
            ClearCells(Block);
            for (std::size_t n = 0; n < Boxed.size(); ++n) {
                const auto [i, c] = Boxed[n];
                if (M.Rows[std::size_t(i)].Cells[std::size_t(c)].Box == Was[n].Box)
                    continue;
                const bool On = Was[n].Box == 'p' ? Was[n].On : Was[n].Text == u"Y";
                Emptied.Changes.push_back(Change(M.Rows[std::size_t(i)], c, On ? u"Y" : u"N", String(), Was[n].Box));
                Emptied.Changes.back().Kind = ukBoxObject;
            }
        }
        Register(std::move(Emptied));
        What = RectName(R) + ", ";
    }
    GridFocus();
    Headless::Key('X', false, true);
    Pump();
    What += std::string("Ctrl+X") + (M.FmtClip ? " with the cell format" : "");
    CheckClipboard(What, Copied, Break, &Carried);
    return What;
}

// Delete with AllowDeleteCells empties the selected cells, looks and
// check boxes too.
std::string TPlay::DeleteCells(const TStep& S)
{
    if (Shown() == 0 || M.ShownCols().size() < 2)
        return {};
    const TGridRect R = ChosenRect(S);
    Select(R);
    const std::vector<int> Cols = M.ShownCols();
    // A read-only cell keeps its text, looks and box; a row without height
    // is out of the user's sight and keeps its cells, as a hidden row.
    std::set<std::pair<int, int>> Block;
    for (int r = R.Top; r <= R.Bottom; ++r)
        for (int k = R.Left; k <= R.Right; ++k)
            if (!M.ReadOnlyAt(RowIndex(RowAt(r)), Cols[std::size_t(k)]) && !M.Suppressed(RowAt(r)))
                Block.insert({ RowIndex(RowAt(r)), Cols[std::size_t(k)] });
    ClearCells(Block);
    G->GetNavigation()->SetAllowDeleteCells(true);
    G->GetNavigation()->SetAllowDeleteRow(false);
    Headless::Key(VK_DELETE);
    Pump();
    G->GetNavigation()->SetAllowDeleteCells(false);
    G->GetNavigation()->SetAllowDeleteRow(true);
    return RectName(R) + ", Delete";
}

const char16_t* const kValues[] = { u"1", u"2", u"10", u"25", u"ab", u"c" };

// The text lands from the selection's top-left cell, raw, in the cells
// shown there, each line on the next row in the user's sight (a row
// without height takes none). A text reaching past the last column in
// view grows the grid by a column at the end of the store; one reaching
// past the last row in view by rows below it (above the footer's row or a
// preview footer's spare row), which the program then gives their ids.
std::string TPlay::SetSelText(const TStep& S)
{
    if (Shown() == 0 || M.ShownCols().size() < 2)
        return {};
    const TGridRect R = ChosenRect(S);
    const int Lines = 1 + S.B % 2, Fields = 1 + S.B / 2 % 2;
    const std::vector<int> At = PasteLines(R.Top, Lines);
    const TGridRect Area { R.Left, R.Top, R.Left + Fields - 1, At.back() };
    const bool AddCol = Area.Right >= int(M.ShownCols().size());
    const int AddRows = std::max(0, Area.Bottom - (kFixedRows + Shown()) + 1);
    const bool AddRow = AddRows > 0;
    // The test's grid holds at most kMaxRows rows and kMaxCols columns, so
    // that every line, with group and sub-group headers, fits in view,
    // where clicks and paints reach it: a text that would grow the grid past
    // them is drawn again, as a count raised past them is.
    if ((AddCol && M.Cols() >= kMaxCols) || (AddRow && int(M.Rows.size()) + AddRows > kMaxRows))
        return {};
    Select(R);
    if (AddCol) {
        M.ColHidden.push_back(false);
        M.ColId.push_back(NextColId++);
        M.ColWidth.push_back(0);
        M.Header.push_back(String());
        for (TModelRow* Row : WithFooter())
            Row->Cells.push_back(TModelCell());
        M.SortCol = -2;
    }
    std::vector<String> Ids;
    for (int n = 0; n < AddRows; ++n) {
        TModelRow Row = NewRow();
        Ids.push_back(Row.Cells[0].Text);
        M.Rows.push_back(std::move(Row));
        M.UpdateClosed();
        M.SortBaseValid = false;
    }
    const std::vector<int> Cols = M.ShownCols();
    String Text;
    for (int l = 0; l < Lines; ++l) {
        if (l > 0)
            Text += u"\r\n";
        for (int f = 0; f < Fields; ++f) {
            const String Value = kValues[(S.A + 3 * l + f) % 6];
            Text += (f > 0 ? u"\t" : u"") + Value;
            RowAt(At[std::size_t(l)]).Cells[std::size_t(Cols[std::size_t(R.Left + f)])].Text = Value;
        }
    }
    G->SetSelectionAsText(Text);
    for (int n = 0; n < AddRows; ++n)
        G->SetCellEx(0, Area.Bottom - AddRows + 1 + n, Ids[std::size_t(n)]);
    // Fields apart by a space, lines by a slash.
    std::string Logged = U8(Text);
    std::replace(Logged.begin(), Logged.end(), '\t', ' ');
    std::replace(Logged.begin(), Logged.end(), '\r', '/');
    Logged.erase(std::remove(Logged.begin(), Logged.end(), '\n'), Logged.end());
    return RectName(R) + ", SetSelectionAsText(" + Logged + ")";
}

// A cell's number as the aggregates read it: the text from the first
// character that may begin a number (a digit, a separator or an exponent
// mark; the last character is always taken), a '-' among those passed over
// or brackets around the whole text making it negative, up to the first
// character that cannot go on one, the thousand separators dropped. Nothing
// read is 0 ("ab"); "12ab" is 12, "c3r4" is 3; what is read must then be a
// whole number in the C form ("1-2" is none: empty).
std::optional<double> NumberOf(const String& Text)
{
    if (Text.empty())
        return 0.0;
    const char16_t Thousand = FormatSettings.ThousandSeparator, Decimal = FormatSettings.DecimalSeparator;
    auto Digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    bool Negative = Text.front() == u'(' && Text.back() == u')';
    std::size_t At = 0;
    for (; Text.size() - At >= 2; ++At) {
        const char16_t c = Text[At];
        if (Digit(c) || c == Thousand || c == Decimal || c == u'e' || c == u'E')
            break;
        Negative = Negative || c == u'-';
    }
    std::string Read;
    for (; At < Text.size(); ++At) {
        const char16_t c = Text[At];
        if (c == Thousand)
            continue;
        if (c == Decimal || c == u'.')
            Read += '.';
        else if (Digit(c) || c == u'+' || c == u'-' || c == u'e' || c == u'E')
            Read += char(c);
        else
            break;
    }
    if (Negative)
        Read = "-" + Read;
    if (Read.empty() || Read == "-")
        return 0.0;
    // [sign] digits [. digits] [e [sign] digits], a digit in the mantissa.
    static const std::regex Number("[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?");
    if (!std::regex_match(Read, Number))
        return std::nullopt;
    return std::strtod(Read.c_str(), nullptr);
}

// The sums read the cells shown in the selection.
std::string TPlay::Calc(const TStep& S)
{
    if (Shown() == 0 || M.ShownCols().size() < 2)
        return {};
    const TGridRect R = ChosenRect(S);
    if (!Reachable(R))
        return {};
    Select(R);
    const std::vector<int> Cols = M.ShownCols();
    std::vector<double> Values;
    // A merged area counts once, at the first of its cells met.
    std::set<std::pair<int, int>> Counted;
    // A cell that reads as no number makes the selection's aggregate raise.
    bool NoNumber = false;
    for (int k = R.Left; k <= R.Right; ++k)
        for (int r = R.Top; r <= R.Bottom; ++r) {
            const int i = RowIndex(RowAt(r));
            if (!Counted.insert(M.BaseOf(i, Cols[std::size_t(k)])).second)
                continue;
            // A text with digits in it (as a fill numbers its cells) reads as
            // the number it starts with.
            const std::optional<double> Value = NumberOf(M.Reads(i, Cols[std::size_t(k)]));
            if (!Value)
                NoNumber = true;
            Values.push_back(Value.value_or(0));
        }
    double Want = 0, Got = 0;
    std::string Name;
    bool Raised = false;
    try {
        switch (S.A % 4) {
        case 0:
            Name = "SelectionSum";
            Want = std::accumulate(Values.begin(), Values.end(), 0.0);
            Got = G->SelectionSum();
            break;
        case 1:
            Name = "SelectionAvg";
            Want = std::accumulate(Values.begin(), Values.end(), 0.0) / double(Values.size());
            Got = G->SelectionAvg();
            break;
        case 2:
            Name = "SelectionMin";
            Want = *std::min_element(Values.begin(), Values.end());
            Got = G->SelectionMin();
            break;
        default:
            Name = "SelectionMax";
            Want = *std::max_element(Values.begin(), Values.end());
            Got = G->SelectionMax();
            break;
        }
    } catch (const Exception&) {
        Raised = true;
    }
    if (Raised != NoNumber)
        Errors += Name + " of " + RectName(R) + (Raised ? " raised" : " did not raise on a cell holding no number") + "\n";
    else if (!Raised && std::abs(Got - Want) > 1e-9)
        Errors += Name + " of " + RectName(R) + " is " + std::to_string(Got) + ", not " + std::to_string(Want) + "\n";
    // A question that changes nothing: the aggregate of the range's first
    // row over the stored columns from a shown column to the last.
    Name += RowCalc(S.A / 4 % 4, R.Top, 1 + S.B % int(Cols.size() - 1));
    return RectName(R) + ", " + Name;
}

// A row aggregate walks the stored columns, hidden ones too: a merged
// area counts once, at its first cell in view, the minimum and maximum as
// the sum (a first column covered by an area whose base stands before it
// reads none of the area's).
std::string TPlay::RowCalc(int How, int DRow, int K)
{
    const std::vector<int> Cols = M.ShownCols();
    const int i = RowIndex(RowAt(DRow));
    const int From = Cols[std::size_t(K)], To = Cols.back();
    std::vector<double> Values;
    for (int c = From; c <= To; ++c) {
        if (const TModel::TMerge* A = M.AreaOf(i, c)) {
            // An area counts at its first column in view, or at its base
            // column while none of its columns is in view (hidden cells count
            // here as any other), on its first row in view.
            TModel::TViewArea V;
            M.InView(*A, V);
            if (c != V.BaseCol || i != V.FirstRow)
                continue;
        }
        // A cell that reads as no number is passed over.
        if (const std::optional<double> Value = NumberOf(M.Reads(i, c)))
            Values.push_back(*Value);
    }
    const double Sum = std::accumulate(Values.begin(), Values.end(), 0.0);
    double Want = 0, Got = 0;
    std::string Name;
    switch (How) {
    case 0:
        Name = "RowSum";
        Want = Sum;
        Got = G->RowSum(DRow, From, To);
        break;
    case 1:
        Name = "RowAvg";
        Want = Sum / double(To - From + 1);
        Got = G->RowAvg(DRow, From, To);
        break;
    case 2:
        Name = "RowMin";
        Want = Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end());
        Got = G->RowMin(DRow, From, To);
        break;
    default:
        Name = "RowMax";
        Want = Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end());
        Got = G->RowMax(DRow, From, To);
        break;
    }
    const std::string What = Name + "(" + std::to_string(DRow) + ", " + std::to_string(From) + ", " + std::to_string(To) + ")";
    if (std::abs(Got - Want) > 1e-9)
        Errors += What + " is " + std::to_string(Got) + ", not " + std::to_string(Want) + "\n";
    return ", " + What;
}

// Find walks the shown cells (every stored column with
// fnIncludeHiddenColumns) of the rows in sight (a row without height is out
// of it), skips the ignored stored column along the rows (down the columns
// every column is tested) and, with fnAutoGoto, moves the focus to the
// match.
std::string TPlay::Find(const TStep& S)
{
    // A search that goes to its match elsewhere ends an edit left open as
    // the focus goes (after it read the cells).
    const std::string Done = FindFrom(S);
    if (FocusFree || WantFocus)
        FocusLeftEdit(TPoint(G->GetCol(), G->GetRow()));
    return Done;
}

std::string TPlay::FindFrom(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    // The focus starts on the first row a user reaches.
    int From = -1;
    for (int d = 0; d < int(Rows.size()) && From < 0; ++d)
        if (!M.Rows[std::size_t(Rows[std::size_t(d)])].Disabled && !M.Suppressed(M.Rows[std::size_t(Rows[std::size_t(d)])]))
            From = d;
    if (From < 0)
        return {};
    FocusMoveTo(1, kFixedRows + From);
    const bool Full = S.B & 1, LeftRight = S.B & 2, Hidden = S.B & 4, Goto = S.B & 8, Ignore = S.B & 16;
    const String Text = kWords[S.C % kWordCount];
    const int Ignored = Ignore ? 1 + S.A % (M.Cols() - 1) : -1;
    const int Last = Hidden ? M.Cols() - 1 : int(Cols.size()) - 1;
    auto Stored = [&](int c) { return Hidden ? c : Cols[std::size_t(c)]; };
    auto Match = [&](int c, int d) {
        if (M.Suppressed(M.Rows[std::size_t(Rows[std::size_t(d)])]))
            return false;
        const String T = UpperCase(M.Reads(Rows[std::size_t(d)], Stored(c)));
        return Full ? T == UpperCase(Text) : T.find(UpperCase(Text)) != String::npos;
    };
    TPoint Want(-1, -1);
    for (int a = 0; a < (LeftRight ? int(Rows.size()) : Last) && Want.X < 0; ++a)
        for (int b = 0; b < (LeftRight ? Last : int(Rows.size())); ++b) {
            const int c = LeftRight ? 1 + b : 1 + a, d = LeftRight ? a : b;
            if ((!LeftRight || Stored(c) != Ignored) && Match(c, d)) {
                Want = TPoint(c, kFixedRows + d);
                break;
            }
        }
    G->FocusCell(1, kFixedRows + From);
    TFindParams P;
    if (Full)
        P.Include(fnMatchFull);
    if (LeftRight)
        P.Include(fnDirectionLeftRight);
    if (Hidden)
        P.Include(fnIncludeHiddenColumns);
    if (Goto)
        P.Include(fnAutoGoto);
    G->GetIgnoreColumns()->Clear();
    if (Ignored >= 0)
        G->GetIgnoreColumns()->Add(Ignored);
    const TPoint Got = G->Find(TPoint(-1, -1), Text, P);
    G->GetIgnoreColumns()->Clear();
    std::string What = "Find(" + Quote(Text) + (Full ? ", full" : "") + (LeftRight ? ", by rows" : ", by columns")
        + (Hidden ? ", hidden columns too" : "") + (Goto ? ", go there" : "")
        + (Ignored >= 0 ? ", ignoring stored column " + std::to_string(Ignored) : "") + ")";
    if (Got.X != Want.X || Got.Y != Want.Y)
        Errors += What + " found " + std::to_string(Got.X) + "," + std::to_string(Got.Y) + ", not "
            + std::to_string(Want.X) + "," + std::to_string(Want.Y) + "\n";
    if (!Goto || Want.Y < 0) {
        WantFocus = TPoint(1, kFixedRows + From);
        // In cell mode one that finds nothing selects the focus cell alone.
        if (Goto && M.CellMode)
            SelectFocusCell();
        return What;
    }
    // A disabled row takes no focus (Navigation.SkipDisabledRows): going to
    // a match whose row that would take the focus is disabled leaves the
    // focus where the search started. A covered cell hands the focus on
    // before the row is asked, so an area over a disabled match row in the
    // focus column takes it to the area's first row in view, and only that
    // row's state counts.
    {
        const auto In = std::find(Cols.begin(), Cols.end(), Stored(Want.X));
        const int K = M.Disjunct ? 1 : In != Cols.end() ? int(In - Cols.begin()) : -1;
        const int i = Rows[std::size_t(Want.Y - kFixedRows)];
        const int Top = K < 0 ? Want.Y : (M.Disjunct ? RowFocusOf(i, K, kFixedRows + From) : AreaInView(i, K)).Top;
        if (RowAt(Top).Disabled) {
            // Under disjunct rows the match's row is selected, and so is the
            // row the focus stays on.
            if (M.Disjunct) {
                M.SelectOnly(&M.Rows[std::size_t(Rows[std::size_t(Want.Y - kFixedRows)])]);
                M.Rows[std::size_t(Rows[std::size_t(From)])].Selected = true;
            }
            WantFocus = TPoint(1, kFixedRows + From);
            // In cell mode the cell the focus stays on is selected alone,
            // as where the search goes.
            if (M.CellMode)
                SelectFocusCell();
            return What + ", a disabled row: the focus stays";
        }
    }
    if (M.Disjunct) {
        // The match's row is selected alone; the focus column stays, and a
        // covered cell there hands the focus on to its area's first cell in
        // view, whose row is selected too (not on the row the search starts
        // on: the focus stays).
        M.SelectOnly(&M.Rows[std::size_t(Rows[std::size_t(Want.Y - kFixedRows)])]);
        const TShownArea Area = RowFocusOf(Rows[std::size_t(Want.Y - kFixedRows)], 1, kFixedRows + From);
        RowAt(Area.Top).Selected = true;
        WantFocus = TPoint(Area.First, Area.Top);
        return What;
    }
    // The focus goes to the column the match is shown in (a hidden one is
    // shown by the column in view at its place).
    const auto At = std::find(Cols.begin(), Cols.end(), Stored(Want.X));
    if (At != Cols.end()) {
        // A covered cell hands the focus on to its area's first cell in view.
        const TShownArea Area = AreaInView(Rows[std::size_t(Want.Y - kFixedRows)], int(At - Cols.begin()));
        WantFocus = TPoint(Area.First, Area.Top);
    } else {
        FocusFree = true;
    }
    if (M.CellMode)
        SelectFocusCell();
    return What;
}

// Disjunct cells: a search that goes to its match selects the cell the
// focus lands on, and that cell alone.
void TPlay::SelectFocusCell()
{
    const TPoint At = WantFocus ? *WantFocus : TPoint(G->GetCol(), G->GetRow());
    const std::vector<int> Cols = M.ShownCols();
    M.SelCells.clear();
    if (At.X >= 0 && At.X < int(Cols.size()))
        M.SelCells.insert({ Cols[std::size_t(At.X)], At.Y });
}

// The rows (model indexes) a HideRowList takes out: one level above the
// passes in force (the active filter's, a narrow-down's, a program's,
// other such levels); a suppressing grid suppresses them as a filter's
// rows and keeps no level.
void TPlay::HideAsLevel(const std::vector<int>& Rows)
{
    for (int i : Rows) {
        if (M.Suppress)
            M.Rows[std::size_t(i)].Filtered = true;
        else
            M.Rows[std::size_t(i)].Pass = M.Passes;
    }
    if (!M.Suppress) {
        ++M.Passes;
        ++M.SelLevel;
        if (M.FilterMode == TModel::fmActive)
            ++M.AboveActive;
    } else if (M.FilterMode == TModel::fmNone && !Rows.empty()) {
        // Suppressed as a filter's rows: a filter's or narrow-down's way
        // back gives them their height back.
        M.FilterMode = TModel::fmNarrow;
    }
    M.SortBaseValid = false;
}

// HideRows takes a range of stored rows out of view; HideSelectedRows
// takes the selected rows out as one filter level, UnHideRowList brings
// them back.
std::string TPlay::HideRows(const TStep& S)
{
    switch (S.B % 3) {
    case 0: {
        const int n = 1 + S.C % 3;
        std::vector<int> Starts;
        for (int i = 0; i + n <= int(M.Rows.size()); ++i)
            if (std::all_of(M.Rows.begin() + i, M.Rows.begin() + i + n,
                    [this](const TModelRow& R) { return M.Shown(R) && R.Span == 0; }))
                Starts.push_back(i);
        if (Starts.empty() || Shown() - n < 1)
            return {};
        const int i = Starts[std::size_t(S.A) % Starts.size()];
        for (int k = i; k < i + n; ++k) {
            M.Rows[std::size_t(k)].Hidden = true;
            M.Rows[std::size_t(k)].Filtered = false;
        }
        M.SortBaseValid = false;
        G->HideRows(Stored(i), Stored(i + n - 1));
        return "HideRows(" + std::to_string(Stored(i)) + ", " + std::to_string(Stored(i + n - 1)) + ")";
    }
    case 1: {
        // The rows whose row-select flag is set go, as one level above the
        // passes in force (the active filter's, a narrow-down's, a
        // program's, other such levels); a suppressing grid suppresses
        // them and keeps no level.
        // Without disjunct rows the flags are those a program set or
        // SyncRowSelectWithSelection copied from the range: they follow
        // their rows as under disjunct rows.
        std::vector<int> Selected;
        const std::vector<int> Rows = M.ShownRows();
        for (int k = 0; k < int(Rows.size()); ++k) {
            TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(k)])];
            // A flag the model left to the grid (the row went out of view
            // with the flags kept by shown row) is as the grid holds it.
            if (Row.SelUnknown) {
                Row.Selected = TDedOzovedUradTestAccess::RowSelectFlag(
                    *G, M.Persistent ? Stored(Rows[std::size_t(k)]) : kFixedRows + k);
                Row.SelUnknown = false;
            }
            if (Row.Selected)
                Selected.push_back(Rows[std::size_t(k)]);
        }
        if (Selected.empty() || int(Selected.size()) >= Shown()
            || std::any_of(Selected.begin(), Selected.end(), [this](int i) { return M.Rows[std::size_t(i)].Span > 0; }))
            return {};
        HideAsLevel(Selected);
        G->HideSelectedRows();
        return "HideSelectedRows() of " + std::to_string(Selected.size()) + " rows";
    }
    default:
        if (!M.SelLevel)
            return {};
        M.UndoLastPass();
        --M.SelLevel;
        // The level was the last pass a filter switched off left in force.
        if (M.FilterMode == TModel::fmNarrow && M.Passes == 0 && M.LastNarrow.empty())
            M.FilterMode = TModel::fmNone;
        M.SortBaseValid = false;
        G->UnHideRowList();
        return "UnHideRowList()";
    }
}

std::string TPlay::Setting(const TStep& S)
{
    switch (S.A % 4) {
    case 0:
        // The flags move to the other store and the same rows stay
        // selected; the store by shown row has no place for a row out of
        // view, which comes back unselected.
        M.Persistent = !M.Persistent;
        if (!M.Persistent)
            for (TModelRow& Row : M.Rows)
                if (!M.Shown(Row)) {
                    Row.Selected = false;
                    Row.SelUnknown = false;
                }
        G->GetMouseActions()->SetRowSelectPersistent(M.Persistent);
        return std::string("RowSelectPersistent := ") + (M.Persistent ? "true" : "false");
    case 1:
        M.EnhMove = !M.EnhMove;
        G->SetEnhRowColMove(M.EnhMove);
        return std::string("EnhRowColMove := ") + (M.EnhMove ? "true" : "false");
    case 2:
        M.SaveHidden = !M.SaveHidden;
        G->SetSaveHiddenCells(M.SaveHidden);
        return std::string("SaveHiddenCells := ") + (M.SaveHidden ? "true" : "false");
    default:
        M.FmtClip = !M.FmtClip;
        G->GetNavigation()->SetAllowFmtClipboard(M.FmtClip);
        return std::string("AllowFmtClipboard := ") + (M.FmtClip ? "true" : "false");
    }
}

// A program sizes a row in view or a column in view, or colours a cell of
// a row in view by its stored column.
std::string TPlay::Size(const TStep& S, TKind How)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int d = S.A % int(Rows.size());
    TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    if (How == kSetColWidth) {
        const int k = 1 + S.A % int(Cols.size() - 1);
        const int w = kWidths[S.B % 3];
        M.ColWidth[std::size_t(Cols[std::size_t(k)])] = w;
        G->SetColWidths(k, w);
        return "ColWidths[" + std::to_string(k) + "] := " + std::to_string(w);
    }
    if (How == kSetRowHeight) {
        // A row a filter or a contracted node suppresses stays out: the
        // height set is the one it comes back at.
        const int h = kHeights[S.B % 3];
        Row.Height = h;
        G->SetRowHeights(kFixedRows + d, h);
        return "RowHeights[" + std::to_string(kFixedRows + d) + "] := " + std::to_string(h);
    }
    const int c = 1 + S.B % (M.Cols() - 1);
    const int Color = int(kColors[S.C % 3]);
    Row.Cells[std::size_t(c)].Color = Color;
    G->SetColors(c, kFixedRows + d, TColor(Color));
    return "Colors[" + std::to_string(c) + ", " + std::to_string(kFixedRows + d) + "] := " + std::to_string(Color);
}

// ---- exports ----

std::vector<std::vector<String>> TPlay::Written(bool AllCols, bool InSightOnly) const
{
    std::vector<int> Cols;
    for (int c = 0; c < M.Cols(); ++c)
        if (AllCols || !M.ColHidden[std::size_t(c)])
            Cols.push_back(c);
    std::vector<std::vector<String>> Lines(1);
    for (int c : Cols)
        Lines.back().push_back(M.Header[std::size_t(c)]);
    for (int i : InSightOnly ? InSight(M.ShownRows()) : M.ShownRows()) {
        Lines.emplace_back();
        for (int c : Cols)
            Lines.back().push_back(SavedRead(M.Rows[std::size_t(i)], c));
    }
    if (M.Footer == 0)
        Lines.push_back(FooterLine(Cols));
    return Lines;
}

std::vector<String> TPlay::FooterLine(const std::vector<int>& Cols) const
{
    std::vector<String> Line;
    for (int c : Cols)
        Line.push_back(M.FooterSums.contains(M.ColId[std::size_t(c)]) ? G->GetCellsEx(c, Stored(int(M.Rows.size())))
                                                                        : SavedText(M.FooterRow.Cells[std::size_t(c)]));
    return Line;
}

std::vector<std::vector<std::pair<String, int>>> TPlay::HTMLRows() const
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    std::vector<std::vector<std::pair<String, int>>> Out(1);
    for (int c : Cols)
        Out.back().push_back({ M.Header[std::size_t(c)], 1 });
    for (int d = 0; d < int(Rows.size()); ++d) {
        Out.emplace_back();
        for (int k = 0; k < int(Cols.size()); ++k) {
            const TShownArea A = AreaInView(Rows[std::size_t(d)], k);
            if (A.First != k || A.Top != kFixedRows + d)
                continue;
            String Text = SavedRead(M.Rows[std::size_t(Rows[std::size_t(d)])], Cols[std::size_t(k)]);
            // The node column of a node row is written with the node's mark.
            if (Cols[std::size_t(k)] == M.NodeCol && M.Rows[std::size_t(Rows[std::size_t(d)])].Span > 0)
                Text = u"+" + (Text.empty() ? String(u"&nbsp;") : Text);
            Out.back().push_back({ std::move(Text), A.Last - A.First + 1 });
        }
    }
    // The footer's row is a fixed row, written as the header is.
    if (M.Footer == 0) {
        Out.emplace_back();
        for (const String& T : FooterLine(Cols))
            Out.back().push_back({ T, 1 });
    }
    return Out;
}

// The cells of an HTML table, row by row: their texts and column spans.
std::vector<std::vector<std::pair<String, int>>> HTMLCells(const String& HTML)
{
    std::vector<std::vector<std::pair<String, int>>> Rows;
    for (std::size_t At = HTML.find(u"<tr>"); At != String::npos; At = HTML.find(u"<tr>", At + 1)) {
        const std::size_t End = HTML.find(u"</tr>", At);
        Rows.emplace_back();
        for (std::size_t Td = HTML.find(u"<td", At); Td != String::npos && Td < End; Td = HTML.find(u"<td", Td + 1)) {
            const std::size_t Open = HTML.find(u'>', Td), Close = HTML.find(u"</td>", Td);
            const String Attrs = HTML.substr(Td, Open - Td);
            const std::size_t Span = Attrs.find(u"colspan=\"");
            String Text = HTML.substr(Open + 1, Close - Open - 1);
            if (Text == u"&nbsp;")
                Text.clear();
            Rows.back().push_back({ Text, Span == String::npos ? 1 : StrToInt(Attrs.substr(Span + 9, 1)) });
        }
    }
    return Rows;
}

// The element texts of an XML file of records: per record, its fields as
// name and text.
std::vector<std::vector<std::pair<std::string, std::string>>> XMLRecords(const std::string& XML)
{
    std::vector<std::vector<std::pair<std::string, std::string>>> Records;
    for (std::size_t At = XML.find("<rec>"); At != std::string::npos; At = XML.find("<rec>", At + 1)) {
        const std::size_t End = XML.find("</rec>", At);
        Records.emplace_back();
        for (std::size_t F = XML.find("<FIELD", At); F != std::string::npos && F < End; F = XML.find("<FIELD", F + 1)) {
            const std::size_t Open = XML.find('>', F), Close = XML.find("</", Open);
            Records.back().push_back({ XML.substr(F + 1, Open - F - 1), XML.substr(Open + 1, Close - Open - 1) });
        }
    }
    return Records;
}

// The strings of a JSON array of arrays of strings, line by line (no
// escapes are written for the texts played).
std::vector<std::vector<String>> JSONLines(const String& JSON)
{
    std::vector<std::vector<String>> Lines;
    int Depth = 0;
    for (std::size_t i = 0; i < JSON.size(); ++i) {
        const char16_t c = JSON[i];
        if (c == u'[' && ++Depth == 2)
            Lines.emplace_back();
        else if (c == u']')
            --Depth;
        else if (c == u'"') {
            const std::size_t End = JSON.find(u'"', i + 1);
            if (Depth == 2)
                Lines.back().push_back(JSON.substr(i + 1, End - i - 1));
            i = End;
        }
    }
    return Lines;
}

// The HTML export writes what is shown; XML and JSON write the columns in
// view, or every stored column with SaveHiddenCells.
std::string TPlay::Export(const TStep& S)
{
    if (AnySuppressed() || Shown() == 0)
        return {};
    std::ostringstream Diff;
    std::string What;
    switch (S.A % 3) {
    case 0: {
        // A merged area is written once, at its first cell in view, spanning
        // its columns in view.
        What = "SaveToHTMLString";
        const auto Want = HTMLRows();
        const auto Got = HTMLCells(G->SaveToHTMLString(String()));
        if (Got.size() != Want.size())
            Diff << Got.size() << " table rows, not " << Want.size();
        for (std::size_t r = 0; r < std::min(Got.size(), Want.size()) && Diff.str().empty(); ++r) {
            if (Got[r].size() != Want[r].size())
                Diff << "row " << r << " has " << Got[r].size() << " cells, not " << Want[r].size();
            for (std::size_t c = 0; c < std::min(Got[r].size(), Want[r].size()) && Diff.str().empty(); ++c)
                if (Got[r][c] != Want[r][c])
                    Diff << "row " << r << " cell " << c << " is " << Quote(Got[r][c].first) << " spanning "
                         << Got[r][c].second << ", not " << Quote(Want[r][c].first) << " spanning " << Want[r][c].second;
        }
        break;
    }
    case 1: {
        What = std::string("SaveToXML") + (M.SaveHidden ? " with hidden cells" : "");
        const std::string Path = Folder + "/gridops.xml";
        G->SaveToXML(Utf8ToString(Path), u"list", u"rec", nullptr);
        std::ifstream In(Path, std::ios::binary);
        const std::string XML((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        In.close();
        std::filesystem::remove(Path);
        const auto Got = XMLRecords(XML);
        // Every cell has its field, named by its stored column; an empty
        // one is an empty element. A merged area is written once, at its
        // first cell in view: the cells it covers are empty.
        std::vector<std::vector<std::pair<std::string, std::string>>> Want;
        const auto Lines = Written(M.SaveHidden);
        const std::vector<int> InView = M.ShownRows();
        for (std::size_t l = 0; l < Lines.size(); ++l) {
            const auto& Line = Lines[l];
            Want.emplace_back();
            int k = 0;
            for (int c = 0; c < M.Cols(); ++c) {
                if (!M.SaveHidden && M.ColHidden[std::size_t(c)])
                    continue;
                const String& T = Line[std::size_t(k++)];
                // The last-row footer's line stands after the rows in view.
                if (l > 0 && l - 1 < InView.size())
                    if (const TModel::TMerge* A = M.AreaOf(InView[l - 1], c)) {
                        TModel::TViewArea V;
                        M.InView(*A, V);
                        if (c != V.BaseCol || InView[l - 1] != V.FirstRow) {
                            Want.back().push_back({ "FIELD" + std::to_string(c), "" });
                            continue;
                        }
                    }
                Want.back().push_back({ "FIELD" + std::to_string(c), U8(T) });
            }
        }
        if (Got != Want) {
            for (std::size_t r = 0; r < std::max(Got.size(), Want.size()); ++r) {
                const auto Fields = [](const auto& List, std::size_t r) {
                    std::string Out;
                    if (r < List.size())
                        for (const auto& [Name, Text] : List[r])
                            Out += Name + "=" + Text + " ";
                    return Out;
                };
                if (Fields(Got, r) != Fields(Want, r)) {
                    Diff << "record " << r << " holds " << Fields(Got, r) << "not " << Fields(Want, r);
                    break;
                }
            }
        }
        break;
    }
    default: {
        What = std::string("SaveToJSON") + (M.SaveHidden ? " with hidden cells" : "");
        String JSON;
        G->SaveToJSON(String(), nullptr, JSON);
        const auto Got = JSONLines(JSON);
        const auto Want = Written(M.SaveHidden);
        if (Got != Want)
            for (std::size_t r = 0; r < std::max(Got.size(), Want.size()); ++r) {
                auto Line = [](const auto& List, std::size_t r) {
                    std::string Out;
                    if (r < List.size())
                        for (const String& T : List[r])
                            Out += Quote(T) + " ";
                    return Out;
                };
                if (Line(Got, r) != Line(Want, r)) {
                    Diff << "line " << r << " holds " << Line(Got, r) << "not " << Line(Want, r);
                    break;
                }
            }
        break;
    }
    }
    if (!Diff.str().empty())
        Errors += What + ": " + Diff.str() + "\n";
    return What;
}

// Two neighbouring stored columns in view merged on a row in view (the
// areas they meet come apart): the HTML export writes the area once,
// spanning both, and the cells come apart again.
std::string TPlay::Merge(const TStep& S)
{
    if (Shown() == 0)
        return {};
    const int d = S.A % Shown();
    const TModelRow& Row = RowAt(kFixedRows + d);
    const std::vector<int> Cols = M.ShownCols();
    std::vector<int> Bases;
    for (int k = 1; k + 1 < int(Cols.size()); ++k)
        if (Cols[std::size_t(k) + 1] == Cols[std::size_t(k)] + 1 && !Row.Cells[std::size_t(Cols[std::size_t(k)])].Box
            && !Row.Cells[std::size_t(Cols[std::size_t(k)] + 1)].Box)
            Bases.push_back(k);
    if (Bases.empty())
        return {};
    const int k = Bases[std::size_t(S.B) % Bases.size()], c = Cols[std::size_t(k)];
    const int DRow = kFixedRows + d;
    MergeShown(DRow, DRow, k, k + 1);
    const std::vector<std::pair<String, int>> Want = HTMLRows()[std::size_t(DRow)];
    G->MergeCells(c, DRow, 2, 1);
    const auto Got = HTMLCells(G->SaveToHTMLString(String()));
    G->SplitCells(c, DRow);
    M.SplitAreasAt({ { RowIndex(Row), c } });
    const std::string What = "MergeCells(" + std::to_string(c) + ", " + std::to_string(DRow) + ", 2, 1), SaveToHTMLString, SplitCells";
    if (std::size_t(DRow) >= Got.size() || Got[std::size_t(DRow)] != Want) {
        std::ostringstream Diff;
        Diff << What << ": the row is written as";
        if (std::size_t(DRow) < Got.size())
            for (const auto& [Text, Span] : Got[std::size_t(DRow)])
                Diff << " [" << Quote(Text) << (Span > 1 ? " span " + std::to_string(Span) : "") << "]";
        Diff << ", not";
        for (const auto& [Text, Span] : Want)
            Diff << " [" << Quote(Text) << (Span > 1 ? " span " + std::to_string(Span) : "") << "]";
        Errors += Diff.str() + "\n";
    }
    return What;
}

// A program merges a block of cells in view (one or two shown columns, up
// to three shown rows: the stored lines from its first to its last, lines
// out of view between them included; the areas it meets come apart), or
// splits the area a shown cell lies in. Check-box cells merge as any.
std::string TPlay::MergeArea(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int d = S.A % int(Rows.size()), k = 1 + S.B % int(Cols.size() - 1);
    const int DRow = kFixedRows + d;
    if (S.C % 4 == 0) {
        // Where no area is the split changes nothing; over the cell typed
        // in it ends the edit all the same.
        EndEditInCells({ { Rows[std::size_t(d)], Cols[std::size_t(k)] } });
        M.SplitAreasAt({ { Rows[std::size_t(d)], Cols[std::size_t(k)] } });
        G->SplitCells(Cols[std::size_t(k)], DRow);
        return "SplitCells(" + std::to_string(Cols[std::size_t(k)]) + ", " + std::to_string(DRow) + ")";
    }
    const int Wide = 1 + S.C / 4 % 2, High = 1 + S.C / 8 % 3;
    if (Wide * High < 2 || k + Wide - 1 >= int(Cols.size()) || d + High - 1 >= int(Rows.size()))
        return {};
    const int Left = Cols[std::size_t(k)], Right = Cols[std::size_t(k + Wide - 1)];
    // Node and group header rows merge as any: an area based on one reads
    // as its base row alone while the node is contracted (M.Collapsed).
    MergeShown(DRow, DRow + High - 1, k, k + Wide - 1);
    G->MergeCells(Left, DRow, Right - Left + 1, High);
    return "MergeCells(" + std::to_string(Left) + ", " + std::to_string(DRow) + ", " + std::to_string(Right - Left + 1)
        + ", " + std::to_string(High) + ")";
}

// ---- sorting by a click ----

void TPlay::KeepSortBase()
{
    // The sort begins the grid's cross-reference list afresh only where the
    // list no longer holds (TakeSortedOrder follows it); QUnSort then comes
    // back to the order before this sort, the way back of this step. After
    // a sort of one column alone its merged areas stay apart, and a grid
    // with nodes has no way back.
    bool Moved = false;
    for (std::size_t p = 0; p < M.XRefFrom.size(); ++p)
        Moved = Moved || M.XRefFrom[p] != int(p);
    NotUndoable = NotUndoable || M.SingleColumn || M.HasNodes() || (Moved && XRefHolds(0));
}

// A click on a column's header sorts by it: ascending, and the other way
// at a second click on the same column; with groups, within each group.
std::string TPlay::HeaderSort(const TStep& S, bool InGroups)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Cols.size() < 2 || kFixedRows + Rows.size() <= 2)
        return {};
    // With nodes a click sorts the rows of each node (the group sort).
    if (InGroups != M.HasNodes())
        return {};
    std::string What = InGroups ? "with nodes, " : "";
    // After a change of columns the program starts the sort settings afresh.
    if (M.SortCol == -2) {
        G->GetSortSettings()->SetColumn(-1);
        M.SortCol = -1;
        What += "SortSettings.Column := -1, ";
    }
    const int k = 1 + S.A % int(Cols.size() - 1);
    const int c = Cols[std::size_t(k)];
    // A header being edited is the editor's: the click lands in it. So
    // does a click on the next headers where the editor reaches over them
    // (it keeps the width its column had when it opened).
    const TRect R = G->CellRect(k, 0);
    const TPoint At(R.Left + 6, (R.Top + R.Bottom) / 2);
    if ((G->GetFixedEdit()->GetVisible() && G->GetFixedColEdit() == k && G->GetFixedRowEdit() == 0)
        || UnderHeaderEditor(At))
        return {};
    // A header holding a check-all box: the whole cell is the box's, and
    // the click checks instead of sorting.
    if (M.HeaderBoxes.contains(M.ColId[std::size_t(c)]))
        return CheckAllClickOn(k);
    const bool Down = M.SortCol == c && !M.SortDown;
    M.SortCol = c;
    M.SortDown = Down;
    KeepSortBase();
    // Disjunct columns: a click without Ctrl clears the column selection,
    // and its release selects the columns the range selection spans (a
    // header click moves neither the range nor the columns).
    if (M.CellMode) {
        TGridRect Sel = G->GetSelection();
        // The press gives the grid the focus; entering, it hands a focus a
        // program left on a covered cell to the cell's area, and the range
        // selection goes down to that one cell (before the sort). The grid
        // is entered only from a control outside it: where the form's focus
        // was left on the grid or on a control of its own (a filter list
        // that has closed), the range stays as the program left it and the
        // release selects its columns; the sort's end hands the focus on.
        const bool Enters = !G->ContainsControl(Form->GetFocusedControl());
        if (const std::vector<int> Rows = M.ShownRows(); Enters && G->GetRow() >= kFixedRows
            && G->GetRow() - kFixedRows < int(Rows.size()) && G->GetCol() >= 1 && G->GetCol() < int(Cols.size())) {
            const int i = Rows[std::size_t(G->GetRow() - kFixedRows)];
            const TShownArea Area = AreaInView(i, G->GetCol());
            if (M.AreaOf(i, Cols[std::size_t(G->GetCol())]) && (Area.First != G->GetCol() || Area.Top != G->GetRow()))
                Sel = TGridRect { Area.First, Area.Top, Area.First, Area.Top };
        }
        M.SelCols.clear();
        for (int x = std::max(Sel.Left, 1); x <= Sel.Right && x < int(Cols.size()); ++x)
            M.SelCols.insert(Cols[std::size_t(x)]);
    }
    Click(At);
    return TakeSortedOrder(c, Down, InGroups, What + "click on the header of shown column " + std::to_string(k));
}

std::vector<std::vector<int>> TPlay::SortRuns() const
{
    if (RunsGiven)
        return *RunsGiven;
    const std::vector<int> Rows = M.ShownRows();
    std::vector<std::vector<int>> Runs;
    if (!M.HasNodes()) {
        Runs.emplace_back(Rows.size());
        std::iota(Runs.back().begin(), Runs.back().end(), 0);
        return Runs;
    }
    // A row's level: the nodes whose spans hold it, its own included.
    auto Level = [this](int i) {
        int L = 0;
        for (int k = 0; k <= i; ++k)
            if (M.Rows[std::size_t(k)].Span > 0 && k + M.Rows[std::size_t(k)].Span > i)
                ++L;
        return L;
    };
    int Deepest = 0;
    for (int i : Rows)
        if (M.Rows[std::size_t(i)].Span > 0)
            Deepest = std::max(Deepest, Level(i));
    for (std::size_t d = 0; d < Rows.size(); ++d) {
        const TModelRow& Node = M.Rows[std::size_t(Rows[d])];
        if (Node.Span <= 2 || Node.Closed || Level(Rows[d]) != Deepest)
            continue;
        const int Last = Rows[d] + Node.Span - 1;
        std::vector<int> Run;
        for (std::size_t e = d + 1; e < Rows.size() && Rows[e] <= Last; ++e)
            Run.push_back(int(e));
        if (Run.size() >= 2)
            Runs.push_back(std::move(Run));
    }
    return Runs;
}

std::string TPlay::TakeSortedOrder(int c, bool Down, bool InGroups, const std::string& What)
{
    (void)InGroups;
    // Rows with equal keys may come in any order: the grid's order is
    // taken when each run is sorted and holds the same rows, and every row
    // outside the runs stays where it is.
    const std::vector<int> Rows = M.ShownRows();
    const std::vector<std::vector<int>> Runs = SortRuns();
    auto OutOfOrder = [Down](const String& a, const String& b) { return Down ? a < b : b < a; };
    // A whole sort keeps the cross-reference list while it holds for its
    // swaps, else begins it afresh; a range's sort only follows it.
    const int Kind = XRefKindOf(c);
    if (!RunsGiven)
        XRefBegin(Kind);
    if (M.SingleColumn) {
        // A merged area with a cell of the sort column in view comes apart
        // first, every cell keeping its own text.
        std::set<int> InView;
        for (int i : Rows)
            InView.insert(M.Rows[std::size_t(i)].Uid);
        std::erase_if(M.Merges, [&](const TModel::TMerge& A) {
            return std::find(A.ColIds.begin(), A.ColIds.end(), M.ColId[std::size_t(c)]) != A.ColIds.end()
                && std::any_of(A.Uids.begin(), A.Uids.end(), [&](int Uid) { return InView.contains(Uid); });
        });
        // The sort column's cells alone change rows; the cross-reference
        // list, begun afresh before the sort, says where each came from.
        std::vector<TModelCell> Was;
        for (int i : Rows)
            Was.push_back(M.Rows[std::size_t(i)].Cells[std::size_t(c)]);
        std::vector<int> From(Rows.size());
        std::iota(From.begin(), From.end(), 0);
        for (const std::vector<int>& Run : Runs) {
            const std::set<int> In(Run.begin(), Run.end());
            for (int d : Run) {
                // The list names the place before the first sort it
                // follows: the place before this one holds that entry.
                const int g = G->SortedRowIndex(kFixedRows + d);
                const auto At = std::find(M.XRefFrom.begin(), M.XRefFrom.end(), g);
                const int f = (M.XRefFrom.empty() ? g : int(At - M.XRefFrom.begin())) - kFixedRows;
                if (!In.contains(f))
                    return What + " [cells changed]";
                From[std::size_t(d)] = f;
            }
        }
        for (std::size_t d = 0; d < Rows.size(); ++d)
            if (From[d] != int(d) && (Runs.empty() || std::none_of(Runs.begin(), Runs.end(), [d](const std::vector<int>& R) {
                    return std::find(R.begin(), R.end(), int(d)) != R.end();
                })))
                return What + " [cells changed]";
        for (std::size_t d = 0; d < Rows.size(); ++d)
            M.Rows[std::size_t(Rows[d])].Cells[std::size_t(c)] = Was[std::size_t(From[d])];
        for (const std::vector<int>& Run : Runs)
            for (std::size_t j = 1; j < Run.size(); ++j)
                if (OutOfOrder(M.Rows[std::size_t(Rows[std::size_t(Run[j - 1])])].Cells[std::size_t(c)].Text,
                        M.Rows[std::size_t(Rows[std::size_t(Run[j])])].Cells[std::size_t(c)].Text))
                    return What + " [not sorted]";
        // The undo entries of the column's cells go with them, into the
        // era of the row they come to; an entry a load ended stays ended.
        std::map<int, int> UidTo;
        for (std::size_t d = 0; d < Rows.size(); ++d)
            if (From[d] != int(d))
                UidTo[M.Rows[std::size_t(Rows[std::size_t(From[d])])].Uid] = M.Rows[std::size_t(Rows[d])].Uid;
        for (TUndoStep& U : UndoSteps)
            for (TUndoChange& C : U.Changes)
                if (C.ColId == M.ColId[std::size_t(c)] && C.Box != 'r' && !Ended(C))
                    if (const auto It = UidTo.find(C.Uid); It != UidTo.end()) {
                        C.Uid = It->second;
                        C.Era = M.Rows[std::size_t(M.RowOf(C.Uid))].UndoEra;
                    }
        M.SortBaseValid = false;
        bool Moved = false;
        for (std::size_t d = 0; d < From.size(); ++d)
            Moved = Moved || From[d] != int(d);
        XRefMoved(Kind, From, Moved);
        return What + ", the column alone";
    }
    std::map<String, int> ById;
    for (int i : Rows)
        ById[M.Rows[std::size_t(i)].Cells[0].Text] = i;
    std::vector<int> Order = Rows;
    std::vector<bool> InRun(Rows.size(), false);
    for (const std::vector<int>& Run : Runs) {
        std::set<int> Want;
        for (int d : Run) {
            Want.insert(Rows[std::size_t(d)]);
            InRun[std::size_t(d)] = true;
        }
        for (std::size_t j = 0; j < Run.size(); ++j) {
            const int d = Run[j];
            const auto It = ById.find(G->GetCellEx(0, kFixedRows + d));
            if (It == ById.end() || !Want.erase(It->second))
                return What + " [rows changed]";
            // A covered cell sorts by its area's text.
            if (j > 0 && OutOfOrder(M.Reads(Order[std::size_t(Run[j - 1])], c), M.Reads(It->second, c)))
                return What + " [not sorted]";
            Order[std::size_t(d)] = It->second;
        }
    }
    for (std::size_t d = 0; d < Rows.size(); ++d)
        if (!InRun[d] && G->GetCellEx(0, kFixedRows + int(d)) != M.Rows[std::size_t(Rows[d])].Cells[0].Text)
            return What + " [rows changed]";
    std::map<int, int> PlaceOf;
    for (std::size_t d = 0; d < Rows.size(); ++d)
        PlaceOf[Rows[d]] = int(d);
    std::vector<int> From;
    for (int i : Order)
        From.push_back(PlaceOf.at(i));
    XRefMoved(Kind, From, Order != Rows);
    SortedOrder(Order);
    return What;
}

void TPlay::SortedOrder(const std::vector<int>& Order)
{
    // The row-select states go with their rows only when the focus row
    // does; otherwise they stay where they were, kept by shown or by stored
    // row alike, in every selection kind.
    std::vector<std::pair<bool, bool>> Flags;
    for (const TModelRow& Row : M.Rows)
        Flags.push_back({ Row.Selected, Row.SelUnknown });
    M.Reorder(Order);
    if (!M.MoveOnSort)
        for (std::size_t i = 0; i < M.Rows.size(); ++i)
            std::tie(M.Rows[i].Selected, M.Rows[i].SelUnknown) = Flags[i];
}

// Grouping and its way back give the grid back as it was, with rows out of
// view (hidden by the program, by a filter, suppressed) or under a filter.
std::string TPlay::ThereAndBack(const TStep& S, TKind How)
{
    // The way there ends an edit left open, which the way back does not
    // give back.
    if (EditAtStep)
        return {};
    const std::vector<int> Cols = M.ShownCols();
    const std::string Was = GridState(*G);
    std::string What;
    // Both start from the first row in view.
    if (M.ShownRows().empty())
        return {};
    if (How == kGroupBack) {
        // A grouped grid's Group ungroups it first: Group and UnGroup then
        // end ungrouped, no way there and back (grouping anew is the group
        // step's).
        if (Grouped() || M.NodeCol != 0 || M.Hotmail || (!M.AnyHiddenRow() && !AnySuppressed()) || Cols.size() < 3
            || M.Rows.size() < 2)
            return {};
        const int g = Cols[1 + S.A % (Cols.size() - 1)];
        // The column comes back without its cells' boxes (see Group), the
        // last-row footer's among them.
        auto Boxed = [g](const TModelRow& R) { return R.Cells[std::size_t(g)].Box != 0; };
        if (std::any_of(M.Rows.begin(), M.Rows.end(), Boxed) || (M.Footer == 0 && Boxed(M.FooterRow)))
            return {};
        // With nodes of the program's Group refuses, and UnGroup finds no
        // grouping: the grid stays as it was.
        if (M.HasNodes()) {
            std::string Raised;
            try {
                G->Group(g);
            } catch (const Exception& E) {
                Raised = U8(E.GetMessage());
            }
            if (Raised.empty())
                Errors += "Group with nodes of the program's did not refuse\n";
            G->UnGroup();
            What = "Group(" + std::to_string(g) + "), refused: " + Raised + ", and UnGroup()";
            if (const std::string Now = GridState(*G); Now != Was)
                Errors += What + " changed the grid:\nbefore:\n" + Was + "now:\n" + Now;
            return What;
        }
        // The grouped column comes back with its values, not its looks.
        for (TModelRow& Row : M.Rows)
            Row.Cells[std::size_t(g)].ClearLooks();
        M.SortCol = -2;
        G->FocusCell(1, kFixedRows);
        WantFocus = TPoint(1, kFixedRows);
        // Group's own sort is no way there and back: off for the step.
        G->GetSortSettings()->SetAutoSortForGrouping(false);
        G->Group(g);
        G->UnGroup();
        G->GetSortSettings()->SetAutoSortForGrouping(M.AutoSortGroup);
        // Rows came and went: the order before the sorts is no more.
        M.SortBaseValid = false;
        M.XRefFrom.clear();
        M.XRefWho.clear();
        What = "Group(" + std::to_string(g) + ") and UnGroup()";
    } else {
        // Rows the program hid take their sub-groups too (see SubGroup).
        if (!Grouped() || SubGrouped() || M.FilterMode == TModel::fmNone || M.Cols() < 3
            || 2 * int(M.Rows.size()) > kMaxShown)
            return {};
        const int s = 1 + S.A % (M.Cols() - 2);
        G->FocusCell(1, kFixedRows);
        WantFocus = TPoint(1, kFixedRows);
        G->SubGroup(s);
        G->SubUnGroup(s);
        What = "SubGroup(" + std::to_string(s) + ") and SubUnGroup(" + std::to_string(s) + ")";
    }
    // Merged areas the way there takes apart or cuts stay so.
    std::vector<TModel::TMerge> Predicted = How == kGroupBack ? AfterGroupBack(Cols[1 + S.A % (Cols.size() - 1)])
                                                              : AfterSubGroupBack(1 + S.A % (M.Cols() - 2));
    if (!SameAreas(Predicted, M.Merges)) {
        M.Merges = std::move(Predicted);
        return What;
    }
    const std::string Now = GridState(*G);
    if (Now != Was)
        Errors += What + " did not give the grid back:\nbefore:\n" + Was + "now:\n" + Now;
    return What;
}

std::vector<TModel::TMerge> TPlay::AfterGroupBack(int g) const
{
    // Headers go between the runs of the grouped column's stored texts over
    // every stored row; the column goes out and comes back.
    std::vector<TModel::TMerge> Out;
    for (const TModel::TMerge& A : M.Merges) {
        bool Apart = false;
        for (std::size_t n = 1; n < A.Uids.size(); ++n)
            Apart = Apart
                || M.Rows[std::size_t(M.RowOf(A.Uids[n]))].Cells[std::size_t(g)].Text
                    != M.Rows[std::size_t(M.RowOf(A.Uids[n - 1]))].Cells[std::size_t(g)].Text;
        TModel::TMerge B = A;
        const int Id = M.ColId[std::size_t(g)];
        if (const auto At = std::find(B.ColIds.begin(), B.ColIds.end(), Id); At != B.ColIds.end()) {
            if (At != B.ColIds.begin() && At + 1 != B.ColIds.end())
                Apart = true;
            B.ColIds.erase(At);
        }
        if (!Apart && B.Uids.size() * B.ColIds.size() > 1)
            Out.push_back(std::move(B));
    }
    return Out;
}

std::vector<TModel::TMerge> TPlay::AfterSubGroupBack(int s) const
{
    // SubGroup then SubUnGroup: a sub-header goes above the first row of
    // each run of the column's stored texts within a group, as SubGroup
    // places them (rows the program hid and rows a filter keeps out take
    // theirs too, the rows of a contracted group out of view none), and an
    // area it comes between comes apart there, each cell showing its own
    // text; SubUnGroup takes the sub-headers out again and joins nothing.
    // A group whose every row is out of view gets its sub-headers in view
    // too, between its header and the next one.
    // Rows past the last group's span stand in no group and take none.
    std::set<int> Starts;
    int Group = -1;
    int GroupEnd = 0;
    const String* Previous = nullptr;
    for (int i = 0; i < int(M.Rows.size()); ++i) {
        const TModelRow& Row = M.Rows[std::size_t(i)];
        if (Row.Span > 0) {
            Group = i;
            GroupEnd = i + Row.Span;
            Previous = nullptr;
            continue;
        }
        if (Group < 0 || i >= GroupEnd) {
            Previous = nullptr;
            continue;
        }
        if (M.Rows[std::size_t(Group)].Closed && !M.Suppress)
            continue;
        if (!Previous || *Previous != Row.Cells[std::size_t(s)].Text)
            Starts.insert(Row.Uid);
        Previous = &Row.Cells[std::size_t(s)].Text;
    }
    std::vector<TModel::TMerge> Out;
    for (const TModel::TMerge& A : M.Merges)
        if (std::none_of(A.Uids.begin() + 1, A.Uids.end(), [&](int Uid) { return Starts.contains(Uid); }))
            Out.push_back(A);
    return Out;
}

// The grid saved and loaded back while rows are out of view (hidden by the
// program, a filter or a contracted node; columns too): the file holds the
// rows and columns shown and goes back where it was shown; the rows and
// columns out of view keep theirs. With every row in view it is LoadCSV.
// A row in view without height (the suppressing setup's filtered rows and
// rows of contracted nodes) is no line of the file: the records pass over
// it and it keeps its texts.
std::string TPlay::LoadCSVHidden()
{
    if (!M.AnyHiddenRow())
        return {};
    // What was written, read as the file holds it (an edit left open, which
    // the load ends, is stored under it: the save reads the cell as the
    // edit left it).
    std::vector<std::pair<TModelCell*, String>> Read;
    std::vector<int> Written;
    for (int i : M.ShownRows())
        if (!M.Suppressed(M.Rows[std::size_t(i)])) {
            Written.push_back(i);
            for (int c : M.ShownCols())
                Read.push_back({ &M.Rows[std::size_t(i)].Cells[std::size_t(c)], Kept(SavedRead(M.Rows[std::size_t(i)], c)) });
        }
    const std::vector<String> HeaderWas = M.Header;
    EndOpenEditHere();
    CSVBack(false);
    for (auto& [Cell, Text] : Read)
        Cell->Text = Text;
    LoadedRows(Written);
    for (int c : M.ShownCols())
        M.Header[std::size_t(c)] = Kept(HeaderWas[std::size_t(c)]);
    // The file's first line is the fixed row's: its entries end too.
    ++M.HeaderUndoEra;
    FooterLineRead(M.ShownCols());
    M.SortCol = -2;
    return "SaveToCSV and LoadFromCSV with rows hidden";
}

// ---- flags ----

// A program selects a cell or a column in view, or takes it out of the
// selection, by its shown column.
std::string TPlay::SelectCell(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int k = 1 + S.B % int(Cols.size() - 1);
    const bool Value = S.C % 2;
    if (S.C / 2 % 2) {
        if (Value)
            M.SelCols.insert(Cols[std::size_t(k)]);
        else
            M.SelCols.erase(Cols[std::size_t(k)]);
        G->SetColSelect(k, Value);
        return "SetColSelect(" + std::to_string(k) + (Value ? ", true)" : ", false)");
    }
    const int DRow = kFixedRows + S.A % int(Rows.size());
    if (Value)
        M.SelCells.insert({ Cols[std::size_t(k)], DRow });
    else
        M.SelCells.erase({ Cols[std::size_t(k)], DRow });
    G->SetSelectedCells(k, DRow, Value);
    return "SetSelectedCells(" + std::to_string(k) + ", " + std::to_string(DRow) + (Value ? ", true)" : ", false)");
}

std::string TPlay::Flag(const TStep& S, TKind How)
{
    if (M.Rows.empty())
        return {};
    const int i = S.A % int(M.Rows.size());
    TModelRow& Row = M.Rows[std::size_t(i)];
    const bool Value = S.B % 2;
    if (How == kSetEnabled && !Value && G->GetRealRow() == Stored(i))
        return DisableFocusRow(i);
    switch (How) {
    case kSelectRow:
        if (M.CellMode)
            return SelectCell(S);
        if (!M.Disjunct)
            return RowFlagUnderRange(S);
        if (!M.Persistent) {
            // Flags kept by shown row: a row in view.
            const std::vector<int> Rows = M.ShownRows();
            if (Rows.empty())
                return {};
            const int d = S.A % int(Rows.size());
            TModelRow& InView = M.Rows[std::size_t(Rows[std::size_t(d)])];
            InView.Selected = Value;
            InView.SelUnknown = false;
            G->SetRowSelect(kFixedRows + d, Value);
            return "SetRowSelect(" + std::to_string(kFixedRows + d) + ", " + (Value ? "true)" : "false)");
        }
        Row.Selected = Value;
        Row.SelUnknown = false;
        G->SetRowSelect(Stored(i), Value);
        return "SetRowSelect(" + std::to_string(Stored(i)) + ", " + (Value ? "true)" : "false)");
    case kSetEnabled:
        Row.Disabled = !Value;
        G->SetRowEnabled(Stored(i), Value);
        return "SetRowEnabled(" + std::to_string(Stored(i)) + ", " + (Value ? "true)" : "false)");
    case kSetModified:
        Row.Modified = Value;
        G->SetRowModified(Stored(i), Value);
        return "SetRowModified(" + std::to_string(Stored(i)) + ", " + (Value ? "true)" : "false)");
    default:
        for (TModelRow& R : M.Rows)
            R.Modified = false;
        M.FooterRow.Modified = false;
        G->ClearModifiedRows();
        return "ClearModifiedRows()";
    }
}

// A disabled row takes no focus: disabling the row the focus stands on
// moves it first, as the Row setter would, to the first row in view a user
// reaches (enabled, with height), its column kept. A covered cell there
// hands it on to its area's first cell in view; a row whose move would
// leave the focus where it is (that cell on the row being disabled, or on
// another disabled row, which refuses it) is passed. With no row left the
// focus stays. The move selects nothing of itself.
std::string TPlay::DisableFocusRow(int i)
{
    const std::vector<int> Rows = M.ShownRows();
    std::string What = "SetRowEnabled(" + std::to_string(Stored(i)) + ", false), the focus row";
    if (FocusWas.X >= 1 && FocusWas.X < int(M.ShownCols().size()))
        for (int d = 0; d < int(Rows.size()); ++d) {
            const TModelRow& R = M.Rows[std::size_t(Rows[std::size_t(d)])];
            if (Rows[std::size_t(d)] == i || R.Disabled || M.Suppressed(R))
                continue;
            const TShownArea A = AreaInView(Rows[std::size_t(d)], FocusWas.X);
            if (A.Top != kFixedRows + d && (RowIndex(RowAt(A.Top)) == i || RowAt(A.Top).Disabled))
                continue;
            WantFocus = TPoint(A.First, A.Top);
            if (!M.Disjunct && !M.CellMode)
                WantSel = TGridRect { A.First, A.Top, A.First, A.Top };
            What += ", the focus to shown row " + std::to_string(A.Top);
            break;
        }
    // The focus moved off the row ends an edit open there.
    if (WantFocus)
        FocusMoveTo(WantFocus->X, WantFocus->Y);
    G->SetRowEnabled(Stored(i), false);
    M.Rows[std::size_t(i)].Disabled = true;
    return What;
}

// Under one range selection SetRowSelect sets or clears the row's flag,
// which HideSelectedRows and its kin take, while GetRowSelect goes on
// answering from the range. The flag stays over later steps, following its
// row as under disjunct rows.
std::string TPlay::RowFlagUnderRange(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (Rows.empty())
        return {};
    const int d = S.A % int(Rows.size());
    const int i = Rows[std::size_t(d)];
    const bool Value = S.B % 2;
    // Kept by stored row, or by shown row when they do not persist.
    const int Index = M.Persistent ? Stored(i) : kFixedRows + d;
    const bool InRange = G->GetRowSelect(Index);
    G->SetRowSelect(Index, Value);
    TModelRow& Row = M.Rows[std::size_t(i)];
    Row.Selected = Value;
    Row.SelUnknown = false;
    const std::string What = "SetRowSelect(" + std::to_string(Index) + (Value ? ", true)" : ", false)");
    if (G->GetRowSelect(Index) != InRange)
        Errors += What + ": GetRowSelect(" + std::to_string(Index) + ") no longer answers from the range\n";
    return What;
}

// ---- undo and redo ----

TPlay::TUndoChange TPlay::PasteChange(int i, int c, const String& Text) const
{
    const auto [bi, bc] = M.BoxShownAt(i, c);
    const TModelRow& BoxRow = M.Rows[std::size_t(bi)];
    if (const TModelCell& Box = BoxRow.Cells[std::size_t(bc)]; Box.Box == 'p') {
        TUndoChange C = Change(BoxRow, bc, Box.On ? u"Y" : u"N", Text == u"Y" ? u"Y" : u"N", 'p');
        C.Kind = ukCheckBox;
        return C;
    }
    const auto [b, tc] = M.BaseOf(i, c);
    const TModelRow& Base = M.Rows[std::size_t(b)];
    TUndoChange C = Change(Base, tc, Base.Cells[std::size_t(tc)].Text, Text);
    C.Kind = ukText;
    return C;
}

void TPlay::Register(TUndoStep Step)
{
    UndoSteps.resize(UndoLevel);
    UndoSteps.push_back(std::move(Step));
    UndoLevel = UndoSteps.size();
    TrimUndo();
}

void TPlay::TrimUndo()
{
    if (UndoMaxLevel <= 0)
        return;
    std::size_t Kept = 0;
    for (const TUndoStep& U : UndoSteps)
        Kept += Entries(U);
    while (Kept > std::size_t(UndoMaxLevel) && UndoSteps.size() > 1) {
        Kept -= Entries(UndoSteps.front());
        UndoSteps.erase(UndoSteps.begin());
        UndoLevel = UndoLevel > 0 ? UndoLevel - 1 : 0;
    }
}

bool TPlay::Ended(const TUndoChange& C) const
{
    if (C.Uid == kHeaderUid)
        return M.ColOf(C.ColId) < 0 || C.Era != M.HeaderUndoEra;
    const int i = M.RowOf(C.Uid);
    return i < 0 || M.Rows[std::size_t(i)].UndoEra != C.Era || (C.Box != 'r' && M.ColOf(C.ColId) < 0);
}

void TPlay::EndChangesOf(int ColId, const std::set<int>* Uids, bool BoxesOnly)
{
    for (TUndoStep& U : UndoSteps)
        for (TUndoChange& C : U.Changes)
            if (C.ColId == ColId && C.Box != 'r' && (!Uids || Uids->contains(C.Uid)) && (!BoxesOnly || C.Kind == ukCheckBox)) {
                // The grid finds the entries of rows by their rows: one
                // whose row a load wrote since names that row no more.
                if (!Uids || !Ended(C))
                    C.Held = false;
                C.Uid = kEndedUid;
            }
}

void TPlay::HoldChangesOf(int ColId, const std::set<int>* Uids)
{
    for (TUndoStep& U : UndoSteps)
        for (TUndoChange& C : U.Changes)
            if (C.ColId == ColId && C.Box != 'r' && C.Uid != kEndedUid && (!Uids || (Uids->contains(C.Uid) && !Ended(C))))
                C.Held = true;
}

void TPlay::ReleaseChangesOf(int ColId, const std::set<int>& Refilled)
{
    for (TUndoStep& U : UndoSteps)
        for (TUndoChange& C : U.Changes)
            if (C.ColId != ColId || C.Box == 'r')
                continue;
            else if (C.Held)
                C.Held = false;
            else if (Refilled.contains(C.Uid))
                C.Uid = kEndedUid;
}

void TPlay::LoadedRows(const std::vector<int>& Rows)
{
    for (int i : Rows)
        ++M.Rows[std::size_t(i)].UndoEra;
}

// The grid's own file read back with its fixed lines: the last-row
// footer's line goes back to the footer's row, each of the columns the file
// holds taking what was written for it (a sum is calculated again).
void TPlay::FooterLineRead(const std::vector<int>& Cols)
{
    if (M.Footer != 0 || Cols.empty())
        return;
    // A row a load reads into holds other data: its undo entries end.
    ++M.FooterRow.UndoEra;
    for (int c : Cols)
        if (!M.FooterSums.contains(M.ColId[std::size_t(c)]))
            M.FooterRow.Cells[std::size_t(c)].Text = Kept(SavedText(M.FooterRow.Cells[std::size_t(c)]));
}

// Undo writes each change's old text back, redo its new one, into the
// cell it was made in wherever that cell now stands: a box change sets the
// box, a text change writes the text, and a program's change sets the box
// when alone and writes the text in a sequence. The focus goes to each
// cell written that is in view and stays where it is for one out of view.
std::string TPlay::UndoStep(const TStep& S)
{
    const bool Back = S.A % 2 == 0;
    // An edit left open ended first, its change the latest: undo takes it
    // back, and nothing is left to redo.
    if (Back ? UndoLevel == 0 : UndoLevel == UndoSteps.size())
        return {};
    const TUndoStep& U = UndoSteps[Back ? UndoLevel - 1 : UndoLevel];
    // A step holding a change whose cell a grouping keeps in its headers
    // waits: nothing is written, the level stays, and the buttons say so.
    if (std::any_of(U.Changes.begin(), U.Changes.end(), [](const TUndoChange& C) { return C.Held; })) {
        if (Back ? Undo->CanUndo() : Undo->CanRedo())
            Errors += std::string(Back ? "CanUndo" : "CanRedo") + " says yes before a step that waits\n";
        if (Back)
            Undo->Undo();
        else
            Undo->Redo();
        Pump();
        return std::string(Back ? "Undo" : "Redo") + " of a step that waits";
    }
    std::vector<TUndoChange> Changes = U.Changes;
    if (Back)
        std::reverse(Changes.begin(), Changes.end());
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    std::string Cells;
    for (const TUndoChange& C : Changes) {
        if (Ended(C))
            continue;
        if (C.Uid == kHeaderUid) {
            // A check-all box's own toggle: its state back, or where the
            // box went since, the entry's text into the header, as a row's
            // box entry writes its cell.
            const int hc = M.ColOf(C.ColId);
            const String& Value = Back ? C.Orig : C.Value;
            if (const auto It = M.HeaderBoxes.find(C.ColId); It != M.HeaderBoxes.end())
                It->second = Value == u"Y";
            else
                M.Header[std::size_t(hc)] = Value;
            Cells += " header:" + std::to_string(hc);
            continue;
        }
        const int i = M.RowOf(C.Uid);
        TModelRow& Row = M.Rows[std::size_t(i)];
        const String& Value = Back ? C.Orig : C.Value;
        int c = 0;
        const bool BoxStep = C.Kind == ukCheckBox || (C.Kind == ukAsCell && !U.Sequence);
        if (C.Kind == ukBoxObject) {
            // The box a cut took: back with its state, or away again. A
            // cell that took another object since (a node) keeps it.
            c = M.ColOf(C.ColId);
            TModelCell& Cell = Row.Cells[std::size_t(c)];
            if (!(Row.Span > 0 && c == M.NodeCol)) {
                Cell.Box = Back ? C.Box : 0;
                Cell.On = Back && Value == u"Y";
            }
        } else if (C.Box == 'r' && BoxStep) {
            Row.Selected = Value == u"Y";
            Row.SelUnknown = false;
        } else {
            c = M.ColOf(C.ColId);
            TModelCell& Cell = Row.Cells[std::size_t(c)];
            if (!BoxStep || !Cell.Box)
                Cell.Text = Value;
            else if (Cell.Box == 'p')
                Cell.On = Value == u"Y";
            else
                Cell.Text = Value == u"Y" ? u"Y" : u"N";
        }
        Cells += " " + U8(Row.Cells[0].Text) + ":" + std::to_string(c);
        const auto d = std::find(Rows.begin(), Rows.end(), i);
        const auto k = std::find(Cols.begin(), Cols.end(), c);
        if (d == Rows.end() || k == Cols.end())
            continue;
        // The row check box stands in a fixed column, where no focus goes; a
        // row a user cannot reach leaves the focus to the grid's navigation.
        if (c == 0)
            continue;
        FocusFree = M.Suppressed(Row) || Row.Disabled;
        if (FocusFree)
            WantFocus.reset();
        else
            WantFocus = TPoint(int(k - Cols.begin()), kFixedRows + int(d - Rows.begin()));
    }
    if (Back) {
        --UndoLevel;
        Undo->Undo();
    } else {
        ++UndoLevel;
        Undo->Redo();
    }
    Pump();
    return std::string(Back ? "Undo" : "Redo") + " (row id:stored column" + Cells + ")";
}

// ---- find, find next, find all, replace ----

namespace {

// A cell a search walks: as the search names it (shown or stored column,
// shown or stored row) and where the model keeps it.
struct TFindCell {
    TPoint At;
    int Row; // index into the model's rows
    int Col; // stored column
};

} // namespace

// Find with its options, then its next matches (FindFirst, FindNext); or
// FindAll; or Replace. The cells walked are those shown (every stored
// column with fnIncludeHiddenColumns; a row without height is out of the
// user's sight and walked only as every stored row is, with
// fnIncludeHiddenRows), or the selected ones, or the focus cell's row or
// column (the focus row's stored row with fnIncludeHiddenRows, the focus
// column's stored column with fnIncludeHiddenColumns), by rows or by
// columns, forwards or backwards; each next search goes on after the cell
// found, and each cell counts once.
std::string TPlay::Search(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int How = S.A % 4; // 0 Find, 1 FindFirst and FindNext, 2 FindAll, 3 Replace
    const bool Full = S.B & 1, LeftRight = S.B & 2, Backward = S.B & 4, HiddenCols = S.B & 8,
               HiddenRows = S.B & 16, Goto = (How == 0 || How == 2) && (S.B & 128);
    const int Limit = S.B / 32 % 4; // 1 current row, 2 current column, 3 selected cells
    const String Text = kWords[S.C % kWordCount];
    // FindAll moves the focus without a row selection of its own: played
    // where one range or disjunct cells are selected.
    if (Goto && How == 2 && M.Disjunct)
        return {};
    // The focus cell, or the selected cells, the search starts from.
    TGridRect R = ChosenRect(S);
    Select(R);
    if (Limit != 3)
        WantSel.reset();
    if (Limit != 3) {
        G->FocusCell(R.Left, R.Top);
        R = { R.Left, R.Top, R.Left, R.Top };
        WantFocus = TPoint(R.Left, R.Top);
    }
    // The shown row the focus stands on as the search starts.
    const int FocusRow = G->GetRow();
    // The lines walked, as named.
    std::vector<std::pair<int, int>> Lines; // (name, model row)
    std::vector<std::pair<int, int>> Columns; // (name, stored column)
    const int FocusD = R.Top - kFixedRows;
    for (int d = 0; d < int(Rows.size()); ++d) {
        if (Limit == 1 && d != FocusD)
            continue;
        if (Limit == 3 && (d < R.Top - kFixedRows || d > R.Bottom - kFixedRows))
            continue;
        if (!HiddenRows && !M.Suppressed(M.Rows[std::size_t(Rows[std::size_t(d)])]))
            Lines.push_back({ kFixedRows + d, Rows[std::size_t(d)] });
    }
    if (HiddenRows) {
        if (Limit == 0 || Limit == 2) {
            for (int i = 0; i < int(M.Rows.size()); ++i)
                Lines.push_back({ Stored(i), i });
        } else {
            for (int d = 0; d < int(Rows.size()); ++d)
                if (d >= R.Top - kFixedRows && d <= R.Bottom - kFixedRows)
                    Lines.push_back({ Stored(Rows[std::size_t(d)]), Rows[std::size_t(d)] });
        }
    }
    for (int k = 1; k < int(Cols.size()); ++k) {
        if (Limit == 2 && k != R.Left)
            continue;
        if (Limit == 3 && (k < R.Left || k > R.Right))
            continue;
        if (!HiddenCols)
            Columns.push_back({ k, Cols[std::size_t(k)] });
        else if (Limit == 2 || Limit == 3)
            Columns.push_back({ Cols[std::size_t(k)], Cols[std::size_t(k)] });
    }
    if (HiddenCols && Limit != 2 && Limit != 3)
        for (int c = 1; c < M.Cols(); ++c)
            Columns.push_back({ c, c });
    std::vector<TFindCell> Order;
    const bool ByRows = Limit == 1 || (Limit != 2 && LeftRight);
    for (std::size_t a = 0; a < (ByRows ? Lines.size() : Columns.size()); ++a)
        for (std::size_t b = 0; b < (ByRows ? Columns.size() : Lines.size()); ++b) {
            const auto& L = Lines[ByRows ? a : b];
            const auto& C = Columns[ByRows ? b : a];
            Order.push_back({ TPoint(C.first, L.first), L.second, C.second });
        }
    if (Backward)
        std::reverse(Order.begin(), Order.end());
    auto Matches = [&](const TFindCell& F) {
        const String T = UpperCase(M.Reads(F.Row, F.Col));
        return Full ? T == UpperCase(Text) : T.find(UpperCase(Text)) != String::npos;
    };
    std::vector<std::size_t> Found;
    for (std::size_t n = 0; n < Order.size(); ++n)
        if (Matches(Order[n]))
            Found.push_back(n);
    // Going to a match a contracted node keeps out of view (out of the
    // display, or without height in a suppressing grid) opens the outermost
    // contracted node in view holding it (which opens the nodes inside it).
    int Opens = -1;
    if (Goto && !Found.empty() && M.Rows[std::size_t(Order[Found[0]].Row)].InClosed) {
        const int Match = Order[Found[0]].Row;
        for (int i : Rows)
            if (const TModelRow& N = M.Rows[std::size_t(i)]; N.Span > 0 && N.Closed && i < Match && Match < i + N.Span) {
                Opens = i;
                break;
            }
    }

    TFindParams P;
    if (Full)
        P.Include(fnMatchFull);
    if (LeftRight)
        P.Include(fnDirectionLeftRight);
    if (Backward)
        P.Include(fnBackward);
    if (HiddenCols)
        P.Include(fnIncludeHiddenColumns);
    if (HiddenRows)
        P.Include(fnIncludeHiddenRows);
    if (Limit == 1)
        P.Include(fnFindInCurrentRow);
    if (Limit == 2)
        P.Include(fnFindInCurrentCol);
    if (Limit == 3)
        P.Include(fnSelectedCells);
    if (Goto)
        P.Include(fnAutoGoto);
    static const char* const kLimit[] = { "", ", the focus row", ", the focus column", ", the selected cells" };
    std::string What = std::string(How == 3 ? "Replace(" : How == 2 ? "FindAll(" : How == 1 ? "FindFirst(" : "Find(")
        + Quote(Text) + (How == 3 ? " by \"c\"" : "") + (Full ? ", full" : "") + (LeftRight ? ", by rows" : ", by columns")
        + (Backward ? ", backwards" : "") + (HiddenCols ? ", hidden columns too" : "")
        + (HiddenRows ? ", hidden rows too" : "") + kLimit[Limit] + (Goto ? ", go there" : "") + ")";
    auto Name = [](TPoint P) { return std::to_string(P.X) + "," + std::to_string(P.Y); };
    auto Expect = [&](const std::string& Call, TPoint Got, TPoint Want) {
        if (Got.X != Want.X || Got.Y != Want.Y)
            Errors += What + ": " + Call + " found " + Name(Got) + ", not " + Name(Want) + "\n";
    };
    const TPoint None(-1, -1);
    auto At = [&](std::size_t f) { return f < Found.size() ? Order[Found[f]].At : None; };

    if (How == 3) {
        // Each cell found once, its text with every "Text" (any case) made "c".
        // A covered cell is found by its area's text, replaced in the
        // area's base once, whichever of the area's cells is met first.
        int Want = 0;
        std::set<std::pair<int, int>> Replaced;
        for (std::size_t f : Found) {
            const auto [b, bc] = M.BaseOf(Order[f].Row, Order[f].Col);
            if (!Replaced.insert({ b, bc }).second)
                continue;
            TModelRow& Row = M.Rows[std::size_t(b)];
            String& T = Row.Cells[std::size_t(bc)].Text;
            String New;
            const String Upper = UpperCase(T), Pattern = UpperCase(Text);
            for (std::size_t i = 0; i < T.size();) {
                if (Upper.compare(i, Pattern.size(), Pattern) == 0) {
                    New += u"c";
                    i += Pattern.size();
                } else {
                    New += T[i++];
                }
            }
            if (New != T) {
                T = New;
                Row.Modified = true;
                ++Want;
            }
        }
        const int Got = G->Replace(Text, u"c", P);
        if (Got != Want)
            Errors += What + " changed " + std::to_string(Got) + " cells, not " + std::to_string(Want) + "\n";
        return What;
    }
    if (How == 2) {
        int Count = 0;
        const TPoint Got = G->FindAll(Text, P, Count);
        Expect("FindAll", Got, At(0));
        if (Count != int(Found.size()))
            Errors += What + " counted " + std::to_string(Count) + ", not " + std::to_string(Found.size()) + "\n";
    } else {
        const TPoint Got = How == 1 ? G->FindFirst(Text, P) : G->Find(None, Text, P);
        Expect(How == 1 ? "FindFirst" : "Find", Got, At(0));
        // The next searches go on after each cell found, to none after the
        // last, and start over after that.
        if (How == 1) {
            const std::size_t Steps = std::min<std::size_t>(Found.size() + 1, 3);
            for (std::size_t f = 1; f <= Steps; ++f)
                Expect("FindNext " + std::to_string(f), G->FindNext(), f <= Found.size() ? At(f) : At(0));
        }
    }
    if (Goto && Found.empty() && How == 0 && M.CellMode)
        SelectFocusCell();
    if (!Goto || Found.empty())
        return What;
    if (Opens >= 0) {
        // As ExpandNode: its span's nodes open with it, and a row the
        // program hid in the span stays hidden.
        TModelRow& Node = M.Rows[std::size_t(Opens)];
        Node.Closed = false;
        for (int k = Opens + 1; k < Opens + Node.Span && k < int(M.Rows.size()); ++k)
            M.Rows[std::size_t(k)].Closed = false;
        M.UpdateClosed();
        M.SortBaseValid = false;
        NotUndoable = true;
    }
    // The search moves the focus cell; one range selection goes with it
    // from its anchor.
    WantSel.reset();
    SelFree = true;
    // The search goes to its first match when the user can reach it.
    const TFindCell& F = Order[Found[0]];
    const TModelRow& Row = M.Rows[std::size_t(F.Row)];
    const std::vector<int> InView = M.ShownRows();
    const auto d = std::find(InView.begin(), InView.end(), F.Row);
    const auto k = std::find(Cols.begin(), Cols.end(), F.Col);
    // Under disjunct rows the focus goes to the row in sight at the match's
    // place (the first one after a row out of view or without height, the
    // last one after the last), its column staying, and that row alone is
    // selected, as on a match in view. With no row in sight at all it goes
    // to the row in view at the match's place (the next one after a row out
    // of view, the last one after the last).
    int Place = F.Row;
    if ((d == InView.end() || M.Suppressed(Row)) && !InView.empty()) {
        auto Seen = [&](int i) { return !M.Suppressed(M.Rows[std::size_t(i)]); };
        const auto Next = d != InView.end() ? d : std::upper_bound(InView.begin(), InView.end(), F.Row);
        const auto After = std::find_if(Next, InView.end(), Seen);
        const auto Before = std::find_if(InView.rbegin(), InView.rend(), Seen);
        Place = After != InView.end() ? *After
            : Before != InView.rend() ? *Before
            : Next != InView.end()    ? *Next
                                      : InView.back();
    }
    const TModelRow& PlaceRow = M.Rows[std::size_t(Place)];
    if (M.Disjunct && How == 0 && (d == InView.end() || k == Cols.end() || M.Suppressed(Row)) && !PlaceRow.Disabled) {
        M.SelectOnly(&M.Rows[std::size_t(Place)]);
        const TShownArea Area = RowFocusOf(Place, R.Left, FocusRow);
        RowAt(Area.Top).Selected = true;
        WantFocus = TPoint(Area.First, Area.Top);
        return What;
    }
    if (M.Disjunct && How == 0 && WantFocus && (d == InView.end() || k == Cols.end() || Row.Disabled || M.Suppressed(Row))) {
        // A disabled row there is selected but takes no focus: the focus
        // stays where the search started, its row selected with it.
        M.SelectOnly(&M.Rows[std::size_t(Place)]);
        RowAt(WantFocus->Y).Selected = true;
        return What;
    }
    if (d == InView.end() || k == Cols.end() || Row.Disabled || M.Suppressed(Row)) {
        WantFocus.reset();
        FocusFree = true;
        if (M.CellMode)
            SelectFocusCell();
        return What;
    }
    if (M.Disjunct && How == 0) {
        // The match's row is selected alone; the focus column stays, and a
        // covered cell there hands the focus on to its area's first cell in
        // view, whose row is selected too (not on the row the focus stands
        // on: it stays).
        M.SelectOnly(&M.Rows[std::size_t(F.Row)]);
        const TShownArea Area = RowFocusOf(F.Row, R.Left, FocusRow);
        RowAt(Area.Top).Selected = true;
        WantFocus = TPoint(Area.First, Area.Top);
    } else {
        // A covered cell hands the focus on to its area's first cell in view.
        const TShownArea Area = AreaInView(F.Row, int(k - Cols.begin()));
        WantFocus = TPoint(Area.First, Area.Top);
    }
    if (M.CellMode)
        SelectFocusCell();
    return What;
}

// ---- fills ----

// The fills write every cell shown in the normal columns of every row in
// view, numbered by its stored column and shown row; hidden columns and
// rows keep their texts.
std::string TPlay::Fill(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int How = S.A % 4;
    const String Word = kWords[S.C % kWordCount];
    constexpr int Below = 50;
    std::string What;
    switch (How) {
    case 0: G->TextFill(false, Word); What = "TextFill(" + Quote(Word) + ")"; break;
    case 1: G->FormatFill(false, u"c%dr%d"); What = "FormatFill(\"c%dr%d\")"; break;
    case 2: G->RandomFill(false, Below); What = "RandomFill(" + std::to_string(Below) + ")"; break;
    default: G->LinearFill(false); What = "LinearFill()"; break;
    }
    // The grid's random numbers differ from run to run and from one grid to
    // the next in a process; once checked they are replaced by numbers the
    // step chooses, so that what follows plays the same whatever ran before.
    std::minstd_rand Chosen(1u + S.B * 256u + S.C);
    for (int d = 0; d < int(Rows.size()); ++d)
        for (int k = 1; k < int(Cols.size()); ++k) {
            const int DRow = kFixedRows + d;
            // A covered cell's value goes to its area's base: the last one
            // written there stays.
            NoteWriteThrough(Rows[std::size_t(d)], Cols[std::size_t(k)]);
            String& T = M.WriteTo(Rows[std::size_t(d)], Cols[std::size_t(k)]).Text;
            switch (How) {
            case 0: T = Word; break;
            case 1: T = u"c" + IntToStr(Cols[std::size_t(k)]) + u"r" + IntToStr(DRow); break;
            case 2: {
                // Any number below the bound.
                const String Got = G->GetCellEx(Cols[std::size_t(k)], DRow);
                const bool Number = !Got.empty() && Got.size() <= 2
                    && std::all_of(Got.begin(), Got.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
                if (!Number || StrToInt(Got) >= Below)
                    Errors += What + " wrote " + Quote(Got) + " into shown cell " + std::to_string(k) + ","
                        + std::to_string(DRow) + "\n";
                T = IntToStr(int(Chosen() % Below));
                G->SetCellEx(Cols[std::size_t(k)], DRow, T);
                break;
            }
            default: T = IntToStr(Cols[std::size_t(k)]) + u":" + IntToStr(DRow); break;
            }
        }
    return What;
}

// ---- cell ranges ----

int TPlay::ShownRowOfIndex(int i) const
{
    const std::vector<int> Rows = M.ShownRows();
    const auto At = std::find(Rows.begin(), Rows.end(), i);
    return At == Rows.end() ? -1 : kFixedRows + int(At - Rows.begin());
}

TPlay::TShownArea TPlay::AreaInView(int i, int K) const
{
    const std::vector<int> Cols = M.ShownCols();
    const int d = ShownRowOfIndex(i);
    const TModel::TMerge* A = M.AreaOf(i, Cols[std::size_t(K)]);
    TModel::TViewArea V;
    if (!A || !M.InView(*A, V))
        return { K, K, d, d };
    // An area collapsed onto its contracted node's row spans that row alone.
    if (M.Collapsed(*A) && V.FirstRow == M.RowOf(A->Uids.front()))
        V.LastRow = V.FirstRow;
    TShownArea Out { -1, -1, ShownRowOfIndex(V.FirstRow), ShownRowOfIndex(V.LastRow) };
    for (int k = 0; k < int(Cols.size()); ++k)
        if (Cols[std::size_t(k)] >= V.BaseCol && Cols[std::size_t(k)] <= V.LastCol) {
            Out.First = Out.First < 0 ? k : Out.First;
            Out.Last = k;
        }
    return Out;
}

void TPlay::ClearCells(const std::set<std::pair<int, int>>& Cells)
{
    // The grid settles its areas before it looks at them.
    M.SettleMerges();
    std::vector<bool> Whole(M.Merges.size(), false);
    for (std::size_t a = 0; a < M.Merges.size(); ++a) {
        const TModel::TMerge& A = M.Merges[a];
        bool All = true;
        for (int Uid : A.Uids)
            for (int Id : A.ColIds) {
                const int i = M.RowOf(Uid), c = M.ColOf(Id);
                All = All && M.Shown(M.Rows[std::size_t(i)]) && !M.ColHidden[std::size_t(c)] && Cells.contains({ i, c });
            }
        // An area collapsed onto its contracted node's row holds the node's
        // rows out of view, suppressed ones too: it stays. (One of the node
        // row alone collapses nothing.)
        Whole[a] = All && !(M.Collapsed(A) && A.Uids.size() > 1);
    }
    for (const auto& [i, c] : Cells) {
        const TModel::TMerge* A = M.AreaOf(i, c);
        TModelCell& Own = M.Rows[std::size_t(i)].Cells[std::size_t(c)];
        if (!A || Whole[std::size_t(A - M.Merges.data())]) {
            Own = TModelCell();
            continue;
        }
        M.WriteTo(i, c).Text.clear();
        Own.ClearLooks();
        Own.Box = 0;
        Own.On = false;
    }
    std::vector<TModel::TMerge> Kept;
    for (std::size_t a = 0; a < M.Merges.size(); ++a)
        if (!Whole[a])
            Kept.push_back(M.Merges[a]);
    M.Merges = std::move(Kept);
}

std::vector<std::vector<TModelCell>> TPlay::StreamCells(const std::vector<int>& Lines,
    const std::vector<int>& Fields, std::vector<TStreamArea>& Areas, std::vector<std::vector<char>>* Looks,
    bool InSightOnly) const
{
    std::vector<std::vector<TModelCell>> Cells;
    for (int i : Lines) {
        Cells.emplace_back();
        if (Looks)
            Looks->emplace_back();
        for (int c : Fields) {
            Cells.back().push_back(Shows(i, c));
            if (Looks) {
                // A cell whose properties hold only a program's object, a
                // control or a merged area carries them too: the looks they
                // have. A node and the row's level in the outline, which the
                // node column's cell of a row a node spans holds, are no
                // looks: such a cell carries none unless it has others, in
                // an area too where the block holds the area only in part
                // (the stream then holds the cell as a plain one; an area
                // the block holds whole is marked below).
                const TModelCell& Own = M.Rows[std::size_t(i)].Cells[std::size_t(c)];
                bool InNode = false;
                for (int j = 0; j <= i && c == M.NodeCol && !InNode; ++j)
                    InNode = M.Rows[std::size_t(j)].Span > 0 && i < j + M.Rows[std::size_t(j)].Span;
                Looks->back().push_back(
                    Own.Box || Own.HasLooks() || (M.AreaOf(i, c) && !InNode) || Own.Object || Own.Control);
            }
        }
    }
    const std::vector<int> Shown = M.ShownRows(), Cols = M.ShownCols();
    // Where a line stands in the block: -1 when it is not in it.
    auto PosOf = [](const std::vector<int>& List, int v) {
        const auto At = std::find(List.begin(), List.end(), v);
        return At == List.end() ? -1 : int(At - List.begin());
    };
    for (const TModel::TMerge& A : M.Merges) {
        TModel::TViewArea V;
        if (!M.InView(A, V))
            continue;
        // The area's rows and columns in view, each to be in the block, one
        // after the other.
        std::vector<int> RowsIn, ColsIn;
        for (int i : Shown)
            if (i >= V.FirstRow && i <= V.LastRow && !(InSightOnly && M.Suppressed(M.Rows[std::size_t(i)])))
                RowsIn.push_back(PosOf(Lines, i));
        for (int c : Cols)
            if (c >= V.BaseCol && c <= V.LastCol)
                ColsIn.push_back(PosOf(Fields, c));
        bool Whole = RowsIn.size() * ColsIn.size() > 1;
        for (std::size_t n = 0; n < RowsIn.size(); ++n)
            Whole = Whole && RowsIn[n] >= 0 && RowsIn[n] == RowsIn[0] + int(n);
        for (std::size_t n = 0; n < ColsIn.size(); ++n)
            Whole = Whole && ColsIn[n] >= 0 && ColsIn[n] == ColsIn[0] + int(n);
        if (!Whole)
            continue;
        Areas.push_back({ RowsIn[0], ColsIn[0], int(RowsIn.size()), int(ColsIn.size()) });
        for (int l = 0; l < int(RowsIn.size()); ++l)
            for (int f = 0; f < int(ColsIn.size()); ++f)
                if (Looks)
                    (*Looks)[std::size_t(RowsIn[0] + l)][std::size_t(ColsIn[0] + f)] = true;
        for (int l = 0; l < int(RowsIn.size()); ++l)
            for (int f = 0; f < int(ColsIn.size()); ++f)
                if (l > 0 || f > 0) {
                    const int i = Lines[std::size_t(RowsIn[0] + l)], c = Fields[std::size_t(ColsIn[0] + f)];
                    Cells[std::size_t(RowsIn[0] + l)][std::size_t(ColsIn[0] + f)] = M.Rows[std::size_t(i)].Cells[std::size_t(c)];
                }
    }
    return Cells;
}

void TPlay::PlaceStreamCells(int DRow, int K, const std::vector<std::vector<TModelCell>>& Cells,
    const std::vector<TStreamArea>& Areas, const std::vector<std::vector<char>>* Looks, bool WholeLooks)
{
    M.SettleMerges();
    const std::vector<int> Shown = M.ShownRows(), Cols = M.ShownCols();
    // The shown row each line lands on (a row without height takes none),
    // as long as there is one.
    std::vector<int> Lines = PasteLines(DRow, int(Cells.size()));
    while (!Lines.empty() && Lines.back() - kFixedRows >= int(Shown.size()))
        Lines.pop_back();
    auto RowOf = [&](std::size_t l) { return Shown[std::size_t(Lines[l] - kFixedRows)]; };
    std::vector<std::pair<int, int>> Placed;
    // Every caller is a user's paste or drop (or a paste the program asks
    // for as a user's): a read-only cell takes nothing and keeps its area.
    // A covered cell flagged read-only of its own is one too: the paste
    // splits its area where it writes beside it, and the cell, then its
    // own, keeps the flag it was given.
    std::set<std::pair<int, int>> Kept;
    for (std::size_t l = 0; l < Lines.size(); ++l)
        for (std::size_t f = 0; f < Cells[l].size() && K + int(f) < int(Cols.size()); ++f) {
            const std::pair<int, int> At { RowOf(l), Cols[std::size_t(K) + f] };
            if (M.ReadOnlyAt(At.first, At.second)
                || M.Rows[std::size_t(At.first)].Cells[std::size_t(At.second)].ReadOnly)
                Kept.insert(At);
            else
                Placed.push_back(At);
        }
    for (const auto& Cell : Placed)
        M.SplitAreasAt({ Cell });
    for (std::size_t l = 0; l < Lines.size(); ++l)
        for (std::size_t f = 0; f < Cells[l].size() && K + int(f) < int(Cols.size()); ++f) {
            const TModelCell& Source = Cells[l][f];
            if (Kept.contains({ RowOf(l), Cols[std::size_t(K) + f] }))
                continue;
            TModelCell& Cell = M.Rows[std::size_t(RowOf(l))].Cells[std::size_t(Cols[std::size_t(K) + f])];
            if (!Looks) {
                // A program's object or control is no part of what a paste
                // carries: the cell keeps its own.
                const int Object = Cell.Object, Control = Cell.Control;
                const bool ReadOnly = Cell.ReadOnly;
                Cell = Source;
                Cell.Object = Object;
                Cell.Control = Control;
                // The flag comes only where the source cell has it set.
                Cell.ReadOnly = ReadOnly || Source.ReadOnly;
                continue;
            }
            // A plain check box without text is written as its state.
            Cell.Text = SavedText(Source);
            if ((*Looks)[l][f]) {
                Cell.TakeLooks(Source);
                if (Source.Box) {
                    Cell.Box = Source.Box;
                    Cell.On = Source.On;
                }
            } else if (WholeLooks) {
                // The looks of a plain cell; a program's object is no part
                // of what a drop carries: the cell keeps its own.
                Cell.TakeLooks(TModelCell());
            }
        }
    // An area lands over the rows its lines went to, a row without height
    // between them taken in as a row out of view is.
    for (const TStreamArea& A : Areas) {
        const int Left = K + A.Field;
        if (A.Line + A.Lines - 1 < int(Lines.size()) && Left + A.Fields - 1 < int(Cols.size()))
            MergeShown(Lines[std::size_t(A.Line)], Lines[std::size_t(A.Line + A.Lines - 1)], Left, Left + A.Fields - 1);
    }
}

void TPlay::MergeShown(int DTop, int DBottom, int KLeft, int KRight)
{
    const std::vector<int> Shown = M.ShownRows(), Cols = M.ShownCols();
    const int First = Shown[std::size_t(DTop - kFixedRows)], Last = Shown[std::size_t(DBottom - kFixedRows)];
    TModel::TMerge New;
    for (int i = First; i <= Last; ++i)
        New.Uids.push_back(M.Rows[std::size_t(i)].Uid);
    for (int c = Cols[std::size_t(KLeft)]; c <= Cols[std::size_t(KRight)]; ++c)
        New.ColIds.push_back(M.ColId[std::size_t(c)]);
    std::vector<std::pair<int, int>> Met;
    for (int i = First; i <= Last; ++i)
        for (int c = Cols[std::size_t(KLeft)]; c <= Cols[std::size_t(KRight)]; ++c)
            Met.push_back({ i, c });
    EndEditInCells(Met);
    M.SplitAreasAt(Met);
    // A new area over a contracted node's row shows whole.
    New.MadeClosed = M.Rows[std::size_t(First)].Span > 0 && M.Rows[std::size_t(First)].Closed;
    if (New.Uids.size() * New.ColIds.size() > 1)
        M.Merges.push_back(std::move(New));
}

String TPlay::SavedRead(const TModelRow& Row, int c) const
{
    const auto [b, bc] = M.BaseOf(RowIndex(Row), c);
    return SavedText(M.Rows[std::size_t(b)].Cells[std::size_t(bc)]);
}

// MergeRowCells merges the runs of equal texts in neighbouring shown
// columns of a row; SplitAllCells splits every merged cell; IsCell finds
// the first cell holding a text, row by row over the rows in view, in
// every stored column; UsedCellsBounds spans the cells holding text, the
// same way; ColumnHeaders writes the headers from the left and empties
// the others.
std::string TPlay::CellRange(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int How = S.A % 5;
    const String Word = kWords[S.C % kWordCount];
    switch (How) {
    case 0: {
        const int d = S.B % int(Rows.size());
        const int i = Rows[std::size_t(d)];
        // An edit in the row stores its value before the runs are read.
        EndEditReadIn(i, -1);
        // The runs of equal texts as the cells read them (a covered cell its
        // area's), by shown column; each merges its stored columns, hidden
        // ones between included, and takes apart the areas it meets. A row
        // a filter or a contracted node suppresses is merged as any other.
        std::vector<std::pair<int, int>> Runs;
        for (int k = 1; k < int(Cols.size());) {
            int e = k;
            while (e + 1 < int(Cols.size()) && M.Reads(i, Cols[std::size_t(e) + 1]) == M.Reads(i, Cols[std::size_t(k)]))
                ++e;
            if (e > k)
                Runs.push_back({ k, e });
            k = e + 1;
        }
        if (Runs.empty())
            return {};
        for (auto [k, e] : Runs)
            MergeShown(kFixedRows + d, kFixedRows + d, k, e);
        G->MergeRowCells(kFixedRows + d, true);
        return "MergeRowCells(" + std::to_string(kFixedRows + d) + ", true)";
    }
    case 1: {
        // The areas with a row in view come apart, their rows out of view
        // with them; an area wholly out of view stays.
        EndEditInAreas([&](const TModel::TMerge& A) {
            TModel::TViewArea V;
            return M.InView(A, V);
        });
        std::erase_if(M.Merges, [&](const TModel::TMerge& A) {
            TModel::TViewArea V;
            return M.InView(A, V);
        });
        G->SplitAllCells();
        return "SplitAllCells()";
    }
    case 2: {
        TPoint Want(-1, -1);
        // The footer's row, last, as the header row first.
        const int FooterAt = M.Footer == 0 ? int(Rows.size()) : -2;
        for (int d = -1; d < int(Rows.size()) + (FooterAt >= 0 ? 1 : 0) && Want.Y < 0; ++d)
            for (std::size_t c = 0; c < std::size_t(M.Cols()); ++c) {
                const String T = d < 0 ? M.Header[c]
                    : d == FooterAt    ? G->GetCellsEx(int(c), Stored(int(M.Rows.size())))
                                       : M.Rows[std::size_t(Rows[std::size_t(d)])].Cells[c].Text;
                if (T == Word) {
                    Want = TPoint(int(c), kFixedRows + d);
                    break;
                }
            }
        int ACol = -1, ARow = -1;
        const bool Got = G->IsCell(Word, ACol, ARow);
        const std::string What = "IsCell(" + Quote(Word) + ")";
        if (Got != (Want.Y >= 0) || (Got && (ACol != Want.X || ARow != Want.Y)))
            Errors += What + " found " + (Got ? std::to_string(ACol) + "," + std::to_string(ARow) : "nothing")
                + ", not " + (Want.Y >= 0 ? std::to_string(Want.X) + "," + std::to_string(Want.Y) : "nothing") + "\n";
        return What;
    }
    case 3: {
        TRect Want(-1, -1, -1, -1);
        const int FooterAt = M.Footer == 0 ? int(Rows.size()) : -2;
        for (int d = -1; d < int(Rows.size()) + (FooterAt >= 0 ? 1 : 0); ++d)
            for (std::size_t c = 0; c < std::size_t(M.Cols()); ++c) {
                // A covered cell counts with its base's text; the footer's
                // row, last, as the header row first.
                if (d == FooterAt) {
                    if (G->GetCellsEx(int(c), Stored(int(M.Rows.size()))).empty())
                        continue;
                } else if ((d < 0 ? M.Header[c] : M.Reads(Rows[std::size_t(d)], int(c))).empty()) {
                    continue;
                }
                const int r = kFixedRows + d, x = int(c);
                Want = Want.Left < 0 ? TRect(x, r, x, r)
                                     : TRect(std::min(Want.Left, x), std::min(Want.Top, r), std::max(Want.Right, x),
                                           std::max(Want.Bottom, r));
            }
        if (Want.Left < 0)
            Want = TRect(0, 0, 0, 0);
        const TRect Got = G->UsedCellsBounds();
        if (Got.Left != Want.Left || Got.Top != Want.Top || Got.Right != Want.Right || Got.Bottom != Want.Bottom)
            Errors += "UsedCellsBounds is " + std::to_string(Got.Left) + "," + std::to_string(Got.Top) + " to "
                + std::to_string(Got.Right) + "," + std::to_string(Got.Bottom) + ", not " + std::to_string(Want.Left)
                + "," + std::to_string(Want.Top) + " to " + std::to_string(Want.Right) + "," + std::to_string(Want.Bottom)
                + "\n";
        return "UsedCellsBounds()";
    }
    default: {
        const int n = 1 + S.B % M.Cols();
        TStringList Headers;
        std::string Names;
        for (int c = 0; c < M.Cols(); ++c) {
            M.Header[std::size_t(c)] = c < n ? String(1, char16_t(u'A' + c)) : String();
            if (c < n) {
                Headers.Add(M.Header[std::size_t(c)]);
                Names += (c ? "," : "") + U8(M.Header[std::size_t(c)]);
            }
        }
        G->SetColumnHeaders(&Headers);
        return "ColumnHeaders := " + Names;
    }
    }
}

// ---- fixed width and the grid's text files ----

// The normal cells written with the widths the grid measures (the longest
// line of each column written, plus one) and read back with the positions
// those widths give: every cell written comes back where it was, the
// others keep their texts. The columns written are those shown, or every
// stored one with SaveHiddenCells.
std::string TPlay::FixedFile(const TStep& S)
{
    (void)S;
    const std::vector<int> Rows = M.ShownRows();
    std::vector<int> Cols;
    for (int c = 0; c < M.Cols(); ++c)
        if (M.SaveHidden || !M.ColHidden[std::size_t(c)])
            Cols.push_back(c);
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const std::string Path = Folder + "/gridops.txt";
    // Without the fixed lines the file's fields are the normal columns, as
    // the load counts them.
    G->SetSaveFixedCells(false);
    TIntList Widths;
    G->SaveToFixed(Utf8ToString(Path), &Widths);
    std::ifstream In(Path, std::ios::binary);
    std::vector<String> Lines;
    for (std::string L; std::getline(In, L);)
        Lines.push_back(Utf8ToString(L.empty() || L.back() != '\r' ? L : L.substr(0, L.size() - 1)));
    In.close();
    // The widths count characters (UTF-16 units) of the text, not bytes.
    if (!Lines.empty() && Lines[0].starts_with(u"\uFEFF"))
        Lines[0].erase(0, 1);
    std::ostringstream Diff;
    if (Widths.GetCount() != int(Cols.size()) - 1)
        Diff << Widths.GetCount() << " widths, not " << Cols.size() - 1 << "; ";
    if (Lines.size() != Rows.size())
        Diff << Lines.size() << " lines, not " << Rows.size() << "; ";
    for (std::size_t d = 0; d < std::min(Lines.size(), Rows.size()) && Diff.str().empty(); ++d) {
        std::size_t At = 0;
        for (int k = 1; k < int(Cols.size()); ++k) {
            const std::size_t W = std::size_t(Widths[k - 1]);
            String Field = At < Lines[d].size() ? Lines[d].substr(At, W) : String();
            At += W;
            Field.erase(Field.find_last_not_of(u' ') + 1);
            // A line break goes as one space: the field is one line.
            String Want = FixedField(SavedRead(M.Rows[std::size_t(Rows[d])], Cols[std::size_t(k)]));
            Want.erase(Want.find_last_not_of(u' ') + 1);
            if (Field != Want) {
                Diff << "line " << d << " field " << k << " is " << Visible(Field) << ", not " << Visible(Want) << "; ";
                break;
            }
        }
    }
    if (!Diff.str().empty())
        Errors += "SaveToFixed: " + Diff.str() + "\n";
    TIntList Positions;
    int Pos = 1;
    Positions.Add(Pos);
    for (int k = 0; k < Widths.GetCount(); ++k)
        Positions.Add(Pos += Widths[k]);
    // Each cell written takes what was written for it (a covered cell its
    // area's text), over what an edit left open, which the load ends, stored.
    std::vector<std::pair<TModelCell*, String>> Read;
    for (int i : Rows)
        for (std::size_t k = 1; k < Cols.size(); ++k)
            Read.push_back({ &M.Rows[std::size_t(i)].Cells[std::size_t(Cols[k])], Kept(SavedRead(M.Rows[std::size_t(i)], Cols[k])) });
    EndOpenEditHere();
    G->LoadFromFixed(Utf8ToString(Path), &Positions, true, -1);
    G->SetSaveFixedCells(true);
    std::filesystem::remove(Path);
    for (auto& [Cell, Text] : Read)
        Cell->Text = Text;
    LoadedRows(Rows);
    M.SortCol = -2;
    return std::string("SaveToFixed and LoadFromFixed") + (M.SaveHidden ? " with hidden cells" : "");
}

// The grid's text file (and text stream) holds the cells in view, or every
// stored column with SaveHiddenCells, rows a filter suppressed left out of
// the file; loaded into a grid of its own it gives those cells, and loaded
// back it puts every cell where it was.
std::string TPlay::TextFile(const TStep& S)
{
    // The grid's own cell stream or cell file now and then instead, more
    // often with nodes, whose spans and states it brings. (The numbers
    // leave the found sequences' text files text files.)
    if (CellFileInstead(S))
        return CellFileBack(S.A % 2, M.SaveHidden);
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty())
        return {};
    const bool Stream = S.A % 2;
    const std::string Path = Folder + "/gridops.grd";
    auto Want = Written(M.SaveHidden);
    TMemoryStream Data;
    TDedOzovedUrad Loaded(nullptr);
    if (Stream) {
        G->SaveToStream(Data);
        Data.SetPosition(0);
        Loaded.LoadFromStream(Data);
    } else {
        G->SaveToFile(Utf8ToString(Path), S.B % 2);
        Loaded.LoadFromFile(Utf8ToString(Path));
        // Rows a filter suppressed are left out of the file.
        for (std::size_t d = 0; d < Rows.size(); ++d)
            if (M.Suppressed(M.Rows[std::size_t(Rows[d])]))
                for (String& T : Want[d + 1])
                    T.clear();
    }
    const std::string What = std::string(Stream ? "SaveToStream" : "SaveToFile")
        + (M.SaveHidden ? " with hidden cells" : "") + " and back";
    std::ostringstream Diff;
    if (Loaded.GetColCount() != int(Want[0].size()) || Loaded.GetRowCount() != int(Want.size()))
        Diff << "it reads as " << Loaded.GetColCount() << " columns and " << Loaded.GetRowCount() << " rows, not "
             << Want[0].size() << " and " << Want.size();
    for (int r = 0; r < int(Want.size()) && Diff.str().empty(); ++r)
        for (int c = 0; c < int(Want[0].size()); ++c)
            if (Loaded.GetCellEx(c, r) != Kept(Want[std::size_t(r)][std::size_t(c)])) {
                Diff << "cell " << c << "," << r << " reads " << Visible(Loaded.GetCellEx(c, r)) << ", not "
                     << Visible(Kept(Want[std::size_t(r)][std::size_t(c)]));
                break;
            }
    if (!Diff.str().empty())
        Errors += What + ": " + Diff.str() + "\n";
    // A plain check box without text was written as its state, a covered
    // cell as its area's text; an empty text is not written, and its cell
    // keeps what it has. Every data row in the file has its id; a row of
    // which nothing was written (a group header whose text is in a column
    // left out) holds what it held, and its undo entries stay.
    std::vector<std::pair<TModelCell*, String>> Read;
    std::vector<int> Written;
    for (int i : Rows) {
        TModelRow& Row = M.Rows[std::size_t(i)];
        if (Stream || !M.Suppressed(Row)) {
            const std::size_t Before = Read.size();
            for (int c = 0; c < M.Cols(); ++c)
                if (M.SaveHidden || !M.ColHidden[std::size_t(c)])
                    if (String Text = SavedRead(Row, c); !Text.empty())
                        Read.push_back({ &Row.Cells[std::size_t(c)], Kept(Text) });
            if (Read.size() > Before)
                Written.push_back(i);
        }
    }
    // The save read what an edit left open left in its cell and changed
    // nothing; the load begins by ending the edit, also where the file
    // (rows a filter suppressed under empty headers) writes no cell.
    const std::vector<String> HeaderWas = M.Header;
    EndOpenEditHere();
    if (Stream) {
        Data.SetPosition(0);
        G->LoadFromStream(Data);
    } else {
        G->LoadFromFile(Utf8ToString(Path));
        std::filesystem::remove(Path);
    }
    for (auto& [Cell, Text] : Read)
        Cell->Text = Text;
    LoadedRows(Written);
    // The file's first line is the fixed row's, read back into it: undo no
    // longer gives the fixed row (a check-all box's toggle) what it held,
    // unless nothing was written of it (every header text empty), as for a
    // data row.
    for (int c = 0; c < M.Cols(); ++c)
        if ((M.SaveHidden || !M.ColHidden[std::size_t(c)]) && !HeaderWas[std::size_t(c)].empty()) {
            ++M.HeaderUndoEra;
            break;
        }
    // An empty header is not written: the header keeps what it has (an
    // edit left open in it stored as the load began).
    for (int c = 0; c < M.Cols(); ++c)
        if ((M.SaveHidden || !M.ColHidden[std::size_t(c)]) && !HeaderWas[std::size_t(c)].empty())
            M.Header[std::size_t(c)] = Kept(HeaderWas[std::size_t(c)]);
    // The last-row footer's row is the file's last line, read back into
    // that row: a row loaded as any other, so the entries of what was typed
    // there before it became the footer's end too (once a data row again,
    // undo must not write over what the load put there).
    if (M.Footer == 0) {
        std::vector<int> Cols;
        for (int c = 0; c < M.Cols(); ++c)
            if (M.SaveHidden || !M.ColHidden[std::size_t(c)])
                Cols.push_back(c);
        ++M.FooterRow.UndoEra;
        for (int c : Cols)
            if (!M.FooterSums.contains(M.ColId[std::size_t(c)]))
                M.FooterRow.Cells[std::size_t(c)].Text = Kept(SavedText(M.FooterRow.Cells[std::size_t(c)]));
    }
    M.SortCol = -2;
    return What;
}

// The grid's whole cell stream (SaveToBinStream) or cell file
// (SaveToBinFile) read into another grid of the same filter type: the save
// writes the header row, the rows in view (suppressed ones too) and the
// rows out of view inside contracted nodes alone (a contracted node's rows
// are the grid's, folded away; the rows the program or a filter pass hid
// stay out), then the last-row footer's line; it opens the contracted
// nodes for the time and leaves the grid as it was. The other grid holds
// every node of the node column written, each spanning the rows written of
// its span, contracted as it was (its rows out of view again, or in a
// suppressing grid without height), and shows every row once opened; a
// node column not written leaves every row written in view.
std::string TPlay::CellFileBack(bool File, bool Hidden)
{
    // The save opens contracted nodes for the time, which ends an edit left
    // open (found, not mended: a save reads): not played then.
    if (OpenEdit && AnyClosed())
        return {};
    std::vector<int> Cols;
    for (int c = 0; c < M.Cols(); ++c)
        if (Hidden || !M.ColHidden[std::size_t(c)])
            Cols.push_back(c);
    std::vector<int> Lines;
    for (int i = 0; i < int(M.Rows.size()); ++i)
        if (const TModelRow& Row = M.Rows[std::size_t(i)]; !Row.Hidden && (M.Suppress || Row.Pass < 0))
            Lines.push_back(i);
    const int Total = kFixedRows + int(Lines.size()) + (M.Footer == 0 ? 1 : 0);
    const auto NodeAt = std::find(Cols.begin(), Cols.end(), M.NodeCol);
    // A new grid of its own size: the whole grid the file holds (with its
    // hidden columns too) sizes it.
    TDedOzovedUrad Loaded(nullptr);
    Loaded.SetFilterType(M.Suppress ? ftSuppress : ftHide);
    if (NodeAt != Cols.end())
        Loaded.GetCellNode()->SetNodeColumn(int(NodeAt - Cols.begin()));
    const std::string Path = Folder + "/gridops.bin";
    if (File) {
        G->SaveToBinFile(Utf8ToString(Path));
        Loaded.LoadFromBinFile(Utf8ToString(Path));
        std::filesystem::remove(Path);
    } else {
        TMemoryStream Data;
        G->SaveToBinStream(Data);
        Data.SetPosition(0);
        Loaded.LoadFromBinStream(Data);
    }
    const std::string What = std::string(File ? "SaveToBinFile" : "SaveToBinStream")
        + (Hidden ? " with hidden cells" : "") + " read into another grid";
    std::ostringstream Diff;
    int Nodes = 0, Out = 0;
    for (int p = 0; p < int(Lines.size()); ++p) {
        const TModelRow& Row = M.Rows[std::size_t(Lines[std::size_t(p)])];
        // A node column left out of the save (hidden, without the hidden
        // cells) brings no node: a contracted node's rows, written as the
        // grid's rows, come in view as plain rows.
        if (NodeAt == Cols.end())
            continue;
        if (!M.Suppress && Row.InClosed)
            ++Out;
        const int R = kFixedRows + p;
        const TCellGraphic* O = Loaded.ObjectByRealRow(int(NodeAt - Cols.begin()), R);
        const bool Node = O && O->GetCellType() == ctNode;
        int Span = 0;
        for (int q = p; q < int(Lines.size()) && Lines[std::size_t(q)] < Lines[std::size_t(p)] + Row.Span; ++q)
            ++Span;
        if (Node != (Row.Span > 0))
            Diff << "stored row " << R << (Node ? " is a node" : " is no node") << "; ";
        else if (Node && (O->GetCellNode().Span != Span || O->GetCellNode().Contracted != Row.Closed))
            Diff << "stored row " << R << "'s node spans " << O->GetCellNode().Span
                 << (O->GetCellNode().Contracted ? " contracted" : " expanded") << ", not " << Span
                 << (Row.Closed ? " contracted" : " expanded") << "; ";
        Nodes += Row.Span > 0;
        if (M.Suppress && Row.InClosed && Loaded.GetRowHeights(R) != 0)
            Diff << "row " << R << " of a contracted node has its height; ";
    }
    if (Loaded.GetNodeCount() != Nodes)
        Diff << Loaded.GetNodeCount() << " nodes, not " << Nodes << "; ";
    if (Loaded.GetColCount() != int(Cols.size()))
        Diff << Loaded.GetColCount() << " columns, not " << Cols.size() << "; ";
    if (Loaded.GetRowCount() + Loaded.NumHiddenRows() != Total || Loaded.NumHiddenRows() != Out)
        Diff << Loaded.GetRowCount() << " rows in view and " << Loaded.NumHiddenRows() << " out, not "
             << Total - Out << " and " << Out << "; ";
    // Opened, every row written shows; in a suppressing grid a contracted
    // node's rows get a height back (but a row a filter kept without one,
    // written so).
    Loaded.ExpandAll();
    if (Loaded.GetRowCount() != Total)
        Diff << "opened, " << Loaded.GetRowCount() << " rows in view, not " << Total << "; ";
    else if (M.Suppress)
        for (int p = 0; p < int(Lines.size()); ++p)
            if (const TModelRow& Row = M.Rows[std::size_t(Lines[std::size_t(p)])];
                Row.InClosed && !Row.Filtered && Loaded.GetRowHeights(kFixedRows + p) == 0)
                Diff << "opened, row " << kFixedRows + p << " of a contracted node has no height; ";
    if (!Diff.str().empty())
        Errors += What + ": " + Diff.str() + "\n";
    // Every cell written as it shows: a covered cell its area's text (the
    // areas come along), a plain check box's state as its text too.
    std::vector<std::vector<String>> Want(1);
    for (int c : Cols)
        Want[0].push_back(M.Header[std::size_t(c)]);
    for (int i : Lines) {
        Want.emplace_back();
        for (int c : Cols)
            Want.back().push_back(SavedRead(M.Rows[std::size_t(i)], c));
    }
    if (M.Footer == 0)
        Want.push_back(FooterLine(Cols));
    CheckRead(What, Want, [&](int k, int l) { return Loaded.GetCellsEx(k, l); });
    return What;
}

// ---- Tab ----

// Tab goes to the next cell shown in the row, past the merged cell it
// stands on; Shift+Tab to the cell before. Past the row's end the walk goes
// on in the next row a user reaches (PastRowEnd).
std::string TPlay::Tab(const TStep& S, bool InEditor)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int d = S.A % int(Rows.size());
    const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    if (Row.Disabled || M.Suppressed(Row))
        return {};
    const bool Back = S.C % 2;
    const TShownArea From = AreaInView(Rows[std::size_t(d)], 1 + S.B % int(Cols.size() - 1));
    const int First = From.First, Last = From.Last;
    const int DRow = kFixedRows + d;
    // The walk starts on a cell that takes the focus: a merged area at its
    // first cell in view. Tab goes to the cell after the area and hands the
    // focus on from a covered cell to its area's first cell in view;
    // Shift+Tab passes over the cells that are no area's first cell in view.
    auto TakesFocus = [&](int k) {
        const TShownArea A = AreaInView(Rows[std::size_t(d)], k);
        return A.First == k && A.Top == DRow;
    };
    // In editing mode (goEditing, or suspended on a read-only cell) Tab
    // also passes over the cells the user may not edit: a read-only one,
    // its area's base's flag counting.
    auto ReadOnlyAt = [&](int k) {
        const TShownArea A = AreaInView(Rows[std::size_t(d)], k);
        return A.Top >= kFixedRows && M.ReadOnlyAt(Rows[std::size_t(A.Top - kFixedRows)], Cols[std::size_t(A.First)]);
    };
    // Tab passes over an area whose first row in view a user does not
    // reach (disabled, or without height): the focus would go there.
    auto OutOfReach = [&](int k) {
        const TShownArea A = AreaInView(Rows[std::size_t(d)], k);
        if (A.Top < kFixedRows)
            return false;
        const TModelRow& Top = RowAt(A.Top);
        return Top.Disabled || M.Suppressed(Top);
    };
    int To = Back ? First - 1 : Last + 1;
    while (To >= 1 && To < int(Cols.size())
        && ((Back && !TakesFocus(To)) || (!Back && OutOfReach(To)) || ReadOnlyAt(To))) {
        if (Back)
            --To;
        else
            To = AreaInView(Rows[std::size_t(d)], To).Last + 1;
    }
    if (From.Top != DRow)
        return {};
    TShownArea Reached {};
    if (To >= 1 && To < int(Cols.size())) {
        Reached = AreaInView(Rows[std::size_t(d)], To);
    } else if (const std::optional<TPoint> Past = PastRowEnd(d, Back)) {
        Reached = AreaInView(Rows[std::size_t(Past->Y - kFixedRows)], Past->X);
    } else {
        // Every cell a user reaches is read-only: the walk goes round and
        // gives up, the focus staying.
        Reached = From;
    }
    const int Want = Reached.First;
    const TModelRow& ReachedRow = RowAt(Reached.Top);
    if (InEditor) {
        EndOpenEditHere();
    } else {
        GridFocus();
        G->FocusCell(First, DRow);
    }
    G->SetOptions(G->GetOptions() + TGridOptions { goTabs });
    Headless::Key(VK_TAB, Back);
    Pump();
    // The editor the move opens in the cell reached closes again.
    LeaveGrid();
    Pump();
    G->SetOptions(G->GetOptions() - TGridOptions { goTabs });
    WantFocus = TPoint(Want, Reached.Top);
    // Under disjunct row selection the row the focus moves in is selected
    // alone, as by any key that moves it. A cell that opens its editor is
    // clicked to do so, and disjunct cells take that cell as a click's.
    if (M.Disjunct)
        M.SelectOnly(&M.Rows[std::size_t(RowIndex(ReachedRow))]);
    if (M.CellMode && !ReachedRow.Cells[std::size_t(Cols[std::size_t(Want)])].Box)
        M.SelCells = { { Cols[std::size_t(Want)], Reached.Top } };
    return std::string(Back ? "Shift+Tab" : "Tab") + " from shown cell " + std::to_string(First) + ","
        + std::to_string(DRow);
}

// Past the row's end Tab goes on in the next row in view a user reaches
// (enabled, with height) that holds a cell it stops at: the first cell
// there that takes the focus (an area's first cell in view on the area's
// first row) and is not read-only; after the last row it goes round to the
// first ones. Shift+Tab goes to the last cell not read-only of the row
// before that a user reaches (round to the last ones), handed on to its
// area's first cell in view (an area whose first row in view is out of the
// user's reach is passed). The cell reached, as a shown column and row;
// none when no row holds one (the start row's own cells included).
std::optional<TPoint> TPlay::PastRowEnd(int d, bool Back)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    const int N = int(Rows.size());
    auto Reaches = [&](int e) {
        const TModelRow& R = M.Rows[std::size_t(Rows[std::size_t(e)])];
        return !R.Disabled && !M.Suppressed(R);
    };
    auto ReadOnly = [&](int e, int k) {
        const TShownArea A = AreaInView(Rows[std::size_t(e)], k);
        return A.Top >= kFixedRows && M.ReadOnlyAt(Rows[std::size_t(A.Top - kFixedRows)], Cols[std::size_t(A.First)]);
    };
    for (int Step = 1; Step <= N; ++Step) {
        const int e = ((Back ? d - Step : d + Step) % N + N) % N;
        if (!Reaches(e))
            continue;
        if (!Back) {
            for (int k = 1; k < int(Cols.size()); ++k) {
                const TShownArea A = AreaInView(Rows[std::size_t(e)], k);
                if (A.First == k && A.Top == kFixedRows + e && !ReadOnly(e, k))
                    return TPoint(k, kFixedRows + e);
            }
            continue;
        }
        // A cell of an area whose first row in view a user does not reach
        // is passed as well: the focus would go there.
        for (int k = int(Cols.size()) - 1; k >= 1; --k) {
            const TShownArea A = AreaInView(Rows[std::size_t(e)], k);
            if (!ReadOnly(e, k) && A.Top >= kFixedRows && Reaches(A.Top - kFixedRows))
                return TPoint(k, kFixedRows + e);
        }
    }
    return std::nullopt;
}

// ---- nodes a program adds ----

// AddNode makes a row in view a node over the rows below it (a node row
// anew, a cell holding a check box not at all); RemoveNode makes a node a
// plain row again (its rows come back in view).
std::string TPlay::Nodes(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    // While grouped the headers are the nodes (UnGroup takes every node row
    // for a header): the grid refuses the program's node calls and changes
    // nothing.
    if (Grouped()) {
        if (Rows.empty())
            return {};
        const int d = S.B % int(Rows.size());
        const bool Add = S.A % 2 == 0;
        std::string Raised;
        try {
            if (Add)
                G->AddNode(Stored(Rows[std::size_t(d)]), 2 + S.C % 2);
            else
                G->RemoveNode(Stored(Rows[std::size_t(d)]));
        } catch (const Exception& E) {
            Raised = U8(E.GetMessage());
        }
        const std::string What = std::string(Add ? "AddNode(" : "RemoveNode(") + std::to_string(Stored(Rows[std::size_t(d)]))
            + (Add ? ", " + std::to_string(2 + S.C % 2) : "") + ")";
        if (Raised.empty())
            Errors += What + " while grouped did not refuse\n";
        return What + ", refused: " + Raised;
    }
    if (S.A % 2 == 0) {
        // Under HotmailRowSelect column 0 holds the row check boxes. A row
        // the program or a filter took out inside the new node's span stays
        // out of view when the node opens again.
        if (Rows.empty() || (M.Hotmail && M.NodeCol == 0))
            return {};
        const int d = S.B % int(Rows.size());
        const int i = Rows[std::size_t(d)];
        const int Asked = 2 + S.C % 2;
        int Span = Asked;
        if (i + Span > int(M.Rows.size()))
            return {};
        // A lower column count cut the node column off: no cell can hold
        // the node, and none is made.
        if (M.NodeCol >= M.Cols()) {
            const std::string What = "AddNode(" + std::to_string(Stored(i)) + ", " + std::to_string(Span) + ")";
            G->AddNode(Stored(i), Span);
            if (G->GetNodeCount() != 0 || G->IsNode(kFixedRows + d))
                Errors += What + " made a node with the node column cut off\n";
            return What + ", the node column cut off: none made";
        }
        // A node is the node-column cell's object: a cell holding a check
        // box has no room for one, and the grid makes none (the box keeps
        // its state).
        if (M.Rows[std::size_t(i)].Cells[std::size_t(M.NodeCol)].Box) {
            const std::string What = "AddNode(" + std::to_string(Stored(i)) + ", " + std::to_string(Span) + ")";
            G->AddNode(Stored(i), Span);
            if (G->IsNode(kFixedRows + d))
                Errors += What + " made a node on a cell holding a check box\n";
            return What + " on a check box: none made";
        }
        // A node row's own areas collapse onto it while it is contracted
        // (MergeCollaps): a node is not made on the base row of an area over
        // several rows.
        if (std::any_of(M.Merges.begin(), M.Merges.end(),
                [&](const TModel::TMerge& A) { return A.Uids.size() > 1 && A.Uids.front() == M.Rows[std::size_t(i)].Uid; }))
            return {};
        // On a row that is a node already the node is made again over the
        // span asked for: the old one goes first as RemoveNode takes it
        // (opened, the nodes inside it open too).
        const bool Again = M.Rows[std::size_t(i)].Span > 0;
        if (Again) {
            // A contracted node opens: its rows come into view.
            if (M.Rows[std::size_t(i)].Closed)
                EndOpenEditHere();
            if (M.Rows[std::size_t(i)].Closed)
                for (int k = i + 1; k < i + M.Rows[std::size_t(i)].Span && k < int(M.Rows.size()); ++k)
                    M.Rows[std::size_t(k)].Closed = false;
            M.Rows[std::size_t(i)].Span = 0;
            M.Rows[std::size_t(i)].Closed = false;
            M.UpdateClosed();
        }
        // The span counts stored rows, those out of view too. Nodes nest:
        // the spans around the new node hold it (it ends where the innermost
        // of them ends), and it holds whole every node it takes in.
        int End = i + Span;
        for (int k = 0; k < i; ++k)
            if (const int KSpan = M.Rows[std::size_t(k)].Span; KSpan > 0 && k + KSpan > i)
                End = std::min(End, k + KSpan);
        for (int k = i + 1; k < End; ++k)
            if (const int KSpan = M.Rows[std::size_t(k)].Span; KSpan > 0)
                End = std::max(End, k + KSpan);
        Span = End - i;
        M.Rows[std::size_t(i)].Span = Span;
        M.Rows[std::size_t(i)].Closed = false;
        M.SortBaseValid = false;
        G->AddNode(Stored(i), Asked);
        FocusFree = true;
        const std::string What = "AddNode(" + std::to_string(Stored(i)) + ", " + std::to_string(Asked) + ")"
            + (Again ? " on a node row: made anew" : "");
        // One node a row, counted once, and its row at the level of the
        // spans that hold it (a node made again over its own row too).
        const int Count = int(std::count_if(M.Rows.begin(), M.Rows.end(), [](const TModelRow& Row) { return Row.Span > 0; }));
        if (G->GetNodeCount() != Count)
            Errors += What + ": the grid counts " + std::to_string(G->GetNodeCount()) + " nodes, not "
                + std::to_string(Count) + "\n";
        if (G->GetNodeLevel(kFixedRows + d) != M.NodeLevel(i))
            Errors += What + ": the node stands at level " + std::to_string(G->GetNodeLevel(kFixedRows + d))
                + ", not " + std::to_string(M.NodeLevel(i)) + "\n";
        return What;
    }
    std::vector<int> Nodes;
    for (int i = 0; i < int(M.Rows.size()); ++i)
        if (M.Rows[std::size_t(i)].Span > 0 && M.Shown(M.Rows[std::size_t(i)]))
            Nodes.push_back(i);
    if (Nodes.empty())
        return {};
    const int i = Nodes[std::size_t(S.B) % Nodes.size()];
    // RemoveNode expands the node first: a contracted one shows its whole
    // span, the nodes inside it open.
    if (M.Rows[std::size_t(i)].Closed)
        EndOpenEditHere();
    if (M.Rows[std::size_t(i)].Closed)
        for (int k = i + 1; k < i + M.Rows[std::size_t(i)].Span && k < int(M.Rows.size()); ++k)
            M.Rows[std::size_t(k)].Closed = false;
    M.Rows[std::size_t(i)].Span = 0;
    M.Rows[std::size_t(i)].Closed = false;
    M.UpdateClosed();
    M.SortBaseValid = false;
    G->RemoveNode(Stored(i));
    FocusFree = true;
    return "RemoveNode(" + std::to_string(Stored(i)) + ")";
}

// ---- whole rows dragged ----

// Whole rows dragged inside the grid: one range of rows, or the disjunct
// selected rows, as text or in the grid's own format, from the normal
// columns or (OleEntireRows) every shown column, dropped on a row in view
// (among the dragged ones too) or below the last row (OleAppendRows).
// With OleInsertRows as many rows go in there (or after the last row) and
// the rows land in them, otherwise over the rows from the one dropped on.
// Text lands as a paste (fixed cells left alone, one undo sequence, the rows
// marked modified); the grid's own format loads each cell whole (its looks
// and check box when it has any), gives inserted rows the dragged rows'
// heights, and ends the undo of the rows it writes; each cell lands with
// its looks whole, none where it had none. A move then takes out
// (OleRemoveRows) or empties exactly the dragged rows, wherever the insertion
// moved them, but for those the drop wrote (one holding a text or a box in a
// hidden column, which did not travel, is emptied, not taken out); a copy
// leaves them. Rows out of
// view keep their places; a range taken out under a filter goes from the
// unfiltered grid, which is filtered again.
std::string TPlay::DropRows(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.size() < 2 || Cols.size() < 2)
        return {};
    const bool Insert = S.B & 1, Remove = S.B & 2, Move = S.B & 4, Fmt = S.B & 8;
    const bool Entire = S.B & 16, Append = Entire && (S.B & 32);
    // The dragged rows, by their places in view.
    std::vector<int> Dragged;
    if (M.Disjunct) {
        for (int d = 0; d < int(Rows.size()); ++d)
            if (M.Rows[std::size_t(Rows[std::size_t(d)])].Selected)
                Dragged.push_back(d);
    } else {
        const int n = 1 + S.C % 3;
        if (n > int(Rows.size()))
            return {};
        const int From = S.A % (int(Rows.size()) - n + 1);
        for (int d = From; d < From + n; ++d)
            Dragged.push_back(d);
    }
    const int n = int(Dragged.size());
    if (n == 0 || (Insert || Append ? 0 : 0) || int(M.Rows.size()) + n > kMaxRows)
        return {};
    for (int d : Dragged)
        if (!Reachable(TGridRect { 1, kFixedRows + d, 1, kFixedRows + d }))
            return {};
    const int To = (S.A / 16 + S.C) % int(Rows.size());
    // Rows dropped over land on rows that take them.
    if (!Insert && !Append
        && (To + n > int(Rows.size()) || !Reachable(TGridRect { 1, kFixedRows + To, 1, kFixedRows + To + n - 1 })))
        return {};
    if (Append && !Insert && !Reachable(TGridRect { 1, kFixedRows + int(Rows.size()) - 1, 1, kFixedRows + int(Rows.size()) - 1 }))
        return {};
    if (Insert && !Append && !Reachable(TGridRect { 1, kFixedRows + To, 1, kFixedRows + To }))
        return {};
    // Rows inserted below a contracted group stand in no group (see
    // InsertRow).
    // The columns that travel (shown ones): the normal columns, or every one.
    const int FromCol = Entire ? 0 : 1, ToCol = int(Cols.size()) - 1;
    // The text has the cells as they show (a covered cell its area's
    // text); the grid's own format has them as a copy writes them, with
    // the merged areas it holds whole.
    std::vector<int> Lines, Fields;
    std::vector<int> Heights;
    std::vector<int> DraggedUids;
    for (int d : Dragged) {
        const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
        DraggedUids.push_back(Row.Uid);
        Heights.push_back(Row.Height);
        Lines.push_back(Rows[std::size_t(d)]);
    }
    for (int k = FromCol; k <= ToCol; ++k)
        Fields.push_back(Cols[std::size_t(k)]);
    std::vector<TStreamArea> Areas;
    std::vector<std::vector<char>> Looks;
    const std::vector<std::vector<TModelCell>> Cells = StreamCells(Lines, Fields, Areas, &Looks);
    std::vector<std::vector<TModelCell>> Texts;
    for (int i : Lines) {
        Texts.emplace_back();
        for (int c : Fields)
            Texts.back().push_back(Shows(i, c));
    }

    // Below a last row a filter suppressed the drop finds no row: nothing
    // lands and nothing is moved. The floating footer's row, or its spare
    // row, is there instead: a drop on it is a drop below the last data row.
    const bool Nowhere = Append && M.Footer < 0 && M.Suppressed(M.Rows[std::size_t(Rows.back())]);
    TDragDropSettings& D = *G->GetDragDropSettings();
    D.SetOleDropTarget(true);
    D.SetOleDropSource(true);
    D.SetOleCopyAlways(!Move);
    D.SetOleInsertRows(Insert);
    D.SetOleRemoveRows(Remove);
    D.SetOleEntireRows(Entire);
    D.SetOleAppendRows(Append);
    G->GetNavigation()->SetAllowFmtClipboard(Fmt);
    G->SetOptions(G->GetOptions() + TGridOptions { goRowSelect });
    GridFocus();
    if (!M.Disjunct)
        G->SetSelection(TGridRect { 1, kFixedRows + Dragged.front(), int(Cols.size()) - 1, kFixedRows + Dragged.back() });
    // The pointer on row r itself: its top from the fixed column, which no
    // merged area covers (a covered cell's rectangle is its area's).
    auto Screen = [this](int c, int r, int DY) {
        const TRect R = G->CellRect(c, r);
        return G->ClientToScreen(TPoint(R.Left + 4, G->CellRect(0, r).Top + DY));
    };
    if (auto* Clock = dynamic_cast<TManualClock*>(&GetClock()))
        Headless::PassTime(*Clock, 2000);
    const int LastRow = kFixedRows + int(Rows.size()) - 1;
    const TPoint Start = Screen(1, kFixedRows + Dragged.front(), 4);
    const TPoint Target = Append ? Screen(1, LastRow, G->GetRowHeights(LastRow) + 6) : Screen(1, kFixedRows + To, 4);
    Headless::MouseDown(Form->ClientToScreen(TPoint(Other->GetLeft() + Other->GetWidth() + 40, Other->GetTop() + 8)));
    Pump();
    Headless::MouseMove(TPoint(Start.X + 12, Start.Y + 6));
    Headless::MouseMove(Target);
    Headless::MouseUp(Target);
    G->RunSelectionDrag(1, kFixedRows + Dragged.front(), Start, false);
    Pump();
    ReleaseCapture();
    G->SetOptions(G->GetOptions() - TGridOptions { goRowSelect });
    G->GetNavigation()->SetAllowFmtClipboard(M.FmtClip);
    D.SetOleAppendRows(false);
    D.SetOleEntireRows(false);
    D.SetOleInsertRows(false);
    D.SetOleRemoveRows(false);
    D.SetOleCopyAlways(false);
    D.SetOleDropSource(false);
    D.SetOleDropTarget(false);
    FocusFree = true;
    SelFree = true;
    if (Nowhere)
        return "drag below a last row out of sight: nothing lands";

    // The rows inserted, before the row dropped on or after every stored
    // row; without them a drop below the last row lands on the last row.
    const int At = Append ? int(Rows.size()) - (Insert ? 0 : 1) : To;
    if (Insert) {
        const int Before = Append ? int(M.Rows.size()) : Rows[std::size_t(To)];
        // Rows inserted inside a node's span join it.
        M.GrowSpans(Before, n);
        for (int r = 0; r < n; ++r) {
            TModelRow Row = NewRow();
            Row.Cells[0].Text.clear();
            M.Rows.insert(M.Rows.begin() + Before + r, std::move(Row));
        }
    }
    // Rows inserted inside a merged area take it apart.
    M.SettleMerges();
    std::vector<int> View = M.ShownRows();
    auto RowOfView = [&](int d) -> TModelRow& { return M.Rows[std::size_t(View[std::size_t(d)])]; };
    // What lands: line r on row At + r, field k on shown column FromCol + k.
    TUndoStep Pasted { {}, true };
    std::vector<int> Written;
    for (int r = 0; r < n && At + r < int(View.size()); ++r) {
        TModelRow& Row = RowOfView(At + r);
        bool Any = false;
        // The grid's own format places its cells below, all at once.
        for (int k = 0; k < int(Texts[std::size_t(r)].size()) && !Fmt; ++k) {
            const int c = Cols[std::size_t(FromCol + k)];
            const TModelCell& Source = Texts[std::size_t(r)][std::size_t(k)];
            // A paste leaves the fixed column alone, and the empty last field
            // of a range's last line, which no line break ends, is no field.
            // A read-only cell takes nothing.
            if (FromCol + k == 0
                || (!M.Disjunct && r == n - 1 && k + 1 == int(Texts[std::size_t(r)].size()) && Source.Text.empty())
                || M.ReadOnlyAt(View[std::size_t(At + r)], c))
                continue;
            // A covered cell's text goes to its area's base.
            const auto [b, bc] = M.BaseOf(View[std::size_t(At + r)], c);
            TModelCell& Cell = M.Rows[std::size_t(b)].Cells[std::size_t(bc)];
            Pasted.Changes.push_back(PasteChange(View[std::size_t(At + r)], c, Source.Text));
            // A plain box takes the state: the one the area shows.
            if (TModelCell& Box = M.BoxShown(View[std::size_t(At + r)], c); Box.Box == 'p')
                Box.On = Source.Text == u"Y";
            else
                Cell.Text = Source.Text;
            Any = true;
        }
        Row.Modified = Row.Modified || Any;
        if (Fmt) {
            Written.push_back(View[std::size_t(At + r)]);
            if (Insert)
                Row.Height = Heights[std::size_t(r)];
        }
    }
    // Each dragged cell takes its looks whole to the cell it lands on, and
    // one without looks leaves none there: the rows arrive as they were.
    if (Fmt)
        PlaceStreamCells(kFixedRows + At, FromCol, Cells, Areas, &Looks, true);
    // A paste that places no field registers nothing.
    if (Fmt)
        LoadedRows(Written);
    else if (!Pasted.Changes.empty())
        Register(std::move(Pasted));
    const int DroppedTop = At, DroppedBottom = At + n - 1;
    std::vector<int> Copies;
    for (int d = DroppedTop; d <= DroppedBottom && d < int(View.size()) && Fmt && Entire; ++d)
        Copies.push_back(RowOfView(d).Uid);
    // The source after the drop, by its places in view.
    if (Move) {
        std::vector<int> Source;
        if (M.Disjunct) {
            for (int d = 0; d < int(View.size()); ++d)
                if ((d < DroppedTop || d > DroppedBottom)
                    && std::find(DraggedUids.begin(), DraggedUids.end(), RowOfView(d).Uid) != DraggedUids.end())
                    Source.push_back(d);
        } else {
            const int Top = Dragged.front(), Bottom = Dragged.back();
            for (int d = Top; d <= Bottom; ++d) {
                int Now = d;
                if (Insert && !Append && To <= Top)
                    Now += n;
                else if (Insert && !Append && To > Top && To <= Bottom && d >= To)
                    Now += n;
                if (Now < DroppedTop || Now > DroppedBottom)
                    Source.push_back(Now);
            }
        }
        if (Remove) {
            // A row holding a text or a box in a hidden column, which did
            // not travel, stays: its normal cells are emptied, each run of
            // such rows as one block.
            auto HoldsHidden = [&](const TModelRow& Row) {
                for (int c = 0; c < M.Cols(); ++c)
                    if (const TModelCell& Cell = Row.Cells[std::size_t(c)];
                        M.ColHidden[std::size_t(c)] && (!Cell.Text.empty() || Cell.Box))
                        return true;
                return false;
            };
            std::vector<int> Uids;
            std::set<std::pair<int, int>> Block;
            for (std::size_t x = 0; x < Source.size(); ++x) {
                const int d = Source[x];
                if (!HoldsHidden(RowOfView(d))) {
                    Uids.push_back(RowOfView(d).Uid);
                    continue;
                }
                for (int k = 1; k < int(Cols.size()); ++k)
                    if (!M.ReadOnlyAt(View[std::size_t(d)], Cols[std::size_t(k)]))
                        Block.insert({ View[std::size_t(d)], Cols[std::size_t(k)] });
                if (x + 1 == Source.size() || Source[x + 1] != d + 1 || !HoldsHidden(RowOfView(d + 1))) {
                    ClearCells(Block);
                    Block.clear();
                }
            }
            // The spans holding them shrink (no node row is dragged).
            std::vector<int> Gone;
            for (int Uid : Uids)
                Gone.push_back(M.RowOf(Uid));
            std::sort(Gone.begin(), Gone.end());
            M.ShrinkSpans(Gone);
            for (int Uid : Uids)
                M.Rows.erase(M.Rows.begin() + M.RowOf(Uid));
            if (M.Disjunct) {
                M.SelectOnly(nullptr);
            } else if (M.FilterMode == TModel::fmActive && !Uids.empty()) {
                M.UndoActivePass();
                M.FilterPass(M.Active);
            }
        } else if (M.Disjunct) {
            // Row by row, every stored column; a read-only cell is copied,
            // not taken out.
            for (int d : Source) {
                std::set<std::pair<int, int>> Line;
                for (int c = 0; c < M.Cols(); ++c)
                    if (!M.ReadOnlyAt(View[std::size_t(d)], c))
                        Line.insert({ View[std::size_t(d)], c });
                ClearCells(Line);
            }
        } else {
            // Each run of the source's rows as one block of shown cells.
            for (std::size_t a = 0; a < Source.size();) {
                std::size_t e = a;
                while (e + 1 < Source.size() && Source[e + 1] == Source[e] + 1)
                    ++e;
                std::set<std::pair<int, int>> Block;
                for (std::size_t x = a; x <= e; ++x)
                    for (int k = 1; k < int(Cols.size()); ++k)
                        if (!M.ReadOnlyAt(View[std::size_t(Source[x])], Cols[std::size_t(k)]))
                            Block.insert({ View[std::size_t(Source[x])], Cols[std::size_t(k)] });
                ClearCells(Block);
                a = e + 1;
            }
        }
    }
    // The program gives ids to the rows without one, and fresh ones to the
    // rows that took a dragged row's id (a filter may have taken them out).
    for (int i = 0; i < int(M.Rows.size()); ++i) {
        TModelRow& Row = M.Rows[std::size_t(i)];
        if (Row.Cells[0].Text.empty() || std::find(Copies.begin(), Copies.end(), Row.Uid) != Copies.end()) {
            Row.Cells[0].Text = NewId();
            G->SetCellsEx(0, Stored(i), Row.Cells[0].Text);
        }
    }
    M.UpdateClosed();
    M.SortBaseValid = false;
    FocusFree = true;
    SelFree = true;
    std::string What = std::string(Move ? "move " : "copy ") + std::to_string(n)
        + (M.Disjunct ? " selected rows" : " rows from shown row " + std::to_string(kFixedRows + Dragged.front()));
    What += Append ? " below the last row" : " onto shown row " + std::to_string(kFixedRows + To);
    return What + (Fmt ? ", the grid's own format" : ", as text") + (Entire ? ", whole rows" : "")
        + (Insert ? ", inserted" : "") + (Remove ? ", the dragged rows taken out" : "");
}

// ---- the floating footer, the sort switches, group calculations ----

namespace {

// Two decimals as the grid writes a number: rounded as a person rounds the
// printed digits, so a tie (0.625) goes away from zero, where printf would
// take the even neighbour.
String Fixed2(double Value)
{
    char Exact[400];
    std::snprintf(Exact, sizeof Exact, "%.30f", std::fabs(Value));
    if (const char* Dot = std::strchr(Exact, '.'); Dot && Dot[3] == '5' && std::strspn(Dot + 4, "0") == std::strlen(Dot + 4))
        Value += std::copysign(0.001, Value);
    char Buf[400];
    std::snprintf(Buf, sizeof Buf, "%.2f", Value);
    return Utf8ToString(Buf);
}

} // namespace

// The sum the footer's cell of stored column c shows: over the rows in view
// above it (suppressed ones too), or with CalculateHiddenRows over every
// stored row while any is out of view; rows grouping made (headers) are no
// data, and a cell a merged area covers counts with its area.
double TPlay::FooterSum(int c) const
{
    const bool All = M.CalcHidden && M.AnyHiddenRow();
    // A group calculation may have made the cell an average, a minimum or
    // a maximum: the average divides by every row of the range but the
    // headers in view (a header out of view counts as any row out of view).
    const auto Kind = M.FooterCalc.find(M.ColId[std::size_t(c)]);
    const int How = Kind == M.FooterCalc.end() ? 1 : Kind->second;
    double Sum = 0;
    std::optional<double> Least, Most;
    // Calculated: cells a group calculation wrote into a program's node
    // rows, no values of the column (the count of rows counts their rows).
    std::size_t Headers = 0, Calculated = 0;
    for (int i = 0; i < int(M.Rows.size()); ++i) {
        const TModelRow& Row = M.Rows[std::size_t(i)];
        if (M.Shown(Row) && (Row.Header || Row.NodeCol >= 0))
            ++Headers;
        if ((!All && !M.Shown(Row)) || Row.Header || Row.NodeCol >= 0)
            continue;
        if (M.HoldsGroupCalc(i, c)) {
            ++Calculated;
            continue;
        }
        if (M.BaseOf(i, c).second != c)
            continue;
        // Over the rows in view an area counts at its first row in view,
        // where it shows its number (its base row may be out of view); over
        // the stored rows at its base.
        TModel::TViewArea In;
        if (const TModel::TMerge* A = M.AreaOf(i, c);
            A && (All ? M.BaseOf(i, c).first != i : !M.InView(*A, In) || In.FirstRow != i))
            continue;
        // A text that is no number is skipped; the average divides by its
        // row all the same.
        const std::optional<double> V = NumberOf(M.Reads(i, c));
        if (!V)
            continue;
        Sum += *V;
        Least = std::min(Least.value_or(*V), *V);
        Most = std::max(Most.value_or(*V), *V);
    }
    const std::size_t Range = (All ? M.Rows.size() : M.ShownRows().size()) - Headers;
    switch (How) {
    case 2: return Range > Calculated ? Sum / double(Range - Calculated) : 0;
    case 5: return double(Range);
    case 3: return Least.value_or(0);
    case 4: return Most.value_or(0);
    default: return Sum;
    }
}

// The footer's cell of stored column c as the grid writes it: a count of
// rows as a whole number, the other calculations with two decimals.
String TPlay::FooterText(int c) const
{
    const auto Kind = M.FooterCalc.find(M.ColId[std::size_t(c)]);
    if (Kind != M.FooterCalc.end() && Kind->second == 5)
        return IntToStr(int(FooterSum(c)));
    return Fixed2(FooterSum(c));
}

// The floating footer switched on in a style or off; CalculateHiddenRows
// switched; or, in the last-row style, a column's footer cell made to sum
// the column and every footer sum calculated afresh.
std::string TPlay::Footer(const TStep& S)
{
    TFloatingFooter& F = *G->GetFloatingFooter();
    static const TFooterStyle kStyles[] = { fsFixedLastRow, fsColumnPreview, fsCustomPreview, fsCustomPaint };
    static const char* const kStyleName[] = { "the last row", "a column preview", "a custom preview", "custom paint" };
    switch (S.A % 4) {
    case 0:
    case 1: {
        // Grouped, the last-row footer's row comes back as a data row after
        // the groups, in no group; its text of the grouped column comes
        // back with it at UnGroup (see ModelUnGroup).
        if (M.Footer >= 0) {
            // The sums go with the footer: the program takes them off first.
            for (int Id : M.FooterSums)
                if (const int c = M.ColOf(Id); c >= 0)
                    F.SetColumnCalc(c, acNONE);
            const std::string What = std::string("footer (") + kStyleName[M.Footer] + ") off";
            if (M.Footer == 0) {
                if (Grouped() && M.FooterIsGroupFooter()) {
                    M.GroupFooterOut = true;
                    M.GroupFooterEra = M.FooterRow.UndoEra;
                }
                // The footer's row is a data row again, with the sums it
                // holds as the grid calculated them last.
                for (int Id : M.FooterSums)
                    if (const int c = M.ColOf(Id); c >= 0)
                        M.FooterRow.Cells[std::size_t(c)].Text = G->GetCellsEx(c, Stored(int(M.Rows.size())));
                M.Rows.push_back(std::move(M.FooterRow));
                M.FooterRow = TModelRow();
            }
            M.FooterSums.clear();
            M.Footer = -1;
            M.SortBaseValid = false;
            F.SetVisible(false);
            return What;
        }
        const int Style = S.B % 4;
        if (Style == 0) {
            // The grid's last row becomes the footer's: a data row in view
            // that no node holds and nobody selected.
            if (M.Rows.size() < 2 || Shown() < 2)
                return {};
            const TModelRow& Last = M.Rows.back();
            const int LastAt = int(M.Rows.size()) - 1;
            if (!M.Shown(Last) || M.Suppressed(Last) || Last.Span > 0 || Last.Selected || Last.SelUnknown)
                return {};
            for (int c = 0; c < M.Cols(); ++c)
                if (M.AreaOf(LastAt, c))
                    return {};
            for (int i = 0; i < LastAt; ++i)
                if (M.Rows[std::size_t(i)].Span > 0 && i + M.Rows[std::size_t(i)].Span > LastAt)
                    return {};
            M.FooterRow = std::move(M.Rows.back());
            M.Rows.pop_back();
            if (Grouped() && M.WasGroupFooter(M.FooterRow))
                M.GroupFooterOut = false;
            // The focus leaves the footer's row for the row above it.
            FocusFree = true;
        }
        M.Footer = Style;
        M.SortBaseValid = false;
        F.SetFooterStyle(kStyles[Style]);
        F.SetVisible(true);
        // Where else the focus goes, it is not on the footer's row.
        if (Style == 0 && G->GetRow() == G->GetRowCount() - 1)
            Errors += "the focus stays on the footer's row\n";
        return std::string("footer (") + kStyleName[Style] + ") on";
    }
    case 2:
        M.CalcHidden = !M.CalcHidden;
        F.SetCalculateHiddenRows(M.CalcHidden);
        return std::string("CalculateHiddenRows := ") + (M.CalcHidden ? "true" : "false");
    default: {
        if (M.Footer != 0 || M.Cols() < 2)
            return {};
        const int c = 1 + S.B % (M.Cols() - 1);
        // A data check box's state is its text: no sum goes there.
        if (M.FooterRow.Cells[std::size_t(c)].Box)
            return {};
        std::string What;
        if (M.FooterSums.insert(M.ColId[std::size_t(c)]).second) {
            F.SetColumnCalc(c, acSUM);
            What = "ColumnCalc[" + std::to_string(c) + "] := acSUM, ";
        }
        G->CalcFooter(-1);
        What += "CalcFooter(-1)";
        for (int Id : M.FooterSums) {
            const int k = M.ColOf(Id);
            if (k < 0)
                continue;
            const String Want = FooterText(k);
            const String Got = G->GetCellsEx(k, Stored(int(M.Rows.size())));
            if (Got != Want)
                Errors += What + ": the footer's sum of stored column " + std::to_string(k) + " is " + Quote(Got)
                    + ", not " + Quote(Want) + "\n";
            M.FooterRow.Cells[std::size_t(k)].Text = Want;
        }
        return What;
    }
    }
}

// A program turns a switch of the sorts.
std::string TPlay::SortSwitch(const TStep& S)
{
    switch (S.A % 3) {
    case 0:
        M.MoveOnSort = !M.MoveOnSort;
        G->GetNavigation()->SetMoveRowOnSort(M.MoveOnSort);
        return std::string("MoveRowOnSort := ") + (M.MoveOnSort ? "true" : "false");
    case 1:
        M.SingleColumn = !M.SingleColumn;
        G->GetSortSettings()->SetSingleColumn(M.SingleColumn);
        return std::string("SortSettings.SingleColumn := ") + (M.SingleColumn ? "true" : "false");
    default:
        M.AutoSortGroup = !M.AutoSortGroup;
        G->GetSortSettings()->SetAutoSortForGrouping(M.AutoSortGroup);
        return std::string("AutoSortForGrouping := ") + (M.AutoSortGroup ? "true" : "false");
    }
}

// GroupSum or GroupCount of a column into the header of every group in
// view that is open: over the group's data rows in view (down to the last
// stored row of its span), not its sub-headers; the walk goes on after the
// group, so the sub-groups inside get none of their own.
std::string TPlay::GroupCalc(const TStep& S)
{
    if (!Grouped() || M.Cols() < 2)
        return {};
    const int c = 1 + S.B % (M.Cols() - 1);
    const bool Count = S.C % 2;
    // With the footer on the last row the column's footer takes the same
    // calculation, a sum or a count of the data rows, where no data check
    // box stands (its state is its text).
    if (M.Footer == 0 && M.FooterRow.Cells[std::size_t(c)].Box)
        return {};
    if (M.Footer == 0) {
        M.FooterSums.insert(M.ColId[std::size_t(c)]);
        if (Count)
            M.FooterCalc[M.ColId[std::size_t(c)]] = 5;
        else
            M.FooterCalc.erase(M.ColId[std::size_t(c)]);
    }
    const std::vector<int> Rows = M.ShownRows();
    for (std::size_t d = 0; d < Rows.size();) {
        TModelRow& Node = M.Rows[std::size_t(Rows[d])];
        if (Node.Span == 0 || Node.Closed) {
            ++d;
            continue;
        }
        const int Last = Rows[d] + Node.Span - 1;
        std::size_t End = d;
        while (End + 1 < Rows.size() && Rows[End + 1] <= Last)
            ++End;
        double Sum = 0;
        int Data = 0;
        for (std::size_t k = d + 1; k <= End; ++k) {
            const TModelRow& Row = M.Rows[std::size_t(Rows[k])];
            Data += Row.Span == 0;
            if (Row.Span == 0 && M.BaseOf(Rows[k], c) == std::pair(Rows[k], c))
                Sum += NumberOf(Row.Cells[std::size_t(c)].Text).value_or(0);
        }
        // A merged area on the header takes the text at its base.
        CalcIntoHeader(Rows[d], c, Count ? IntToStr(Data) : Fixed2(Sum));
        d = End + 1;
    }
    if (Count)
        G->GroupCount(c);
    else
        G->GroupSum(c);
    return std::string(Count ? "GroupCount(" : "GroupSum(") + std::to_string(c) + ")";
}

// ---- hiding by removal ----

// HideRowsEx over a stored range whose first row is in view hides the
// rows of the range still in view (suppressed ones too) and leaves those
// out of view as they are, as HideRows does; the way back, UnHideRows over
// a run of rows the program hid.
std::string TPlay::HideRowsEx(const TStep& S)
{
    const int n = 1 + S.C % 4;
    std::vector<int> Starts;
    // With nodes, as HideRow: no node row is hidden (its rows would stay in
    // view without it, where the node walks do not find it); contracted
    // nodes keep their own rows, the program's hiding its own.
    if (S.B % 3 != 2) {
        for (int i = 0; i < int(M.Rows.size()); ++i)
            if (M.Shown(M.Rows[std::size_t(i)]))
                Starts.push_back(i);
        if (Starts.empty())
            return {};
        const int i = Starts[std::size_t(S.A) % Starts.size()];
        const int Last = std::min(i + n, int(M.Rows.size())) - 1;
        for (int k = i; k <= Last; ++k)
            if (M.Rows[std::size_t(k)].Span > 0)
                return {};
        int Hiding = 0;
        for (int k = i; k <= Last; ++k)
            Hiding += M.Shown(M.Rows[std::size_t(k)]);
        if (Shown() - Hiding < 1)
            return {};
        for (int k = i; k <= Last; ++k)
            if (TModelRow& Row = M.Rows[std::size_t(k)]; M.Shown(Row)) {
                Row.Hidden = true;
                Row.Filtered = false;
            }
        M.SortBaseValid = false;
        FocusFree = true;
        SelFree = true;
        // The range may reach past the last stored row.
        G->HideRowsEx(Stored(i), Stored(i + n - 1));
        return "HideRowsEx(" + std::to_string(Stored(i)) + ", " + std::to_string(Stored(i + n - 1)) + ")";
    }
    // Runs of rows the program hid, out of view for no filter pass (those
    // of a contracted node stay out with it).
    auto Only = [](const TModelRow& R) { return R.Hidden && R.Pass < 0; };
    for (int i = 0; i < int(M.Rows.size()); ++i)
        if (Only(M.Rows[std::size_t(i)]))
            Starts.push_back(i);
    if (Starts.empty())
        return {};
    const int i = Starts[std::size_t(S.A) % Starts.size()];
    int Last = i;
    while (Last + 1 < int(M.Rows.size()) && Last + 1 < i + n && Only(M.Rows[std::size_t(Last + 1)]))
        ++Last;
    for (int k = i; k <= Last; ++k)
        M.Rows[std::size_t(k)].Hidden = false;
    M.SortBaseValid = false;
    FocusFree = true;
    SelFree = true;
    G->UnHideRows(Stored(i), Stored(Last));
    return "UnHideRows(" + std::to_string(Stored(i)) + ", " + std::to_string(Stored(Last)) + ")";
}

// ---- loads of other data ----

// Another grid of the same layout writes a file or stream of other texts,
// which is loaded: CSV from a file or a stream, fixed width, XML, the
// grid's text file or text stream, or its cell file. The records go to the
// rows in view from the header row on (fixed width: from the first normal
// row, without the ids; CSV passes over the rows without height, and with
// SaveHiddenCells fills the rows out of view but a filter's as well), the
// fields to the shown columns, or with SaveHiddenCells to every stored
// column; rows out of view keep theirs. Under the last-row footer the last
// line of a file with the fixed lines is the footer's (CSV: when marked so).
// Rows in view past the records go as removed rows go (fixed width keeps
// them), records past the rows in view come as new rows after every stored
// row. The cell file replaces the rows in view whole: their looks and check
// boxes go, and the widths and heights are the file's. A row a record is
// written into holds other data: its undo entries end.
std::string TPlay::LoadOther(const TStep& S)
{
    const int Format = S.A % ofCount;
    // Now and then the grid's own XML file instead.
    if (Format == ofXML && S.B & 0x80 && LoadRoad == lrFile)
        return OwnFileBack(true, !(S.B & 0x40));
    EndOpenEditHere();
    std::vector<int> Rows = M.ShownRows(), Shown = M.ShownCols();
    // Grouped, the group headers take their records as any row in view
    // (they hold no id), and records past the rows in view stand after the
    // last group's span, in no group. The cell file loads a whole grid: it
    // ungroups the grid, opens the nodes and takes them away first (see
    // WholeGridReplaced), so that its records land in rows of data alone.
    // A row a filter suppresses takes its record and stays without height.
    if (Rows.empty())
        return {};
    // With the fixed lines in the file (all but fixed width, saved without
    // them) its last line goes to the last-row footer's row, as the grid's
    // own save writes that row there: the file of another grid under the
    // last-row footer holds one record more, its last line the footer's (a
    // grid assigned whole has this one's footer's row: AssignGrid). CSV
    // and XML take only a line the grid marked as its footer's, and the
    // other grid has no footer.
    const bool CSV = Format == ofCSVFile || Format == ofCSVStream;
    const int FooterLine
        = M.Footer == 0 && Format != ofFixedWidth && !CSV && Format != ofXML && LoadRoad != lrAssign ? 1 : 0;
    // With the hidden cells a CSV load fills the rows a save with them
    // writes: the rows out of view come into view for the time (every row,
    // in its stored place), and the records pass over a filter's rows.
    const bool Opened = CSV && M.SaveHidden && (M.AnyHiddenRow() || M.HasNodes());
    if (Opened) {
        Rows.resize(M.Rows.size());
        std::iota(Rows.begin(), Rows.end(), 0);
    }
    // The rows the records go to (positions in Rows): CSV passes over a
    // row a save does not write (without height, or a filter pass's).
    const auto InFile = [&](int d) {
        const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
        return !CSV || (Opened ? Row.Pass < 0 && !Row.Filtered : !M.Suppressed(Row));
    };
    std::vector<int> Slots;
    for (int d = 0; d < int(Rows.size()); ++d)
        if (InFile(d))
            Slots.push_back(d);
    std::vector<int> Target;
    auto TakeTarget = [&] {
        Target.clear();
        for (int c = 0; c < M.Cols(); ++c)
            if (M.SaveHidden || !M.ColHidden[std::size_t(c)])
                Target.push_back(c);
    };
    TakeTarget();
    // The records: as many as the rows in view, or up to two fewer or more;
    // as many while rows are out as one filter level of the selection, or
    // nodes would lose rows.
    const int Room = kMaxRows - int(M.Rows.size());
    int InView = int(Slots.size());
    // Every row in view without height under the CSV, and the grid at the
    // most rows the steps keep: no record has a row to go to.
    if (InView + std::max(0, Room) < 1)
        return {};
    int N = InView + int(S.B % 5) - 2;
    if (M.SelLevel || M.HasNodes())
        N = std::max(N, InView);
    if (M.SelLevel)
        N = InView;
    N = std::clamp(N, 1, InView + std::max(0, Room));
    // A grid assigned whole has this one's rows (AssignGrid).
    if (LoadRoad == lrAssign)
        N = int(Rows.size());
    // The records the data rows take.
    const int Records = N;
    N += FooterLine;
    const int W = int(Target.size());
    // The other texts: words, the check texts (or texts of every kind),
    // ids of their own.
    const int FirstId = 100 + NextId;
    NextId += N;
    auto Text = [&](int r, int c) -> String {
        if (r == 0)
            return u"f" + IntToStr(c);
        if (c == 0)
            return IntToStr(FirstId + r - 1);
        const int v = (S.C + 5 * r + 3 * c) % (kWordCount + 2);
        return Drawn(S, 100000 + r, c,
            v < kWordCount ? String(kWords[v]) : v == kWordCount ? String(u"Y") : String(u"N"));
    };
    TDedOzovedUrad Other(nullptr);
    Other.SetDefaultColWidth(kColWidth);
    Other.SetDefaultRowHeight(kRowHeight);
    Other.SetColCount(W);
    Other.SetRowCount(1 + N);
    Other.SetFixedRows(1);
    Other.SetFixedCols(1);
    for (int r = 0; r <= N; ++r)
        for (int c = 0; c < W; ++c)
            Other.SetCellEx(c, r, Text(r, c));
    const std::string Path = Folder + "/gridops-other";
    const String File = Utf8ToString(Path);
    std::string What;
    switch (Format) {
    case ofCSVFile:
        Other.SaveToCSV(File, true);
        G->LoadFromCSV(File);
        What = "LoadFromCSV";
        break;
    case ofCSVStream: {
        Other.SaveToCSV(File, true);
        TMemoryStream Data;
        Data.LoadFromFile(File);
        Data.SetPosition(0);
        G->LoadFromCSVStream(Data);
        What = "LoadFromCSVStream";
        break;
    }
    case ofFixedWidth: {
        // Without the fixed lines on either side: the normal cells alone.
        Other.SetSaveFixedCells(false);
        G->SetSaveFixedCells(false);
        TIntList Widths, Positions;
        Other.SaveToFixed(File, &Widths);
        int Pos = 1;
        Positions.Add(Pos);
        for (int k = 0; k < Widths.GetCount(); ++k)
            Positions.Add(Pos += Widths[k]);
        G->LoadFromFixed(File, &Positions, true, -1);
        G->SetSaveFixedCells(true);
        What = "LoadFromFixed";
        break;
    }
    case ofXML:
        Other.SaveToXML(File, u"list", u"rec", nullptr, true);
        G->LoadFromXML(File);
        What = "LoadFromXML";
        break;
    case ofTextFile:
        Other.SaveToFile(File, S.C % 2);
        G->LoadFromFile(File);
        What = "LoadFromFile";
        break;
    case ofTextStream: {
        if (LoadRoad == lrAssignCells) {
            G->AssignCells(&Other);
            What = "AssignCells";
            break;
        }
        if (LoadRoad == lrAssign) {
            What = AssignMirror(S, Other, Target);
            break;
        }
        TMemoryStream Data;
        Other.SaveToStream(Data);
        Data.SetPosition(0);
        if (LoadRoad == lrDirect)
            G->ReadGridTextStream(Data);
        else
            G->LoadFromStream(Data);
        What = LoadRoad == lrDirect ? "ReadGridTextStream" : "LoadFromStream";
        break;
    }
    default:
        if (LoadRoad == lrDirect) {
            TMemoryStream Data;
            Other.SaveToBinStream(Data);
            Data.SetPosition(0);
            G->LoadFromBinStream(Data);
            What = "LoadFromBinStream";
            break;
        }
        Other.SaveToBinFile(File);
        G->LoadFromBinFile(File);
        What = "LoadFromBinFile";
        break;
    }
    std::filesystem::remove(Path);
    // The whole grid replaced: what groups and nodes leave of the grid is
    // its rows of data and the columns the file holds, where the records
    // then land as anywhere.
    std::string Before;
    if (Format == ofCellFile && (Grouped() || M.HasNodes())) {
        Before = Grouped() ? ", the grid ungrouped first" : ", the nodes taken away first";
        WholeGridReplaced(W);
        Rows = M.ShownRows();
        Shown = M.ShownCols();
        TakeTarget();
        Slots.resize(Rows.size());
        std::iota(Slots.begin(), Slots.end(), 0);
        InView = int(Slots.size());
    }
    const bool Fixed = Format == ofFixedWidth;
    std::vector<int> Ids;
    for (int i : Rows)
        Ids.push_back(StrToIntDef(M.Rows[std::size_t(i)].Cells[0].Text, -1)); // a group header has none
    // Where a field of a row lands.
    // The grid's text file and stream hold no line for an empty text: the
    // cell keeps what it has.
    const bool EmptyKeeps = Format == ofTextFile || (Format == ofTextStream && LoadRoad != lrAssignCells && LoadRoad != lrAssign);
    auto Put = [&](TModelRow& Row, int k, const String& T) {
        if (!T.empty() || !EmptyKeeps)
            Row.Cells[std::size_t(Target[std::size_t(k)])].Text = Kept(T);
    };
    // A record's field is the cell's own text: a covered cell keeps showing
    // its area's. The cell file clears the rows in view first, as a clear
    // does (an area with a line out of view stays, its text emptied), and
    // each cell it places takes apart the area it lies in.
    if (Format == ofCellFile) {
        for (String& H : M.Header)
            H.clear();
        // The fixed row's check-all boxes go with its cells.
        M.HeaderBoxes.clear();
        std::set<std::pair<int, int>> All;
        std::vector<std::pair<int, int>> Placed;
        for (int d = 0; d < int(Rows.size()); ++d)
            for (int c = 0; c < M.Cols(); ++c) {
                All.insert({ Rows[std::size_t(d)], c });
                if (d < Records && std::find(Target.begin(), Target.end(), c) != Target.end())
                    Placed.push_back({ Rows[std::size_t(d)], c });
            }
        ClearCells(All);
        M.SplitAreasAt(Placed);
    }
    if (!Fixed) {
        for (int k = 0; k < W; ++k)
            M.Header[std::size_t(Target[std::size_t(k)])] = Text(0, k);
        // The header line loaded: undo no longer gives the fixed row back
        // what the load replaced.
        ++M.HeaderUndoEra;
    }
    std::vector<int> Written;
    for (int r = 1; r <= Records; ++r) {
        if (r - 1 >= InView) {
            TModelRow Row = NewRow();
            // The new rows of a fixed-width file come without ids: the
            // program gives them theirs.
            if (Fixed)
                G->SetCellEx(0, kFixedRows + int(M.ShownRows().size()), Row.Cells[0].Text);
            M.Rows.push_back(std::move(Row));
        }
        const int i = r - 1 < InView ? Rows[std::size_t(Slots[std::size_t(r - 1)])] : int(M.Rows.size()) - 1;
        Written.push_back(i);
        // The order QUnSort comes back to names the rows by their ids.
        if (!Fixed && r - 1 < InView)
            std::replace(
                M.SortBase.begin(), M.SortBase.end(), Ids[std::size_t(Slots[std::size_t(r - 1)])], StrToInt(Text(r, 0)));
        for (int k = Fixed ? 1 : 0; k < W; ++k)
            Put(M.Rows[std::size_t(i)], k, Text(r, k));
        if (Format == ofCellFile)
            M.Rows[std::size_t(i)].Height = 0;
    }
    LoadedRows(Written);
    // The footer's line: its fields in the columns the file holds (a sum is
    // calculated again); the footer's row keeps its check boxes and
    // calculations, objects and controls. The cell file brings the looks of
    // the cells it places.
    if (FooterLine)
        ++M.FooterRow.UndoEra;
    if (FooterLine)
        for (int k = 0; k < W; ++k) {
            const int c = Target[std::size_t(k)];
            TModelCell& Cell = M.FooterRow.Cells[std::size_t(c)];
            if (Format == ofCellFile)
                Cell.TakeLooks(TModelCell());
            if (!M.FooterSums.contains(M.ColId[std::size_t(c)]) && (!EmptyKeeps || !Text(N, k).empty()))
                Cell.Text = Kept(Text(N, k));
        }
    // The widths come with the text files and the cell file, for the
    // shown columns they name.
    if (Format == ofTextFile || Format == ofTextStream || Format == ofCellFile)
        for (int k = 0; k < std::min(W, int(Shown.size())); ++k)
            M.ColWidth[std::size_t(Shown[std::size_t(k)])] = 0;
    // The rows in view past the records go, the lowest first (but the
    // rows without height right after the last record, which CSV passes).
    int End = Records < InView ? Slots[std::size_t(Records)] : int(Rows.size());
    if (Records > 0 && Records <= InView)
        End = Slots[std::size_t(Records - 1)] + 1;
    while (End < int(Rows.size()) && !InFile(End))
        ++End;
    const bool Cut = !Fixed && End < int(Rows.size());
    if (Cut)
        for (int r = int(Rows.size()) - 1; r >= End; --r)
            M.Rows.erase(M.Rows.begin() + Rows[std::size_t(r)]);
    if (Cut || Records > InView)
        M.SortBaseValid = false;
    M.SortCol = -2;
    FocusFree = true;
    SelFree = true;
    return What + " of " + std::to_string(N) + " records of " + std::to_string(W) + " fields" + Before;
}

// A whole grid loaded from the cell file replaces the grid's groups and
// nodes before its cells land: a grouped grid is ungrouped (its column
// back with its values, the headers and summaries gone), every node is
// opened and taken away as Clear takes them (with the rows out of view
// kept in one store, the rows the program hid come back as ExpandAll
// brings them), so that no row a contracted node kept out stays out of
// view. The file's columns then set the count: Width shown columns, or
// with SaveHiddenCells Width stored ones; the columns past them go, hidden
// ones among them.
void TPlay::WholeGridReplaced(int Width)
{
    if (Grouped()) {
        ModelUnGroup();
        M.SettleMerges();
    }
    if (M.HasNodes()) {
        for (TModelRow& Row : M.Rows) {
            if (!M.Suppress)
                Row.Hidden = false;
            Row.Closed = false;
            Row.Span = 0;
        }
        M.UpdateClosed();
    }
    M.SortBaseValid = false;
    const std::vector<int> Cols = M.ShownCols();
    const int c = M.SaveHidden ? Width : Width < int(Cols.size()) ? Cols[std::size_t(Width)] : M.Cols();
    if (c >= M.Cols())
        return;
    const int Cut = M.Cols() - c;
    M.ColHidden.resize(std::size_t(c));
    M.ColId.resize(std::size_t(c));
    M.ColWidth.resize(std::size_t(c));
    M.Header.resize(std::size_t(c));
    for (TModelRow* Row : WithFooter())
        Row->Cells.resize(std::size_t(c));
    FilterColumnsGone(c, Cut);
    M.SortCol = -2;
    M.SettleMerges();
}

// ---- the smart paste of one value ----

// One value on the clipboard pasted over a range with AllowSmartClipboard:
// it lands in the top-left cell as a text paste does, then every other cell
// of the range takes the top-left cell's text, or the check texts by its
// state when it holds a check box; each of those is a paste of its own cell
// (a check box of its own takes the state the text names) and marks its row
// modified. A range of several rows and columns then repeats the clipboard
// as a block. The whole paste is one undo step.
std::string TPlay::SmartPaste(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.size() < 1 || Cols.size() < 2)
        return {};
    const int Top0 = S.A % int(Rows.size()), Bottom0 = std::min(int(Rows.size()) - 1, Top0 + S.A / 64);
    const int Left0 = 1 + S.B % int(Cols.size() - 1), Right0 = std::min(int(Cols.size()) - 1, Left0 + S.B / 64);
    const TGridRect Chosen { Left0, kFixedRows + Top0, Right0, kFixedRows + Bottom0 };
    if ((Top0 == Bottom0 && Left0 == Right0) || !Reachable(Chosen))
        return {};
    // The paste grows a range selection over the merged areas at its
    // corners (not beside disjunct rows or cells, which it would select
    // further); a covered cell pasted into writes its area's base.
    const TGridRect Sel = M.Disjunct || M.CellMode ? Chosen : ExpandedToAreas(Chosen);
    const int Top = Sel.Top - kFixedRows, Bottom = Sel.Bottom - kFixedRows, Left = Sel.Left, Right = Sel.Right;
    if (!Reachable(Sel))
        return {};
    const int v = S.C % (kWordCount + 2);
    const String Value = v < kWordCount ? String(kWords[v]) : v == kWordCount ? String(u"Y") : String(u"N");
    if (!OpenClipboard(nullptr))
        return {};
    EmptyClipboard();
    const String Z = Value + u'\0';
    HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE, Z.size() * 2);
    std::copy(Z.begin(), Z.end(), static_cast<Char*>(GlobalLock(H)));
    GlobalUnlock(H);
    SetClipboardData(CF_UNICODETEXT, H);
    CloseClipboard();
    G->GetNavigation()->SetAllowSmartClipboard(true);
    G->SetSelection(Chosen);
    G->PasteSelectionFromClipboard();
    Pump();
    G->GetNavigation()->SetAllowSmartClipboard(false);

    // A paste of one text into a cell: the pasted row is marked modified,
    // the text lands in the cell's area's base, a plain box's state in the
    // box the area shows.
    // Every cell the paste writes is one undo step.
    TUndoStep Pasted { {}, true };
    auto PasteAt = [&](int k, int d, const String& Text) {
        TModelRow& Row = RowAt(kFixedRows + d);
        const auto [b, bc] = M.BaseOf(RowIndex(Row), Cols[std::size_t(k)]);
        TModelCell& Cell = M.Rows[std::size_t(b)].Cells[std::size_t(bc)];
        // A read-only cell takes nothing, and its row is not marked.
        if (M.ReadOnlyAt(RowIndex(Row), Cols[std::size_t(k)]))
            return;
        Pasted.Changes.push_back(PasteChange(RowIndex(Row), Cols[std::size_t(k)], Text));
        if (TModelCell& Box = M.BoxShown(RowIndex(Row), Cols[std::size_t(k)]); Box.Box == 'p')
            Box.On = Text == u"Y";
        else
            Cell.Text = Text;
        Row.Modified = true;
    };
    // The paste of the text into the top-left cell.
    PasteAt(Left, Top, Value);
    // The corner's value: its text, or the state of the box it shows (a
    // data box's text, also while a narrow-down keeps a mark in it).
    const TModelCell& CornerBox = M.BoxShown(Rows[std::size_t(Top)], Cols[std::size_t(Left)]);
    const String& CornerText = M.Reads(Rows[std::size_t(Top)], Cols[std::size_t(Left)]);
    const String Fill = CornerBox.Box == 'p' ? String(CornerBox.On ? u"Y" : u"N")
        : CornerBox.Box == 'd'               ? String(CornerText == u"Y" ? u"Y" : u"N")
                                             : CornerText;
    for (int d = Top; d <= Bottom; ++d)
        for (int k = Left; k <= Right; ++k)
            if (d != Top || k != Left)
                PasteAt(k, d, Fill);
    // A range of several rows and columns then takes the clipboard again
    // down its first column and along its first row, as a paste each.
    if (Top != Bottom && Left != Right) {
        for (int d = Top + 1; d <= Bottom; ++d)
            PasteAt(Left, d, Value);
        for (int k = Left + 1; k <= Right; ++k)
            PasteAt(k, Top, Value);
    }
    Register(std::move(Pasted));
    WantSel = Sel;
    FocusFree = true;
    return "smart paste of \"" + U8(Value) + "\" over " + RectName(Chosen);
}


std::vector<std::vector<TModelCell>> TPlay::CarriedBoxes(std::vector<std::vector<TModelCell>> Cells,
    std::size_t FirstLine, const std::vector<int>& Lines, const std::vector<int>& Fields, bool InSightOnly) const
{
    std::vector<TStreamArea> Areas;
    const std::vector<std::vector<TModelCell>> Stream = StreamCells(Lines, Fields, Areas, nullptr, InSightOnly);
    for (std::size_t l = 0; l < Stream.size(); ++l)
        for (std::size_t f = 0; f < Stream[l].size(); ++f) {
            Cells[FirstLine + l][f].Box = Stream[l][f].Box;
            Cells[FirstLine + l][f].On = Stream[l][f].On;
        }
    return Cells;
}

void TPlay::CheckClipboard(const std::string& What, const std::vector<std::vector<TModelCell>>& Cells, bool Break,
    const std::vector<std::vector<TModelCell>>* Carried)
{
    if (Cells.empty() || Cells[0].empty())
        return;
    if (!KindsOn) {
        String Want;
        for (std::size_t r = 0; r < Cells.size(); ++r) {
            for (std::size_t c = 0; c < Cells[r].size(); ++c)
                Want += (c ? u"\t" : u"") + SavedText(Cells[r][c]);
            if (Break || r + 1 < Cells.size())
                Want += u"\r\n";
        }
        const String Got = ClipboardText();
        if (Got != Want)
            Errors += What + ": the clipboard holds the text " + Visible(Got) + ", not " + Visible(Want) + "\n";
    } else {
        // Texts of every kind travel quoted where they must: the text is
        // read back into a grid of its own instead.
        TDedOzovedUrad Read(nullptr);
        Read.SetFixedRows(0);
        Read.SetFixedCols(0);
        Read.SetColCount(int(Cells[0].size()));
        Read.SetRowCount(int(Cells.size()));
        Read.SetOptions(Read.GetOptions() + TGridOptions { goEditing });
        Read.GetNavigation()->SetAllowClipboardRowGrow(false);
        Read.GetNavigation()->SetAllowClipboardColGrow(false);
        Read.PasteFromClipboard();
        std::vector<std::vector<String>> Want;
        for (const auto& Line : Cells) {
            Want.emplace_back();
            for (const TModelCell& Cell : Line)
                Want.back().push_back(KeptBy(rdClipText, SavedText(Cell)));
        }
        CheckRead(What + ": the clipboard's text", Want, [&](int k, int l) { return Read.GetCellsEx(k, l); });
    }
    if (!M.FmtClip)
        return;
    // The grid's own format, pasted into a grid of its own, gives the cells
    // whole: texts, check boxes and colours.
    TDedOzovedUrad Pasted(nullptr);
    Pasted.SetFixedRows(0);
    Pasted.SetFixedCols(0);
    Pasted.SetColCount(int(Cells[0].size()) + 1);
    Pasted.SetRowCount(int(Cells.size()) + 1);
    Pasted.SetOptions(Pasted.GetOptions() + TGridOptions { goEditing });
    Pasted.GetNavigation()->SetAllowFmtClipboard(true);
    Pasted.GetNavigation()->SetAllowClipboardRowGrow(false);
    Pasted.GetNavigation()->SetAllowClipboardColGrow(false);
    Pasted.FocusCell(0, 0);
    Pasted.PasteSelectionFromClipboard();
    for (int r = 0; r < int(Cells.size()); ++r)
        for (int c = 0; c < int(Cells[std::size_t(r)].size()); ++c) {
            const TModelCell& Cell = Cells[std::size_t(r)][std::size_t(c)];
            const TModelCell& Boxed = Carried ? (*Carried)[std::size_t(r)][std::size_t(c)] : Cell;
            const TCellGraphic* O = Pasted.ObjectByRealRow(c, r);
            const TCellType Type = O ? O->GetCellType() : ctEmpty;
            const char Box = Type == ctCheckBox ? 'p' : Type == ctDataCheckBox ? 'd' : 0;
            const TColor Color = Pasted.GetColors(c, r);
            const bool Colored = std::find(std::begin(kColors), std::end(kColors), Color) != std::end(kColors);
            // A plain check box's state travels as its text too.
            if (Pasted.GetCellEx(c, r) != SavedText(Cell) || Box != Boxed.Box || (Box == 'p' && O->GetCellBoolean() != Boxed.On)
                || (Cell.Color >= 0 ? Color != TColor(Cell.Color) : Colored)) {
                // A plain box's state shown after it: + checked, - not.
                auto Name = [](char B, bool On) {
                    return std::string("box '") + (B ? B : '-') + "'" + (B == 'p' ? (On ? "+" : "-") : "");
                };
                Errors += What + ": the cell format pasted gives " + Quote(Pasted.GetCellEx(c, r)) + " "
                    + Name(Box, Box == 'p' && O->GetCellBoolean()) + " at " + std::to_string(c) + ","
                    + std::to_string(r) + ", not " + Quote(SavedText(Cell)) + " " + Name(Boxed.Box, Boxed.On) + "\n";
                return;
            }
        }
}

// ---- comparing ----

std::string TPlay::Compare()
{
    std::ostringstream Out;
    int Count = 0;
    auto Differ = [&](const std::string& What) {
        if (Count++ < 8)
            Out << What << "\n";
    };
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (G->GetColCount() != int(Cols.size()) || G->NumHiddenColumns() != M.Cols() - int(Cols.size()))
        Differ("columns " + std::to_string(G->GetColCount()) + "+" + std::to_string(G->NumHiddenColumns())
            + " hidden, not " + std::to_string(Cols.size()) + "+" + std::to_string(M.Cols() - int(Cols.size())));
    // The floating footer's row, or its spare row, stands below the data.
    const int FooterRows = M.Footer >= 0 ? 1 : 0;
    if (G->GetRowCount() != kFixedRows + int(Rows.size()) + FooterRows
        || G->NumHiddenRows() != int(M.Rows.size()) - int(Rows.size()))
        Differ("rows " + std::to_string(G->GetRowCount()) + "+" + std::to_string(G->NumHiddenRows())
            + " hidden, not " + std::to_string(kFixedRows + Rows.size() + std::size_t(FooterRows)) + "+"
            + std::to_string(M.Rows.size() - Rows.size()));
    if (G->GetFixedFooters() != (M.Footer == 0 ? 1 : 0))
        Differ(std::to_string(G->GetFixedFooters()) + " footer rows, not " + (M.Footer == 0 ? "1" : "0"));
    if (Count)
        return Out.str();
    for (int d = 0; d < int(Cols.size()); ++d)
        if (G->DisplayToRealCol(TDisplayCol(d)).Value != Cols[std::size_t(d)])
            Differ("shown column " + std::to_string(d) + " is stored column "
                + std::to_string(G->DisplayToRealCol(TDisplayCol(d)).Value) + ", not "
                + std::to_string(Cols[std::size_t(d)]));
    for (int d = 0; d < int(Cols.size()); ++d) {
        const int Want = M.ColWidth[std::size_t(Cols[std::size_t(d)])];
        if (G->GetColWidths(d) != (Want ? Want : kColWidth))
            Differ("shown column " + std::to_string(d) + " is " + std::to_string(G->GetColWidths(d)) + " wide, not "
                + std::to_string(Want ? Want : kColWidth));
    }
    if (WantFocus && (G->GetCol() != WantFocus->X || G->GetRow() != WantFocus->Y))
        Differ("the focus is on shown cell " + std::to_string(G->GetCol()) + "," + std::to_string(G->GetRow())
            + ", not " + std::to_string(WantFocus->X) + "," + std::to_string(WantFocus->Y));
    // One range selection is the focus cell alone unless the step says.
    if (!M.Disjunct && !M.CellMode && !WantSel && !FocusFree && !SelFree)
        WantSel = TGridRect { G->GetCol(), G->GetRow(), G->GetCol(), G->GetRow() };
    if (WantSel) {
        const TGridRect Sel = G->GetSelection();
        if (std::min(Sel.Left, Sel.Right) != WantSel->Left || std::max(Sel.Left, Sel.Right) != WantSel->Right
            || std::min(Sel.Top, Sel.Bottom) != WantSel->Top || std::max(Sel.Top, Sel.Bottom) != WantSel->Bottom)
            Differ("the selection is " + RectName(Sel) + ", not " + RectName(*WantSel));
    }
    // Under the row check boxes column 0's check-all box shows the data
    // rows in view (suppressed ones too): checked when every one is
    // selected, half-way when some are; rows out of view count for nothing.
    if (M.Hotmail) {
        const std::vector<int> InView = M.ShownRows();
        const auto Sel = [&](int i) { return M.Rows[std::size_t(i)].Selected; };
        const bool All = std::all_of(InView.begin(), InView.end(), Sel);
        const bool Some = std::any_of(InView.begin(), InView.end(), Sel);
        if (const TCellGraphic* O = G->GetCellGraphic(0, 0);
            !O || O->GetCellBoolean() != All || O->GetCellAngle() != (Some && !All ? 1 : 0))
            Differ(std::string("column 0's check-all box shows ")
                + (!O ? "nothing" : O->GetCellBoolean() ? "checked" : O->GetCellAngle() ? "half-way" : "unchecked") + ", not "
                + (All ? "checked" : Some ? "half-way" : "unchecked"));
    }
    // The fixed row's check-all boxes (column 0's is the row check box).
    for (int c = 1; c < M.Cols(); ++c) {
        const TCellGraphic* O = G->ObjectByRealRow(c, 0);
        const bool Box = O && O->GetCellType() == ctCheckBox;
        const auto It = M.HeaderBoxes.find(M.ColId[std::size_t(c)]);
        if (Box != (It != M.HeaderBoxes.end()) || (Box && O->GetCellBoolean() != It->second))
            Differ("header of stored column " + std::to_string(c) + " has " + (Box ? (O->GetCellBoolean() ? "a checked" : "an unchecked") : "no")
                + " check-all box, not " + (It == M.HeaderBoxes.end() ? "none" : It->second ? "a checked one" : "an unchecked one"));
    }
    for (int c = 0; c < M.Cols(); ++c)
        if (G->GetGridCell(c, 0) != M.Header[std::size_t(c)])
            Differ("header of stored column " + std::to_string(c) + " is " + Quote(G->GetGridCell(c, 0)) + ", not "
                + Quote(M.Header[std::size_t(c)]));
    for (int d = 0; d < int(Rows.size()); ++d) {
        const int DRow = kFixedRows + d;
        const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
        const int Real = G->DisplayToRealRow(TDisplayRow(DRow)).Value;
        if (Real != Stored(Rows[std::size_t(d)]))
            Differ("shown row " + std::to_string(DRow) + " is stored row " + std::to_string(Real) + ", not "
                + std::to_string(Stored(Rows[std::size_t(d)])));
        // A covered cell of a merged area, in a column shown or hidden, reads
        // its base's text; its own text stays stored, out of reach, until the
        // area is split.
        for (int k = 0; k < int(Cols.size()); ++k) {
            const int c = Cols[std::size_t(k)];
            const String& Want = Reads(Row, c);
            const String Text = G->GetCellEx(c, DRow);
            if (Text != Want)
                Differ("shown cell " + std::to_string(k) + "," + std::to_string(DRow) + " shows " + Quote(Text)
                    + ", not " + Quote(Want));
        }
        if ((G->GetRowHeights(DRow) == 0) != M.Suppressed(Row))
            Differ("shown row " + std::to_string(DRow) + (M.Suppressed(Row) ? " is not suppressed" : " is suppressed"));
        else if (!M.Suppressed(Row) && G->GetRowHeights(DRow) != (Row.Height ? Row.Height : kRowHeight))
            Differ("shown row " + std::to_string(DRow) + " is " + std::to_string(G->GetRowHeights(DRow))
                + " high, not " + std::to_string(Row.Height ? Row.Height : kRowHeight));
        // Each colour a step gave a cell stays with its cell, and no other
        // cell takes one.
        for (int c = 0; c < M.Cols(); ++c) {
            const int Want = Row.Cells[std::size_t(c)].Color;
            const TColor Got = G->GetColors(c, DRow);
            if (Want >= 0 ? Got != TColor(Want) : std::find(std::begin(kColors), std::end(kColors), Got) != std::end(kColors))
                Differ("stored column " + std::to_string(c) + " of shown row " + std::to_string(DRow) + " has colour "
                    + std::to_string(int(G->GetColors(c, DRow))) + ", not " + std::to_string(Want));
        }
        if (const std::string D = CompareLooks(Row, DRow); !D.empty())
            Differ(D);
        // A cell's looks repaint the row they name: it must be the row they
        // stand on after every move.
        for (int c = 0; c < G->GetAllColCount(); ++c)
            if (G->HasCellProperties(c, DRow) && G->GetCellProperties(c, DRow)->GetOwnerRow() != DRow)
                Differ("the looks of stored column " + std::to_string(c) + " on shown row " + std::to_string(DRow)
                    + " name row " + std::to_string(G->GetCellProperties(c, DRow)->GetOwnerRow()));
    }
    if (const std::string D = CompareObjects(); !D.empty())
        Differ(D);
    // Selection flags are kept by stored row, or by shown row when they do
    // not persist.
    std::vector<int> SelIndex(M.Rows.size(), -1);
    for (int d = 0; d < int(Rows.size()); ++d)
        SelIndex[std::size_t(Rows[std::size_t(d)])] = kFixedRows + d;
    for (int i = 0; i < int(M.Rows.size()); ++i) {
        const TModelRow& Row = M.Rows[std::size_t(i)];
        const int R = Stored(i);
        if (M.Persistent)
            SelIndex[std::size_t(i)] = R;
        const std::string Name = "stored row " + std::to_string(R) + " (" + U8(Row.Cells[0].Text) + ")";
        for (int c = 0; c < M.Cols(); ++c) {
            const TModelCell& Cell = Row.Cells[std::size_t(c)];
            const String& Reads = M.Reads(i, c);
            const String Text = G->GetCellsEx(c, R);
            if (Text != Reads)
                Differ(Name + " column " + std::to_string(c) + " holds " + Quote(Text) + ", not " + Quote(Reads));
            if (M.AreaOf(i, c) && G->GetGridCellsEx(c, R) != Cell.Text)
                Differ(Name + " column " + std::to_string(c) + " keeps " + Quote(G->GetGridCellsEx(c, R))
                    + " under a merged cell, not " + Quote(Cell.Text));
            const TCellGraphic* O = G->ObjectByRealRow(c, R);
            const TCellType Type = O ? O->GetCellType() : ctEmpty;
            if (c == M.NodeCol) {
                const bool Node = Type == ctNode;
                if (Node != (Row.Span > 0))
                    Differ(Name + (Node ? " is a node" : " is no node"));
                else if (Node
                    && (O->GetCellNode().Span != Row.Span || O->GetCellNode().Contracted != Row.Closed))
                    Differ(Name + " node spans " + std::to_string(O->GetCellNode().Span)
                        + (O->GetCellNode().Contracted ? " contracted" : " expanded") + ", not "
                        + std::to_string(Row.Span) + (Row.Closed ? " contracted" : " expanded"));
                if (Node || Row.Span > 0)
                    continue;
            }
            // Column 0 carries the ids, and the row check boxes.
            if (c == 0)
                continue;
            const char Box = Type == ctCheckBox ? 'p' : Type == ctDataCheckBox ? 'd' : 0;
            if (Box != Cell.Box)
                Differ(Name + " column " + std::to_string(c) + " has box '" + (Box ? Box : '-') + "', not '"
                    + (Cell.Box ? Cell.Box : '-') + "'");
            else if (Box == 'p' && O->GetCellBoolean() != Cell.On)
                Differ(Name + " column " + std::to_string(c) + (Cell.On ? " is not checked" : " is checked"));
        }
        if (G->GetRowModified(R) != Row.Modified)
            Differ(Name + (Row.Modified ? " is not modified" : " is modified"));
        if (G->GetRowEnabled(R) == Row.Disabled)
            Differ(Name + (Row.Disabled ? " is enabled" : " is disabled"));
        // The flag itself, in every selection kind: under one range
        // selection GetRowSelect answers from the range, while the flags
        // still name the rows HideSelectedRows takes.
        if (!Row.SelUnknown && SelIndex[std::size_t(i)] >= 0
            && TDedOzovedUradTestAccess::RowSelectFlag(*G, SelIndex[std::size_t(i)]) != Row.Selected)
            Differ(Name + (Row.Selected ? " is not selected" : " is selected"));
    }
    // The footer's row keeps its cells (a sum is checked when calculated);
    // the spare row of a preview style stays empty.
    if (M.Footer >= 0) {
        const int R = Stored(int(M.Rows.size()));
        const bool Spare = M.Footer > 0;
        if (G->DisplayToRealRow(TDisplayRow(G->GetRowCount() - 1)).Value != R)
            Differ("the last shown row is stored row " + std::to_string(G->DisplayToRealRow(TDisplayRow(G->GetRowCount() - 1)).Value)
                + ", not the footer's " + std::to_string(R));
        for (int c = 0; c < M.Cols(); ++c) {
            const TModelCell Cell = Spare ? TModelCell() : M.FooterRow.Cells[std::size_t(c)];
            if (!Spare && M.FooterSums.contains(M.ColId[std::size_t(c)]))
                continue;
            const String Text = G->GetCellsEx(c, R);
            if (Text != Cell.Text)
                Differ(std::string(Spare ? "the spare row" : "the footer row") + " column " + std::to_string(c)
                    + " holds " + Quote(Text) + ", not " + Quote(Cell.Text));
            const TCellGraphic* O = G->ObjectByRealRow(c, R);
            const TCellType Type = O ? O->GetCellType() : ctEmpty;
            const char Box = Type == ctCheckBox ? 'p' : Type == ctDataCheckBox ? 'd' : 0;
            if (c > 0 && (Box != Cell.Box || (Box == 'p' && O->GetCellBoolean() != Cell.On)))
                Differ(std::string(Spare ? "the spare row" : "the footer row") + " column " + std::to_string(c)
                    + " has box '" + (Box ? Box : '-') + "', not '" + (Cell.Box ? Cell.Box : '-') + "'");
        }
        // The footer's row, or the spare row, is no data row: it takes no
        // row-select flag, which a removal of the selected rows would act on.
        const int Flag = M.Persistent ? R : G->GetRowCount() - 1;
        if (TDedOzovedUradTestAccess::RowSelectFlag(*G, Flag))
            Differ(std::string(Spare ? "the spare row" : "the footer row") + " is selected");
    }
    // Merged cells: every cell of an area with a row in view answers for
    // the area's part in view (its base there, its first cell in view, and
    // its spans to the area's last line in view); no other cell of a row in
    // view is merged.
    for (int d = 0; d < int(Rows.size()); ++d) {
        const int i = Rows[std::size_t(d)];
        const int DRow = kFixedRows + d;
        for (int c = 0; c < M.Cols(); ++c) {
            const TModel::TMerge* A = M.AreaOf(i, c);
            TModel::TViewArea V {};
            if (A)
                M.InView(*A, V);
            // An area collapsed onto its contracted node's row spans that
            // row alone; its base is merged only when it spans columns.
            const bool Collapsed = A && M.Collapsed(*A) && V.FirstRow == M.RowOf(A->Uids.front());
            if (Collapsed)
                V.LastRow = V.FirstRow;
            const bool Base = !A || (c == V.BaseCol && i == V.FirstRow);
            const TPoint Span = A ? TPoint(V.LastCol - V.BaseCol, ShownRowOfIndex(V.LastRow) - ShownRowOfIndex(V.FirstRow))
                                  : TPoint(0, 0);
            const bool GotMerged = G->IsMergedCell(c, DRow), GotBase = G->IsBaseCell(c, DRow);
            const TPoint GotSpan = G->CellSpan(c, DRow);
            const bool Merged = A != nullptr
                && !(Collapsed && A->ColIds.size() == 1 && i == V.FirstRow && c == M.ColOf(A->ColIds.front()));
            if (GotMerged != Merged || GotBase != Base || GotSpan != Span)
                Differ("stored column " + std::to_string(c) + " of shown row " + std::to_string(DRow) + " is "
                    + (GotMerged ? "" : "not ") + "merged, " + (GotBase ? "a base" : "covered") + ", spanning "
                    + std::to_string(GotSpan.X) + "," + std::to_string(GotSpan.Y) + ", not " + (Merged ? "" : "not ")
                    + "merged, " + (Base ? "a base" : "covered") + ", spanning " + std::to_string(Span.X) + ","
                    + std::to_string(Span.Y));
        }
    }
    // Wherever the step leaves it, the focus is on a normal cell in view,
    // or out of view with a hidden selection.
    if (FocusFree && Rows.size() > 0 && G->GetCol() != G->GetColCount()
        && (G->GetCol() < 1 || G->GetCol() >= G->GetColCount() || G->GetRow() < kFixedRows || G->GetRow() >= G->GetRowCount()))
        Differ("the focus is on shown cell " + std::to_string(G->GetCol()) + "," + std::to_string(G->GetRow())
            + ", outside the normal cells");
    // The footer's row, or a preview footer's spare row, takes no focus in
    // any step: text typed there would sit in a row the footer takes away.
    if (FooterRows && !Rows.empty() && !G->IsSelectionHidden() && G->GetRow() >= kFixedRows + int(Rows.size())
        && G->GetRow() < G->GetRowCount())
        Differ("the focus is on shown row " + std::to_string(G->GetRow()) + ", the footer's "
            + (M.Footer == 0 ? "row" : "spare row"));
    if (M.CellMode)
        for (int k = 1; k < int(Cols.size()); ++k) {
            const int c = Cols[std::size_t(k)];
            if (G->GetColSelect(k) != M.SelCols.contains(c))
                Differ("shown column " + std::to_string(k) + (M.SelCols.contains(c) ? " is not selected" : " is selected"));
            for (int d = 0; d < int(Rows.size()); ++d)
                if (G->IsSelected(k, kFixedRows + d) != M.SelCells.contains({ c, kFixedRows + d }))
                    Differ("shown cell " + std::to_string(k) + "," + std::to_string(kFixedRows + d)
                        + (M.SelCells.contains({ c, kFixedRows + d }) ? " is not selected" : " is selected"));
        }
    if (Count > 8)
        Out << "(" << Count - 8 << " more)\n";
    return Out.str();
}

std::string TPlay::ComparePainted()
{
    std::set<std::pair<int, int>> Asked;
    G->OnGetDisplText = [&](TObject*, int ACol, int ARow, String&) { Asked.insert({ ACol, ARow }); };
    TBitmap Surface;
    Surface.SetSize(G->GetClientWidth(), G->GetClientHeight());
    G->PaintTo(Surface.GetCanvas()->GetHandle(), 0, 0);
    G->OnGetDisplText = nullptr;
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    std::ostringstream Out;
    // The rows and columns in the window.
    const int Top = G->GetTopRow(), Bottom = Top + G->GetVisibleRowCount();
    const int Left = G->GetLeftCol(), Right = Left + G->GetVisibleColCount();
    // A merged area is painted once, from its first cell in view, with its
    // base's text (a base in a hidden column or row is asked for where that
    // cell shows).
    std::set<std::pair<int, int>> AreaBases;
    for (int d = 0; d < int(Rows.size()); ++d) {
        const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
        if (M.Suppressed(Row) || kFixedRows + d < Top || kFixedRows + d >= Bottom)
            continue;
        for (int k = 0; k < int(Cols.size()); ++k) {
            if (k >= G->GetFixedCols() && (k < Left || k >= Right))
                continue;
            const TShownArea A = AreaInView(Rows[std::size_t(d)], k);
            if (k != A.First || kFixedRows + d != A.Top)
                continue;
            const int c = M.BaseOf(Rows[std::size_t(d)], Cols[std::size_t(k)]).second;
            AreaBases.insert({ c, kFixedRows + d });
            if (!Asked.contains({ c, kFixedRows + d })) {
                Out << "painting shown cell " << k << "," << kFixedRows + d << " did not read stored column " << c
                    << "\n";
                return Out.str();
            }
        }
    }
    // Walks over a whole column read every row in view, those out of the
    // window and suppressed ones too (a column header asks whether its
    // column has values for the filter drop-down): a covered cell there
    // reads its area's base, hidden or not, as any read of the cell does.
    for (const TModel::TMerge& A : M.Merges) {
        TModel::TViewArea V;
        if (M.InView(A, V) && !M.ColHidden[std::size_t(V.BaseCol)])
            AreaBases.insert({ M.ColOf(A.ColIds.front()), ShownRowOfIndex(V.FirstRow) });
    }
    for (const auto& [c, r] : Asked)
        if (c >= 0 && c < M.Cols() && M.ColHidden[std::size_t(c)] && r >= kFixedRows && !AreaBases.contains({ c, r })) {
            Out << "painting read hidden stored column " << c << " of shown row " << r << "\n";
            break;
        }
    return Out.str();
}

std::string TPlay::CompareUndone()
{
    if (!Undone)
        return {};
    const std::string Now = GridState(*G);
    if (Now == Before)
        return {};
    return "the grid is not as before the step this one undoes:\nbefore:\n" + Before + "now:\n" + Now;
}

#include "tests/support/gridops/GridOpsCellSteps.inl"
#include "tests/support/gridops/GridOpsRows.inc"
#include "tests/support/gridops/GridOpsFooter.inc"
#include "tests/support/gridops/GridOpsBoxes.inc"
#include "tests/support/gridops/GridOpsHiding.inc"
#include "tests/support/gridops/GridOpsViews.inc"
#include "tests/support/gridops/GridOpsText.inc"
#include "tests/support/gridops/GridOpsSelection.inc"
#include "tests/support/gridops/GridOpsMore.inc"
#include "tests/support/gridops/GridOpsObjects.inc"
#include "tests/support/gridops/GridOpsLoads.inc"
#include "tests/support/gridops/GridOpsRoundTrip.inc"
#include "tests/support/gridops/GridOpsSession.inc"
#include "tests/support/gridops/GridOpsEnds.inc"

// ---- the sort cross-reference list ----

std::vector<std::pair<int, int>> TPlay::XRefPlaces() const
{
    std::vector<std::pair<int, int>> Who;
    for (int r = 0; r < kFixedRows; ++r)
        Who.push_back({ std::numeric_limits<int>::min(), r });
    for (int i : M.ShownRows())
        Who.push_back({ M.Rows[std::size_t(i)].Uid, M.Rows[std::size_t(i)].UndoEra });
    if (M.Footer >= 0)
        Who.push_back({ std::numeric_limits<int>::min() + 1, M.FooterRow.UndoEra });
    return Who;
}

bool TPlay::XRefHolds(int Kind) const
{
    if (M.XRefFrom.empty())
        return false;
    const std::vector<std::pair<int, int>> Now = XRefPlaces();
    if (Now.size() != M.XRefFrom.size() || M.XRefWho.size() != Now.size())
        return false;
    if (Kind != -1 && M.XRefKind != -1 && Kind != M.XRefKind)
        return false;
    for (std::size_t p = 0; p < Now.size(); ++p) {
        const int From = M.XRefFrom[p];
        if (From != int(p) && Now[p] != M.XRefWho[M.XRefKind == 0 ? std::size_t(From) : p])
            return false;
    }
    return true;
}

void TPlay::XRefInit()
{
    M.XRefWho = XRefPlaces();
    M.XRefFrom.resize(M.XRefWho.size());
    std::iota(M.XRefFrom.begin(), M.XRefFrom.end(), 0);
    M.XRefKind = -1;
}

void TPlay::XRefBegin(int Kind)
{
    if (!XRefHolds(Kind))
        XRefInit();
    // A place no sort moved stands for the row now there.
    const std::vector<std::pair<int, int>> Now = XRefPlaces();
    for (std::size_t p = 0; p < M.XRefFrom.size(); ++p)
        if (M.XRefFrom[p] == int(p))
            M.XRefWho[p] = Now[p];
    M.XRefKind = Kind;
}

void TPlay::XRefMoved(int Kind, const std::vector<int>& From, bool Moved)
{
    if (!Moved || M.XRefFrom.empty())
        return;
    // The first swap of another kind ends the list.
    if (M.XRefKind == -1)
        M.XRefKind = Kind;
    else if (M.XRefKind != Kind) {
        M.XRefFrom.clear();
        M.XRefWho.clear();
        return;
    }
    // The grid swaps only entries within the list: places past a shorter
    // list leave it in an order this model does not follow, which no
    // later check finds whole again (its rows have moved since).
    const std::vector<int> Was = M.XRefFrom;
    for (std::size_t d = 0; d < From.size(); ++d) {
        const std::size_t p = std::size_t(kFixedRows) + d, q = std::size_t(kFixedRows + From[d]);
        if (From[d] == int(d))
            continue;
        if (p >= Was.size() || q >= Was.size()) {
            M.XRefFrom.clear();
            M.XRefWho.clear();
            return;
        }
        M.XRefFrom[p] = Was[q];
    }
}

} // namespace

TSetup TSetup::From(std::uint32_t Value)
{
    TSetup S;
    S.Suppress = Value & 1;
    S.Hotmail = Value % 5 == 3;
    S.Range = !S.Hotmail && Value % 7 == 5;
    S.Cells = !S.Hotmail && !S.Range && Value % 11 == 7;
    S.Rows = 5 + int((Value >> 1) % 6);
    // Values with bit 3 set leave the sort's focus row where it was (the
    // default) and take one of three further setups; the others keep what
    // a setup value meant before these came (kept fuzz inputs start with
    // such values).
    if (Value & 8) {
        S.MoveOnSort = false;
        S.Persistent = Value % 3 != 0;
        S.NodeCol = Value % 3 == 1 ? 2 : 0;
    }
    return S;
}

std::string TFailure::Report() const
{
    std::ostringstream Out;
    Out << "after step " << Step << ":\n";
    for (std::size_t i = 0; i < Played.size(); ++i)
        Out << "  " << i << ": " << Played[i] << "\n";
    Out << Difference;
    return Out.str();
}

TFailure Play(TForm* Form, const std::string& Folder, const TSetup& Setup, const std::vector<TStep>& Steps,
    const TRedraw& Redraw)
{
    // Clicks are spaced out on a clock that stands still otherwise; a
    // caller's own virtual clock serves, else one is put in for the run.
    IClock& Previous = GetClock();
    TManualClock Own(Previous.NowMs());
    const bool Virtual = Previous.IsVirtual();
    if (!Virtual)
        SetClock(&Own);
    struct TRestore {
        IClock* Clock;
        ~TRestore()
        {
            if (Clock)
                SetClock(Clock);
        }
    } Restore { Virtual ? nullptr : &Previous };
    TFailure F;
    F.KindsPlayed.assign(kKindCount, 0);
    TPlay P(Form, Folder, Setup);
    std::string Diff = P.Compare();
    if (!Diff.empty()) {
        F.Step = 0;
        F.Difference = "before any step: " + Diff;
        return F;
    }
    for (std::size_t i = 0; i < Steps.size(); ++i) {
        std::string Done;
        TStep S = Steps[i];
        try {
            Done = P.Apply(S);
            for (int Tries = 0; Done.empty() && Redraw && Tries < 12; ++Tries) {
                S = Redraw();
                Done = P.Apply(S);
            }
        } catch (const std::exception& E) {
            F.Step = int(i);
            F.Played.push_back("step kind " + std::to_string(S.Kind % kKindCount) + " raised");
            F.PlayedSteps.push_back(S);
            F.Difference = std::string("raised: ") + E.what();
            return F;
        }
        if (Done.empty())
            continue;
        F.Played.push_back(Done);
        F.PlayedSteps.push_back(S);
        ++F.KindsPlayed[std::size_t(S.Kind % kKindCount)];
        if (std::getenv("GRIDOPS_TRACE"))
            std::fprintf(stderr, "STEP %s\n", Done.c_str());
        // GRIDOPS_DUMP: the grid's state after every step played.
        if (std::getenv("GRIDOPS_DUMP"))
            std::fprintf(stderr, "%s", P.Dump().c_str());
        Diff = P.Errors + P.Compare() + P.CompareUndone();
        if (Diff.empty() && F.Played.size() % 8 == 0)
            Diff = P.ComparePainted();
        if (!Diff.empty()) {
            F.Step = int(i);
            F.Difference = Diff;
            return F;
        }
    }
    // The grid destroyed with an edit open: nothing of it runs or stays.
    Diff = P.DestroyWithEditOpen(F.PlayedSteps.empty() ? TStep {} : F.PlayedSteps.back());
    if (!Diff.empty()) {
        F.Step = int(Steps.size());
        F.Difference = Diff;
    }
    return F;
}

std::vector<TStep> RandomSteps(std::uint32_t Seed, int Count)
{
    std::mt19937 Rnd(Seed);
    const int* Weight = Seed % 2 ? kViewsWeight : kWeight;
    int Total = 0;
    for (int k = 0; k < kKindCount; ++k)
        Total += Weight[k];
    std::vector<TStep> Steps;
    while (int(Steps.size()) < Count) {
        int Pick = int(Rnd() % std::uint32_t(Total));
        int K = 0;
        while (Pick >= Weight[K])
            Pick -= Weight[K++];
        TStep S { std::uint8_t(K), std::uint8_t(Rnd()), std::uint8_t(Rnd()), std::uint8_t(Rnd()) };
        if (K == kEditOpen)
            S.Kind = DrawnForEditOpen(S);
        Steps.push_back(S);
        // An undo right after its step a third of the time, so that
        // undoing is checked against the state before.
        if (UndoOf(TKind(K)) != kKindCount && Rnd() % 3 == 0)
            Steps.push_back({ std::uint8_t(UndoOf(TKind(K))), S.A, S.B, S.C });
    }
    return Steps;
}

TRedraw Redrawer(std::uint32_t Seed)
{
    auto Rnd = std::make_shared<std::mt19937>(Seed ^ 0x5bd1e995u);
    const int* Weight = Seed % 2 ? kViewsWeight : kWeight;
    const int Total = std::accumulate(Weight, Weight + kKindCount, 0);
    return [Rnd, Weight, Total] {
        int Pick = int((*Rnd)() % std::uint32_t(Total));
        int K = 0;
        while (Pick >= Weight[K])
            Pick -= Weight[K++];
        TStep S { std::uint8_t(K), std::uint8_t((*Rnd)()), std::uint8_t((*Rnd)()), std::uint8_t((*Rnd)()) };
        if (K == kEditOpen)
            S.Kind = DrawnForEditOpen(S);
        return S;
    };
}

int KindCount() { return kKindCount; }
bool KindDrawn(int Kind)
{
    const TKind K = TKind(Kind % kKindCount);
    if (K == kEscUntouched || K == kNoChange || K == kInHandler || K == kWheel || K == kEndRoad || K == kHeaderFollows
        || K == kHandlerOther)
        return KindDrawn(kEditOpen);
    return kWeight[K] > 0 || kViewsWeight[K] > 0;
}


const char* KindName(int Kind) { return kKindName[Kind % kKindCount]; }

std::vector<TStep> StepsFromBytes(const std::uint8_t* Data, std::size_t Size)
{
    std::vector<TStep> Steps;
    for (std::size_t i = 0; i < Size; i += 4) {
        auto At = [&](std::size_t k) { return i + k < Size ? Data[i + k] : std::uint8_t(0); };
        Steps.push_back({ At(0), At(1), At(2), At(3) });
    }
    return Steps;
}

std::vector<TStep> Shrink(std::vector<TStep> Steps, const std::function<bool(const std::vector<TStep>&)>& Fails,
    int Budget)
{
    for (std::size_t Chunk = Steps.size() / 2; Chunk >= 1 && Budget > 0; Chunk /= 2) {
        for (std::size_t At = 0; At + Chunk <= Steps.size() && Budget > 0;) {
            std::vector<TStep> Fewer = Steps;
            Fewer.erase(Fewer.begin() + std::ptrdiff_t(At), Fewer.begin() + std::ptrdiff_t(At + Chunk));
            --Budget;
            if (Fails(Fewer))
                Steps = std::move(Fewer);
            else
                At += Chunk;
        }
        if (Chunk == 1)
            break;
    }
    return Steps;
}

std::string CutDown(TForm* Form, const std::string& Folder, std::uint32_t SetupValue, const TFailure& Failure)
{
    const TSetup Setup = TSetup::From(SetupValue);
    auto Run = [&](const std::vector<TStep>& S) { return Play(Form, Folder, Setup, S); };
    const std::vector<TStep> Cut = Shrink(Failure.PlayedSteps, [&](const std::vector<TStep>& S) { return bool(Run(S)); });
    std::ostringstream Bytes;
    Bytes << std::hex << SetupValue;
    for (const TStep& S : Cut)
        Bytes << " " << int(S.Kind) << " " << int(S.A) << " " << int(S.B) << " " << int(S.C);
    return "cut down to " + std::to_string(Cut.size()) + " steps (bytes " + Bytes.str() + "):\n" + Run(Cut).Report();
}

bool SeedsFromEnvironment(std::vector<std::uint32_t>& Seeds)
{
    const char* Range = std::getenv("GRIDOPS_SEEDS");
    unsigned First = 0, Last = 0;
    if (!Range || std::sscanf(Range, "%u:%u", &First, &Last) != 2)
        return false;
    Seeds.clear();
    for (unsigned s = First; s <= Last; ++s)
        Seeds.push_back(s);
    return true;
}

std::vector<TStep> RoundTripSteps(std::uint32_t Seed)
{
    std::mt19937 Rnd(Seed ^ 0x9e3779b9u);
    auto Byte = [&] { return std::uint8_t(Rnd()); };
    std::vector<TStep> Steps;
    // Saved and read back: CSV with each delimiter, its fixed lines and
    // hidden cells drawn, then every other format.
    for (int d = 0; d < kDelimiterCount; ++d) {
        const std::uint8_t A = std::uint8_t(sfCSV + sfCount * (Byte() % 25));
        const std::uint8_t B = std::uint8_t((Byte() & 0x31) | d << 1);
        Steps.push_back({ kSaveBack, A, B, Byte() });
    }
    for (int f = sfFixed; f < sfCount; ++f) {
        const std::uint8_t A = std::uint8_t(f + sfCount * (Byte() % 25));
        const std::uint8_t B = Byte();
        Steps.push_back({ kSaveBack, A, B, Byte() });
    }
    // Loaded into the same grid, with texts of every kind: its own files
    // (bit 7 of the second number takes its own XML file and workbook, bit
    // 6 without the fixed lines), then other grids' of every format.
    auto WithKinds = [&](TKind Kind, std::uint8_t A, bool Own) {
        std::uint8_t C = Byte();
        while ((A + C) % 3 == 0)
            C = std::uint8_t(C + 1);
        const std::uint8_t B = std::uint8_t(Own ? Byte() | 0x80 : Byte() & 0x7f);
        return TStep { Kind, A, B, C };
    };
    for (TKind K : { kLoadCSV, kLoadCSVHidden, kFixedFile, kTextFile, kCopyPaste })
        Steps.push_back(WithKinds(K, Byte(), false));
    for (const std::uint8_t Without : { 0, 0x40 })
        for (TStep S : { WithKinds(kLoadOther, std::uint8_t(ofXML + ofCount * (Byte() % 30)), true),
                 WithKinds(kWorkbook, std::uint8_t(4 * (Byte() % 60)), true) }) {
            S.B = std::uint8_t((S.B & ~0x40) | Without);
            Steps.push_back(S);
        }
    for (int f = 0; f < ofCount; ++f)
        Steps.push_back(WithKinds(kLoadOther, std::uint8_t(f + ofCount * (Byte() % 30)), false));
    Steps.push_back(WithKinds(kWorkbook, std::uint8_t(Byte() % 2 + 4 * (Byte() % 60)), false));
    return Steps;
}

std::string SaveBackName(const TStep& Step)
{
    if (Step.Kind % kKindCount != kSaveBack)
        return {};
    const TSaveFormat F = SaveFormatOf(Step);
    std::string Name = kSaveFormatName[F];
    if (F == sfCSV)
        Name += " delimited by " + std::to_string(int(DelimiterOf(Step)));
    return Name;
}

std::vector<std::string> SaveBackNames()
{
    std::vector<std::string> Names;
    for (const TStep& S : RoundTripSteps(0))
        if (std::string Name = SaveBackName(S); !Name.empty())
            Names.push_back(Name);
    return Names;
}

// ---- columns that go while grouped ----

void TPlay::HeaderValuesLeave(const std::function<bool(int)>& Going)
{
    if (SubGrouped()) {
        int s = -1;
        for (const TModelRow& Row : M.Rows)
            if (Row.NodeCol >= 0)
                s = Row.NodeCol;
        // Sub-ungrouped too when its values' column goes and none but s
        // stays for them, a column added at the end going as well (a lower
        // count).
        bool AnyStays = false;
        for (int c = 1; c < M.Cols(); ++c)
            AnyStays = AnyStays || (!Going(c) && c != s);
        const int V = M.ColOf(M.SubValueColId);
        // The sub-headers go from under the focus, which lands where the
        // rows' removal leaves it.
        if (Going(s) || (V >= 0 && Going(V) && Going(M.Cols()) && !AnyStays)) {
            ModelSubUnGroup();
            FocusFree = SelFree = true;
        }
    }
    // The first column from Start on that stays and is not Except, one in
    // view before one out of view; when none stays (a sub-grouped column
    // and the column its sub-headers' values stand in may be the last two),
    // the grid adds an empty column at the end for them, as InsertCols
    // adds it.
    auto Staying = [&](int Start, int Except) {
        for (const bool InView : { true, false })
            for (const int First : { Start, 1 })
                for (int c = First; c < M.Cols(); ++c)
                    if (!Going(c) && c != Except && (!InView || !M.ColHidden[std::size_t(c)]))
                        return c;
        const int c = M.Cols();
        GroupEntryAfterInsert(c, 1);
        M.ColHidden.push_back(false);
        M.ColId.push_back(NextColId++);
        M.ColWidth.push_back(0);
        M.Header.push_back(String());
        M.SortCol = -2;
        for (TModelRow* Row : WithFooter())
            Row->Cells.insert(Row->Cells.begin() + c, TModelCell());
        return c;
    };
    if (const int V = M.ColOf(M.GroupValueColId); V >= 0 && Going(V)) {
        const int To = Staying(1, -1);
        for (TModelRow& Row : M.Rows)
            if (Row.Header)
                Row.Cells[std::size_t(To)].Text = Row.Cells[std::size_t(V)].Text;
        M.GroupValueColId = M.ColId[std::size_t(To)];
    }
    if (!SubGrouped())
        return;
    int s = -1;
    for (const TModelRow& Row : M.Rows)
        if (Row.NodeCol >= 0)
            s = Row.NodeCol;
    if (const int V = M.ColOf(M.SubValueColId); V >= 0 && Going(V)) {
        const int To = Staying(s + 1, s);
        for (TModelRow& Row : M.Rows)
            if (Row.NodeCol == s)
                Row.Cells[std::size_t(To)].Text = Row.Cells[std::size_t(V)].Text;
        M.SubValueColId = M.ColId[std::size_t(To)];
    }
}

// The calculation goes where the header's cell writes go (a merged area's
// base); over the header's own cell in the column the headers show their
// values in, the value it covers stays the group's, unless the program
// wrote one over an earlier calculation: that one is the value from then
// on.
void TPlay::CalcIntoHeader(int h, int c, const String& Calc)
{
    TModelRow& Row = M.Rows[std::size_t(h)];
    const bool OverKey = Grouped() && M.ColId[std::size_t(c)] == M.GroupValueColId;
    const String Key = Row.Cells[std::size_t(c)].Text;
    TModelCell& Into = M.WriteTo(h, c);
    Into.Text = Calc;
    // A node of the program's heads a row of its data: the calculation is
    // marked as none of the column's values.
    if (!Grouped())
        Into.GroupCalc = Calc;
    if (!OverKey)
        return;
    if (!Row.CoveredKey || Key != Row.CalcText)
        Row.CoveredKey = Key;
    Row.CalcText = Row.Cells[std::size_t(c)].Text;
}

void TPlay::FilterColumnsGone(int From, int Count)
{
    // The conditions on further columns are kept by the columns' ids: those
    // whose column is out of the model now go (the grouped column's stays).
    const std::size_t Further = M.MoreConds.size();
    std::erase_if(M.MoreConds, [&](const std::pair<int, TModelCondition>& P) {
        return M.ColOf(P.first) < 0 && !(M.GroupCol >= 0 && P.first == M.GroupColId);
    });
    // Switched off, the filter keeps its conditions, and they go with
    // their columns too; only the active filter runs again.
    const bool FurtherGone = M.MoreConds.size() != Further;
    const bool Active = M.FilterMode == TModel::fmActive;
    if (M.Active.Column >= From + Count) {
        M.Active.Column -= Count;
        if (!FurtherGone || !Active)
            return;
    } else if (M.Active.Column < From && (!FurtherGone || !Active)) {
        return;
    } else if (M.Active.Column >= From) {
        // The active condition goes: the next one, if any, leads.
        M.Active = TModelCondition();
        M.Active.Narrow = true;
        M.Active.Column = -1;
        if (!M.MoreConds.empty()) {
            const auto [Id, Next] = M.MoreConds.front();
            M.MoreConds.erase(M.MoreConds.begin());
            M.Active = Next;
            M.Active.Column = M.ColOf(Id);
            M.Active.OnGroup = M.Active.Column < 0;
        }
        if (!Active)
            return;
    }
    M.UndoActivePass();
    M.FilterPass(M.Active);
    M.SortBaseValid = false;
    // The pass runs again as switching the filter does: the focus stays in
    // view, wherever the rows that came back leave it.
    FocusFree = SelFree = true;
}

} // namespace gridops

