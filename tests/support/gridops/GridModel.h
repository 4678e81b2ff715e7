#pragma once
// The plain model the grid is compared with: stored rows of cells in stored
// order, each row saying whether and why it is out of view, its flags and
// its node. It knows nothing of display indexes beyond the list of rows in
// view, which it works out when asked.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/String.h"

namespace gridops {

// A cell: its text and the check box it carries (none, a data box whose
// state is the text, or a plain box with a state of its own).
struct TModelCell {
    String Text;
    char Box { 0 }; // 0, 'd' or 'p'
    bool On { false };
    int Color { -1 }; // the cell's own colour, -1 for none
    bool operator==(const TModelCell&) const = default;

    // The looks besides the colour a program gives cells (the cell look
    // steps); each follows its cell wherever the cell goes, as the colour
    // does.
    int FontColor { -1 };     // -1 for none
    int ColorTo { -1 };       // the gradient's end colour, -1 for none
    bool Horizontal { false }; // the gradient runs across
    int Styles { 0 };         // 1 italic, 2 struck out
    int Font { -1 };          // one of the look fonts, -1 for the grid's
    int Size { 0 };           // points, 0 for the grid's
    bool Centred { false };
    bool NoWrap { false };
    bool HasLooks() const
    {
        return Color >= 0 || FontColor >= 0 || ColorTo >= 0 || Horizontal || Styles || Font >= 0 || Size || Centred
            || NoWrap || ReadOnly;
    }
    void TakeLooks(const TModelCell& From)
    {
        Color = From.Color;
        FontColor = From.FontColor;
        ColorTo = From.ColorTo;
        Horizontal = From.Horizontal;
        Styles = From.Styles;
        Font = From.Font;
        Size = From.Size;
        Centred = From.Centred;
        NoWrap = From.NoWrap;
        // The grid's own format carries the flag only where it is set: a
        // cell placed over a read-only one leaves it read-only.
        ReadOnly = ReadOnly || From.ReadOnly;
    }
    // The looks go, and so do a program's object and control: they live
    // in the cell's properties, which a clear frees.
    void ClearLooks()
    {
        TakeLooks(TModelCell());
        Object = 0;
        Control = 0;
        ReadOnly = false;
        GroupCalc.reset();
    }
    // The cell has a look Other has none of (a paste of Other over it keeps
    // some of its own then, which the steps do not model).
    bool HasLooksBeyond(const TModelCell& Other) const
    {
        return (Color >= 0 && Other.Color < 0) || (FontColor >= 0 && Other.FontColor < 0)
            || (ColorTo >= 0 && Other.ColorTo < 0) || (Horizontal && !Other.Horizontal) || (Styles & ~Other.Styles)
            || (Font >= 0 && Other.Font < 0) || (Size && !Other.Size) || (Centred && !Other.Centred)
            || (NoWrap && !Other.NoWrap) || (ReadOnly && !Other.ReadOnly);
    }

    // Cell objects: the program's own object (SetObjects: 1 to 3, 0 for
    // none), following its cell wherever the cell goes.
    int Object { 0 };

    // Cell controls: the tag of the control the cell holds (0 for none).
    // It belongs to the cell: it follows the cell wherever the cell goes,
    // no paste or copy carries it to another cell, and a cell cleared or
    // removed lets it go.
    int Control { 0 };

    // Read-only cells: the flag lives in the cell's properties, so it
    // follows its cell wherever the cell goes and a clear frees it with the
    // looks. A user's edit, paste, cut, drop, Delete, Replace, Space or
    // click on a box leave such a cell as it is; a program's own writes
    // still reach it, and so do undo and redo.
    bool ReadOnly { false };

    // The text a group calculation wrote into a node row of the program's:
    // while the cell holds it and its row is a node row, it is no value of
    // its column (TModel::HoldsGroupCalc). It lives in the cell's
    // properties: it follows its cell and a clear lets it go; the node
    // going leaves it, to count again should the row be a node once more.
    std::optional<String> GroupCalc {};
    bool HoldsGroupCalc() const { return GroupCalc && *GroupCalc == Text; }
};

struct TModelRow {
    std::vector<TModelCell> Cells; // by stored column
    int Uid { 0 };           // who the row is, wherever it moves (undo entries name it)
    bool Modified { false };
    bool Disabled { false };
    bool Selected { false };
    bool SelUnknown { false }; // a row whose selection the model cannot tell (no step leaves one now)
    bool Hidden { false };   // hidden by the program (HideRow)
    int Pass { -1 };         // the filter pass that hid it, -1 for none
    bool Filtered { false }; // suppressed by a filter pass
    int Span { 0 };          // a node row: the rows of its node, its own included
    bool Closed { false };   // a node row: contracted
    int NodeCol { -1 };      // a sub-group header: the column it was made for
    bool InClosed { false }; // in the span of a contracted node
    bool Header { false };   // a group header row (made by Group)
    String GroupValue;       // a data row of a grouped grid: its value of the grouped column
    int Height { 0 };        // the row's own height, 0 for the default
    int UndoEra { 0 };       // raised when a load writes the row: undo entries of before name another row

    // A group header: the value a group calculation wrote over and the text
    // it wrote; UnGroup takes the value back while that text stands.
    std::optional<String> CoveredKey;
    String CalcText;
};

// A condition of the filter: the rows whose raw text of Column is one of
// Values (literal), or, for a narrow-down, whose text holds Text (Column
// -1: any shown column), in any case.
struct TModelCondition {
    int Column { 0 };
    std::vector<String> Values;
    bool Narrow { false };
    String Text;

    // The filter drop-down's check list: its values match in any case.
    bool AnyCase { false };

    // Grouping on the filtered column: the condition waits for its column
    // (Column -1) while it is out of the grid, and tests each row by the
    // value of its group meanwhile (TModel::GroupValueOf).
    bool OnGroup { false };
};

struct TModel {
    bool Suppress { false };
    bool Hotmail { false };
    bool Disjunct { true }; // rows are selected one by one, not as one range
    // Disjunct cells and columns instead: the cells by stored column and
    // shown row, the columns by stored column, each where it was put (no
    // row or column operation moves them).
    bool CellMode { false };
    std::set<std::pair<int, int>> SelCells;
    std::set<int> SelCols;
    std::vector<String> Header; // the fixed row, by stored column
    std::vector<bool> ColHidden;
    std::vector<int> ColId; // by stored column: who the column is, wherever it moves
    std::vector<int> ColWidth; // by stored column: 0 for the default
    // Switches a program may turn at any time.
    bool Persistent { true };  // disjunct row selection kept by stored row
    bool MoveOnSort { true };  // the focus row moves with its row through a sort
    bool EnhMove { true };     // EnhRowColMove: a moved column keeps its hidden state either way
    bool SaveHidden { false }; // writers and pastes count hidden columns
    bool FmtClip { false };    // the clipboard carries the grid's own cell format too
    // The levels of rows a HideSelectedRows took out, each a filter level
    // (UnHideRowList gives back the latest).
    int SelLevel { 0 };
    // The sort column and direction the grid's sort settings hold (stored
    // column; -2 when a column change left it unknown).
    int SortCol { -1 };
    bool SortDown { false };
    std::vector<TModelRow> Rows;
    // Filtering: FilterActive's single pass, or the narrow-down passes.
    enum TFilterMode { fmNone, fmActive, fmNarrow } FilterMode { fmNone };
    TModelCondition Active;
    std::vector<TModelCondition> NarrowPasses;
    String LastNarrow;
    // A narrow-down's text is on (the grid then keeps Boolean marks in the
    // boxes of its rows): a program's own filter passes do not set it, and
    // RemoveLastFilter and RemoveAllFilters end it.
    bool NarrowMarks { false };
    int Passes { 0 }; // hide passes in force
    // The order QUnSort restores (row identities in view), when known.
    std::vector<int> SortBase;
    bool SortBaseValid { false };
    // Grouping: the grouped column (stored index at the time), its header
    // and who it is.
    int GroupCol { -1 };
    String GroupHeaderText;
    int GroupColId { -1 };
    int GroupValueColId { -1 }; // the column the headers show the value in
    int SubValueColId { -1 };   // the column the sub-headers show theirs in
    // The stored column whose cells carry the nodes.
    int NodeCol { 0 };
    // Merged areas: the stored rows (their uids) and stored columns (their
    // ids) an area spans, base first, each a run of neighbouring lines (a
    // line out of view between two of them is inside). A covered cell reads
    // and writes its area's base and keeps its own text, which shows again
    // once the area comes apart.
    struct TMerge {
        std::vector<int> Uids;
        std::vector<int> ColIds;
        // Areas over a contracted node's row: merged while the node was
        // contracted already, or based on its row since by their base row
        // going (it shows whole until the node contracts again).
        bool MadeClosed { false };
    };
    std::vector<TMerge> Merges;
    // The floating footer: -1 hidden; 0 the grid's last row is the footer's
    // (the last-row style); 1 to 3 a preview style, with a spare row of its
    // own below the data. Either row is the last stored row, out of Rows.
    int Footer { -1 };
    bool CalcHidden { true }; // the footer's sums take the rows out of view too
    TModelRow FooterRow;      // the last-row style's row
    std::set<int> FooterSums; // the columns (by id) whose footer cell sums the column
    // Sort switches a program turns.
    bool SingleColumn { false }; // a sort moves the sort column's cells alone
    bool AutoSortGroup { false }; // Group sorts by its column first
    String GroupFooterText;       // the grouped column's text in the footer's row

    int Cols() const { return int(ColHidden.size()); }
    // The stored column of a column id, the index in Rows of a row id; -1
    // when gone.
    int ColOf(int Id) const;
    int RowOf(int Uid) const;
    bool Shown(const TModelRow& Row) const;
    bool Suppressed(const TModelRow& Row) const;
    // The rows in view (indexes into Rows), in order; suppressed rows are in
    // view with no height.
    std::vector<int> ShownRows() const;
    std::vector<int> ShownCols() const;
    bool AnyHiddenRow() const;
    bool HasNodes() const;

    // The area a cell (index in Rows, stored column) lies in; null for none.
    const TMerge* AreaOf(int i, int c) const;
    // The base of that area (index in Rows, stored column): the cell itself
    // when it lies in none.
    std::pair<int, int> BaseOf(int i, int c) const;
    // The text a cell reads, and the cell a write through it lands on: its
    // area's base.
    const String& Reads(int i, int c) const;
    TModelCell& WriteTo(int i, int c);
    // A cell holding a group calculation's text is no value of its column
    // (the column's sums, the footer's, a later group's, leave it out) while
    // its row is a node row, or, for the base of a merged area, one of the
    // area's rows is: once the node went (RemoveNode, RemoveAllNodes, a
    // swap of its cell) the row is a row of data and the text its value.
    bool HoldsGroupCalc(int i, int c) const;
    // After lines moved, came or went: an area whose lines still stand
    // together in their order stays (smaller when lines went, the first
    // line left taking the base's place); one whose lines came apart or
    // have another between them comes apart, as does one left a single
    // cell.
    void SettleMerges();
    // The areas with a cell among these (index in Rows, stored column) come
    // apart.
    void SplitAreasAt(const std::vector<std::pair<int, int>>& Cells);
    // The area in view of an area: its first and last stored rows in view
    // (indexes in Rows), its first stored column in view (its first one
    // while none is) and its last stored column; false when no row of it is
    // in view.
    struct TViewArea {
        int FirstRow, LastRow, BaseCol, LastCol;
    };
    bool InView(const TMerge& A, TViewArea& V) const;

    // The rows in view take the given order (a permutation of ShownRows()),
    // each in one of the places rows in view hold: hidden rows keep theirs.
    void Reorder(const std::vector<int>& NewShown);

    bool Matches(const TModelRow& Row, const TModelCondition& C) const;
    // One pass of the condition over the rows in view (node headers left
    // alone): hides or suppresses the rows it does not match.
    void FilterPass(const TModelCondition& C);
    void UndoLastPass();
    void UndoAllPasses();

    // Marks the rows inside contracted nodes out of view.
    void UpdateClosed();
    // Rows come in at At (an index in Rows, before they are put there): the
    // spans holding that place (a node row above it, the span's last row at
    // or after it) grow by Count; before a node row or after the last row,
    // the spans ending just above, outermost first, as long as they are
    // open, unless Outside (InsertNormalRow's row).
    void GrowSpans(int At, int Count, bool Outside = false);
    // These rows (indexes in Rows, ascending) hold a group header or a
    // contracted node without every row of its span: the grid takes none
    // of them out. An open node a program made goes alone.
    bool CutsNode(const std::vector<int>& Gone) const;
    bool KeepsItsRows(int i) const { return GroupCol >= 0 || Rows[std::size_t(i)].Closed; }
    // These rows (ascending) are about to go: the spans holding them shrink.
    void ShrinkSpans(const std::vector<int>& Gone);
    // Without a selection kept by stored row, a row that leaves the view
    // loses its selection and comes back unselected (the flags of the rows
    // in view follow their rows). True when a selected row went out of view.
    bool ForgetSelectionOutOfView();
    bool SelectionUnknown() const;
    // Only this row (none for nullptr) is selected.
    void SelectOnly(TModelRow* Row);

    // Group calculations by program: the footer's cells (by column id,
    // among FooterSums) that a group calculation made take its kind (2
    // average, 3 minimum, 4 maximum, 5 a count of the data rows) in place of
    // the sum.
    std::map<int, int> FooterCalc;

    // Narrowing down: the passes in force when the narrow-down's text
    // started (or started over). A shorter text takes back the last pass
    // only while the narrow-down has more than one pass of its own; a
    // program's pass before it is none of them.
    int NarrowBase { 0 };
    // Cell controls: the tag the next control placed over a cell gets.
    int NextControl { 1 };
    // The grouped column's footer calculation (its kind as in FooterCalc, 0
    // a sum), which comes back with the column.
    bool GroupFooterSum { false };
    int GroupFooterCalc { 0 };

    // Cells by original column while grouped: the grouped column's entry in
    // the grid's recorded column order when it was grouped (its place
    // before columns moved).
    int GroupOrderId { -1 };

    // The active filter's pass: switched off, or run again after rows went,
    // the filter takes back that pass alone, the passes below it (a
    // narrow-down's or a program's) and above it (AboveActive) staying in
    // force.
    void UndoActivePass()
    {
        if (!ActiveNoPass)
            UndoPass(Passes - 1 - AboveActive);
        // The filter's next pass goes on top.
        AboveActive = 0;
    }

    // Pastes into merged areas: the cell whose check box a cell in view (an
    // index in Rows, a stored column) shows, and a paste there sets: its
    // area's first cell in view, the base while that is in view; the cell
    // itself outside areas. The pasted text still goes to the base.
    TModelCell& BoxShown(int i, int c);
    // The row that was the last-row footer's when Group ran (Uid, -1 for
    // none): wherever it stands at UnGroup, footer or data row, it gets
    // GroupFooterText back. Out: it is a data row now (the footer switched
    // off while grouped), found again by the grid with the tag a load of
    // the row ends; GroupFooterEra its UndoEra when it went out.
    int GroupFooterUid { -1 };
    bool GroupFooterOut { false };
    int GroupFooterEra { 0 };
    bool WasGroupFooter(const TModelRow& Row) const
    {
        return GroupFooterUid >= 0 && GroupFooterOut && Row.Uid == GroupFooterUid && Row.UndoEra == GroupFooterEra;
    }
    bool FooterIsGroupFooter() const { return Footer == 0 && GroupFooterUid >= 0 && !GroupFooterOut; }

    // Undo of pastes over plain boxes: where the box BoxShown gives stands,
    // an index in Rows and a stored column (the entry names that cell).
    std::pair<int, int> BoxShownAt(int i, int c) const;

    // The grouped column's width while it is out of the grid (as ColWidth),
    // given back by UnGroup.
    int GroupColWidth { 0 };

    // Grouping on the filtered column: the grouped column's value of a row
    // (an index in Rows), as UnGroup gives it back: its group header's value
    // (a group calculation over it covers it); none in no group.
    String GroupValueOf(int i) const;

    // Levels above the active filter's pass: the passes a program made
    // while the filter was on (HideSelectedRows), which switching the
    // filter off leaves in force. UndoPass takes back pass k of a hiding
    // grid (the passes above it count one lower), or every suppressed row.
    int AboveActive { 0 };
    // The active filter found no row in view to pass over: it made no pass,
    // and switched off it takes back none.
    bool ActiveNoPass { false };
    void UndoPass(int k);

    // Filter conditions on further columns (a multi-column filter
    // drop-down adds them): the filter's conditions after the active one,
    // in the filter's order, each by its column's id so that it follows its
    // column wherever that moves (while grouped on it, it tests the groups'
    // values). The active filter keeps a row in view only where every one
    // matches too.
    std::vector<std::pair<int, TModelCondition>> MoreConds;
    bool MatchesMore(const TModelRow& Row) const;

    // Read-only cells: a cell (index in Rows, stored column) takes no
    // user's write when its area's base is read-only (the grid asks the
    // base of a merged area).
    bool ReadOnlyAt(int i, int c) const
    {
        const auto [bi, bc] = BaseOf(i, c);
        return Rows[std::size_t(bi)].Cells[std::size_t(bc)].ReadOnly;
    }

    // The grid's sort cross-reference list (QUnSort, SetUnSortedCell), over
    // every place of the grid's rows, fixed and footer rows too: who stood
    // at each place when it began (a row's uid and undo era, which the
    // grid's row tags follow), and the place each place's row (after sorts
    // of one column alone, its cell) came from. XRefKind: -1 nothing moved
    // yet, 0 whole rows, 1 + a column's id its cells alone, -2 a column
    // alone that names none. Empty: no list.
    std::vector<std::pair<int, int>> XRefWho;
    std::vector<int> XRefFrom;
    int XRefKind { -1 };

    // Areas over a contracted node's row: an area based on a node row that
    // was there when the node contracted reads as its base row alone until
    // the node expands (its covered cells, on the base row or in the rows
    // below, stay covered and bound to its base; nothing is lost, and the
    // area is whole again once the node opens).
    bool Collapsed(const TMerge& A) const;
    // Once the node opens, an area merged while it was contracted is as
    // any other: it collapses at the next contraction.
    void ForgetMadeClosed();

    // Check-all boxes: the plain box AddCheckBoxColumn puts in the fixed
    // row while CheckAllCheck is on (the row check boxes' setups), by the
    // column's id, and its state; RemoveCheckBoxColumn takes it off. A
    // click on it sets its column's boxes of the rows in view; the files
    // write the header's text, never the box's state.
    std::map<int, bool> HeaderBoxes;

    // Nodes a program nests: a row's level, the node spans that hold it
    // (its own included), as the grid indents the glyph of a node row.
    int NodeLevel(int i) const
    {
        int L = 0;
        for (int k = 0; k <= i && k < int(Rows.size()); ++k)
            if (Rows[std::size_t(k)].Span > 0 && k + Rows[std::size_t(k)].Span > i)
                ++L;
        return L;
    }

    // Undo of the fixed row: a load that writes the header line holds other
    // data there from then on, so the entries of the header's check-all
    // boxes made before it end (as a loaded data row's do). An entry keeps
    // the era it was made in.
    int HeaderUndoEra { 0 };
};

} // namespace gridops
