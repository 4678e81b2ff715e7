/*
 * Keeps a plain-data model of a grid's rows, columns, merged areas and filter passes. A row counts
 * as shown unless it is hidden, removed by a pass or inside a contracted node; with Suppress set,
 * every unhidden row counts as shown, and filtered or enclosed rows are only flagged. Merged areas
 * are stored as row Uids and column Ids, so they follow moved rows, and are resolved to positions
 * through RowOf and ColOf. Reads and writes of a covered cell go to its area's base cell. Each
 * filter pass stamps the rows it removes with its number, and the undo methods free and renumber
 * those stamps.
 */
#include "tests/support/gridops/GridModel.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace gridops {

bool TModel::Shown(const TModelRow& Row) const
{
    if (Row.Hidden)
        return false;
    // Without Suppress, a row is shown only if no pass removed it (Pass < 0) and no contracted
    // node encloses it.
    return Suppress || (Row.Pass < 0 && !Row.InClosed);
}

// Only under Suppress can this hold: the row still counts as shown but is marked as filtered or
// enclosed.
bool TModel::Suppressed(const TModelRow& Row) const { return Suppress && (Row.Filtered || Row.InClosed); }

// Positions in row order; under Suppress this includes filtered and enclosed rows.
std::vector<int> TModel::ShownRows() const
{
    std::vector<int> Out;
    for (int i = 0; i < int(Rows.size()); ++i)
        if (Shown(Rows[std::size_t(i)]))
            Out.push_back(i);
    return Out;
}

std::vector<int> TModel::ShownCols() const
{
    std::vector<int> Out;
    for (int c = 0; c < Cols(); ++c)
        if (!ColHidden[std::size_t(c)])
            Out.push_back(c);
    return Out;
}

int TModel::ColOf(int Id) const
{
    const auto At = std::find(ColId.begin(), ColId.end(), Id);
    // Gives -1 for a column Id no longer in the grid; callers test for a negative result.
    return At == ColId.end() ? -1 : int(At - ColId.begin());
}

int TModel::RowOf(int Uid) const
{
    for (int i = 0; i < int(Rows.size()); ++i)
        if (Rows[std::size_t(i)].Uid == Uid)
            return i;
    return -1;
}

bool TModel::AnyHiddenRow() const
{
    // True when any row is hidden, filtered or enclosed.
    return std::any_of(Rows.begin(), Rows.end(), [this](const TModelRow& R) { return !Shown(R); });
}

bool TModel::HasNodes() const
{
    // A positive Span marks a node row heading that many rows, itself included.
    return std::any_of(Rows.begin(), Rows.end(), [](const TModelRow& R) { return R.Span > 0; });
}

const TModel::TMerge* TModel::AreaOf(int i, int c) const
{
    // Out-of-range positions, and a model with no areas, have no area, so callers need not check
    // the position first.
    if (Merges.empty() || i < 0 || i >= int(Rows.size()) || c < 0 || c >= Cols())
        return nullptr;
    const int Uid = Rows[std::size_t(i)].Uid, Id = ColId[std::size_t(c)];
    // An area covers the cross product of its Uids and ColIds; the first area listing both the
    // row's Uid and the column's Id is returned.
    for (const TMerge& A : Merges)
        if (std::find(A.Uids.begin(), A.Uids.end(), Uid) != A.Uids.end()
            && std::find(A.ColIds.begin(), A.ColIds.end(), Id) != A.ColIds.end())
            return &A;
    return nullptr;
}

std::pair<int, int> TModel::BaseOf(int i, int c) const
{
    // An area whose lines went is settled before it is read again; until
    // then its first line left stands for its base.
    const TMerge* A = AreaOf(i, c);
    if (!A)
        return { i, c };
    // The base is the first of the area's rows and the first of its columns that still exist, e.g.
    // Uids {7, 9} with row 7 gone gives row 9's position; with none left, the result is -1.
    int b = -1, bc = -1;
    for (int Uid : A->Uids)
        if (b < 0)
            b = RowOf(Uid);
    for (int Id : A->ColIds)
        if (bc < 0)
            bc = ColOf(Id);
    return { b, bc };
}

const String& TModel::Reads(int i, int c) const
{
    const auto [b, bc] = BaseOf(i, c);
    // A cell outside any area reads its own text; a covered cell reads its area's base.
    return Rows[std::size_t(b)].Cells[std::size_t(bc)].Text;
}

TModelCell& TModel::WriteTo(int i, int c)
{
    const auto [b, bc] = BaseOf(i, c);
    // Writes to a covered cell land in the area's base cell, matching what Reads returns.
    return Rows[std::size_t(b)].Cells[std::size_t(bc)];
}

bool TModel::HoldsGroupCalc(int i, int c) const
{
    if (!Rows[std::size_t(i)].Cells[std::size_t(c)].HoldsGroupCalc())
        return false;
    const TMerge* A = AreaOf(i, c);
    // A cell outside an area, or a covered cell that is not the base, holds a group calculation
    // only on a node row; for a base cell, any node row among the area's rows is enough.
    if (!A || BaseOf(i, c) != std::pair { i, c })
        return Rows[std::size_t(i)].Span > 0;
    return std::any_of(A->Uids.begin(), A->Uids.end(), [&](int Uid) {
        const int r = RowOf(Uid);
        return r >= 0 && Rows[std::size_t(r)].Span > 0;
    });
}

// Removes an area's vanished rows and columns, and drops the whole area when what remains is a
// single cell or no longer contiguous in its listed order, e.g. rows at positions 3, 4, 6 break it
// while 3, 4, 5 keep it.
void TModel::SettleMerges()
{
    std::vector<TMerge> Kept;
    for (TMerge& A : Merges) {
        std::vector<int> Uids, Ids, RowAt, ColAt;
        for (int Uid : A.Uids)
            if (const int i = RowOf(Uid); i >= 0) {
                Uids.push_back(Uid);
                RowAt.push_back(i);
            }
        for (int Id : A.ColIds)
            if (const int c = ColOf(Id); c >= 0) {
                Ids.push_back(Id);
                ColAt.push_back(c);
            }
        // A single remaining cell is no merge, so the area needs more than one row or more than
        // one column.
        bool Together = !RowAt.empty() && !ColAt.empty() && RowAt.size() * ColAt.size() > 1;
        for (std::size_t k = 1; k < RowAt.size(); ++k)
            Together = Together && RowAt[k] == RowAt[k - 1] + 1;
        for (std::size_t k = 1; k < ColAt.size(); ++k)
            Together = Together && ColAt[k] == ColAt[k - 1] + 1;
        if (!Together)
            continue;
        // An area collapses onto a node row when the node contracts while
        // the area is based on that row. One whose base row went, leaving it
        // based on a node row contracted already, was based elsewhere then:
        // it shows whole, as one merged while the node was contracted.
        bool MadeClosed = A.MadeClosed;
        // The base row changed exactly when the first listed Uid is gone.
        if (Uids.front() != A.Uids.front()) {
            const TModelRow& Base = Rows[std::size_t(RowAt.front())];
            MadeClosed = MadeClosed || (Base.Span > 0 && Base.Closed);
        }
        // The rebuilt area keeps only the surviving Uids and Ids, in their old order.
        Kept.push_back({ std::move(Uids), std::move(Ids), MadeClosed });
    }
    Merges = std::move(Kept);
}

void TModel::SplitAreasAt(const std::vector<std::pair<int, int>>& Cells)
{
    // AreaOf is called anew for each cell, so no pointer is kept past an erase; later cells of an
    // area already removed find nothing.
    for (const auto& [i, c] : Cells)
        if (const TMerge* A = AreaOf(i, c))
            Merges.erase(Merges.begin() + (A - Merges.data()));
}

bool TModel::InView(const TMerge& A, TViewArea& V) const
{
    // Fills V with the first and last shown rows of the area, its first visible column (or its
    // first column when all are hidden) and its last column; returns false when none of its rows
    // is shown.
    V = { -1, -1, -1, -1 };
    for (int Uid : A.Uids)
        if (const int i = RowOf(Uid); i >= 0 && Shown(Rows[std::size_t(i)])) {
            if (V.FirstRow < 0)
                V.FirstRow = i;
            V.LastRow = i;
        }
    for (int Id : A.ColIds)
        if (const int c = ColOf(Id); c >= 0 && V.BaseCol < 0 && !ColHidden[std::size_t(c)])
            V.BaseCol = c;
    if (V.BaseCol < 0)
        V.BaseCol = ColOf(A.ColIds.front());
    V.LastCol = ColOf(A.ColIds.back());
    return V.FirstRow >= 0;
}

void TModel::Reorder(const std::vector<int>& NewShown)
{
    // NewShown lists the shown rows' positions in their new order. The rows are copied out first,
    // then written into the shown rows' old slots, so hidden rows keep their places. It needs at
    // least as many entries as there are shown rows.
    const std::vector<int> Slots = ShownRows();
    std::vector<TModelRow> Moved;
    Moved.reserve(NewShown.size());
    for (int i : NewShown)
        Moved.push_back(Rows[std::size_t(i)]);
    for (std::size_t k = 0; k < Slots.size(); ++k)
        Rows[std::size_t(Slots[k])] = std::move(Moved[k]);
}

namespace {

String Upper(const String& s) { return UpperCase(s); }

String TrimmedText(const String& s) { return Trim(s); }

} // namespace

bool TModel::ForgetSelectionOutOfView()
{
    // With Persistent set, selection survives leaving the view; otherwise out-of-view rows lose
    // it, and the result tells whether any did.
    if (Persistent)
        return false;
    bool Forgot = false;
    for (TModelRow& Row : Rows)
        if (!Shown(Row) && Row.Selected) {
            Row.Selected = false;
            Forgot = true;
        }
    return Forgot;
}

bool TModel::SelectionUnknown() const
{
    return std::any_of(Rows.begin(), Rows.end(), [](const TModelRow& R) { return R.SelUnknown; });
}

void TModel::SelectOnly(TModelRow* Row)
{
    // A null Row, or one outside the model, leaves every row unselected; every row's selection
    // becomes known.
    for (TModelRow& R : Rows) {
        R.Selected = &R == Row;
        R.SelUnknown = false;
    }
}

bool TModel::Matches(const TModelRow& Row, const TModelCondition& C) const
{
    // A covered cell is matched by its area's text.
    const int i = int(&Row - Rows.data());
    // A condition left on a column past the grid's last reads an empty
    // text there, as the grid's filter does.
    static const String None;
    auto Text = [&](int c) -> const String& {
        if (c < 0 || c >= int(Row.Cells.size()))
            return None;
        return i >= 0 && i < int(Rows.size()) ? Reads(i, c) : Row.Cells[std::size_t(c)].Text;
    };
    if (C.Narrow) {
        // A narrow-down compares upper-cased substrings, e.g. typed "ab" matches a cell reading "
        // xABy ".
        const String Wanted = Upper(C.Text);
        // Typed for a column that was grouped since, the text is looked
        // for in the row's group value.
        if (C.OnGroup)
            return Upper(TrimmedText(GroupValueOf(i))).find(Wanted) != String::npos;
        if (C.Column >= 0)
            return Upper(TrimmedText(Text(C.Column))).find(Wanted) != String::npos;
        // With no column given, any shown column containing the text matches; these texts are not
        // trimmed.
        for (int c : ShownCols())
            if (Upper(Text(c)).find(Wanted) != String::npos)
                return true;
        return false;
    }
    // Other conditions need the trimmed text to equal one of the listed values, ignoring case only
    // when AnyCase is set.
    const String T = TrimmedText(C.OnGroup ? GroupValueOf(i) : Text(C.Column));
    if (C.AnyCase)
        return std::any_of(C.Values.begin(), C.Values.end(), [&](const String& V) { return Upper(V) == Upper(T); });
    return std::find(C.Values.begin(), C.Values.end(), T) != C.Values.end();
}

// Removes every shown non-node row that fails C in one numbered pass; under Suppress the rows are
// only flagged and no pass number is used up.
void TModel::FilterPass(const TModelCondition& C)
{
    // With no normal row in view there is no pass.
    if (FilterMode == fmActive)
        ActiveNoPass = ShownRows().empty() && !Suppress;
    // With nothing shown the pass is skipped, and Passes stays as it was.
    if (ShownRows().empty())
        return;
    for (TModelRow& Row : Rows) {
        // Node rows (group headers) are never filtered out.
        // The active filter's pass tests its further conditions too.
        if (!Shown(Row) || Row.Span > 0 || (Matches(Row, C) && (&C != &Active || MatchesMore(Row))))
            continue;
        if (Suppress)
            Row.Filtered = true;
        else
            Row.Pass = Passes;
    }
    if (!Suppress)
        ++Passes;
}

void TModel::UndoLastPass()
{
    // Under Suppress a single undo clears every row's filter flag at once; otherwise the highest
    // pass number is freed and its rows come back.
    if (Suppress) {
        // Every suppressed row outside a contracted node gets its height back.
        for (TModelRow& Row : Rows)
            Row.Filtered = false;
        return;
    }
    if (Passes == 0)
        return;
    --Passes;
    for (TModelRow& Row : Rows)
        if (Row.Pass == Passes)
            Row.Pass = -1;
    // The latest pass was the active filter's, or one above it.
    if (FilterMode == fmActive && !ActiveNoPass) {
        // AboveActive counts the passes made after the active filter's; when none are left, this
        // undo removed the active filter's own pass.
        if (AboveActive > 0)
            --AboveActive;
        else
            ActiveNoPass = true;
    }
}

void TModel::UndoAllPasses()
{
    // Under Suppress one undo already clears everything.
    if (Suppress) {
        UndoLastPass();
        return;
    }
    while (Passes > 0)
        UndoLastPass();
}

void TModel::UpdateClosed()
{
    // Recomputes InClosed from scratch; a closed node already inside a contracted node marks
    // nothing itself. E.g. a closed node at 2 with Span 4 marks rows 3 to 5.
    for (TModelRow& Row : Rows)
        Row.InClosed = false;
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i].Span > 0 && Rows[i].Closed && !Rows[i].InClosed)
            for (std::size_t k = i + 1; k < i + std::size_t(Rows[i].Span) && k < Rows.size(); ++k)
                Rows[k].InClosed = true;
}

// Widens the nodes above At to take Count rows inserted there. A node whose span reaches past At
// always grows. A node ending exactly at At grows only when At is the end of the grid or another
// node's start, Outside is false and the node is not contracted. The first contracted such node
// stops the ones after it.
void TModel::GrowSpans(int At, int Count, bool Outside)
{
    bool EndClosed = false;
    for (int k = 0; k < At && k < int(Rows.size()); ++k) {
        TModelRow& Row = Rows[std::size_t(k)];
        if (Row.Span > 0 && k + Row.Span > At) {
            Row.Span += Count;
        } else if (Row.Span > 0 && (At == int(Rows.size()) || Rows[std::size_t(At)].Span > 0) && !EndClosed
            && k + Row.Span == At && !Outside) {
            EndClosed = Row.Closed;
            if (!EndClosed)
                Row.Span += Count;
        }
    }
}

bool TModel::CutsNode(const std::vector<int>& Gone) const
{
    // Gone must be sorted ascending, for the binary searches. A node is cut when it goes while
    // some rows under it stay and KeepsItsRows holds, e.g. node 4 with Span 3 and Gone {4, 5}
    // leaves row 6: 1 removed is fewer than 2.
    for (int i : Gone) {
        const int Span = Rows[std::size_t(i)].Span;
        const auto From = std::upper_bound(Gone.begin(), Gone.end(), i);
        const auto To = std::lower_bound(Gone.begin(), Gone.end(), i + Span);
        if (Span > 1 && int(To - From) < Span - 1 && KeepsItsRows(i))
            return true;
    }
    return false;
}

void TModel::ShrinkSpans(const std::vector<int>& Gone)
{
    // Gone must be sorted. Each remaining node loses one row for each gone row inside its span,
    // e.g. node 2 with Span 5 and Gone {3, 6, 7} drops to Span 3; nodes that go themselves are
    // skipped.
    for (int k = 0; k < int(Rows.size()); ++k) {
        TModelRow& Row = Rows[std::size_t(k)];
        if (Row.Span <= 1 || std::binary_search(Gone.begin(), Gone.end(), k))
            continue;
        const auto From = std::upper_bound(Gone.begin(), Gone.end(), k);
        const auto To = std::lower_bound(Gone.begin(), Gone.end(), k + Row.Span);
        Row.Span -= int(To - From);
    }
}

TModelCell& TModel::BoxShown(int i, int c)
{
    const auto [b, bc] = BoxShownAt(i, c);
    return Rows[std::size_t(b)].Cells[std::size_t(bc)];
}

// The cell a covered cell is shown in: its area's first shown row and first visible column, or the
// cell itself when it has no area or its area has no shown row.
std::pair<int, int> TModel::BoxShownAt(int i, int c) const
{
    TViewArea V;
    if (const TMerge* A = AreaOf(i, c); A && InView(*A, V))
        return { V.FirstRow, V.BaseCol };
    return { i, c };
}

String TModel::GroupValueOf(int i) const
{
    const int VC = ColOf(GroupValueColId);
    if (i < 0 || i >= int(Rows.size()) || VC < 0)
        return String();
    // The last group header above whose span reaches the row (sub-headers
    // lie inside their group's span).
    for (int k = i; k >= 0; --k) {
        const TModelRow& H = Rows[std::size_t(k)];
        if (!H.Header || H.Span == 0)
            continue;
        // Only the nearest header with a span is tried: one at 3 with Span 2 reaches rows 3 and 4,
        // so for row 5 the value is empty.
        if (k + H.Span <= i)
            return String();
        String Value = H.Cells[std::size_t(VC)].Text;
        // A header showing its calculated text in place of a covered key gives the key instead.
        if (H.CoveredKey && Value == H.CalcText)
            Value = *H.CoveredKey;
        return Value;
    }
    return String();
}

void TModel::UndoPass(int k)
{
    // A narrow-down's passes above it count from one lower.
    if (!Suppress && k >= 0 && k < Passes && NarrowBase > k)
        --NarrowBase;
    // The last pass, and any undo under Suppress, goes through UndoLastPass. For an earlier pass,
    // later passes are renumbered one lower so the numbers stay contiguous, e.g. with passes 0 to
    // 2, undoing 1 frees pass 1's rows and turns pass 2 into 1.
    if (Suppress || k < 0 || k >= Passes - 1) {
        UndoLastPass();
        return;
    }
    for (TModelRow& Row : Rows)
        if (Row.Pass == k)
            Row.Pass = -1;
        else if (Row.Pass > k)
            --Row.Pass;
    --Passes;
    // When k was the active filter's own pass, counted AboveActive passes below the top, the
    // active filter is left without a pass.
    if (FilterMode == fmActive && k == Passes - AboveActive) {
        ActiveNoPass = true;
        AboveActive = 0;
    }
}

// ---- filter conditions on further columns ----

bool TModel::MatchesMore(const TModelRow& Row) const
{
    // Each extra condition is keyed by column Id and resolved to that column's current position. A
    // column no longer in the grid is matched on the group value only when it is the grouped
    // column. All remaining conditions must match.
    for (const auto& [Id, Condition] : MoreConds) {
        TModelCondition C = Condition;
        C.Column = ColOf(Id);
        C.OnGroup = C.Column < 0;
        if (C.OnGroup && !(GroupCol >= 0 && Id == GroupColId))
            continue; // its column went: the grid dropped it too
        if (!Matches(Row, C))
            return false;
    }
    return true;
}

// ---- areas over a contracted node's row ----

bool TModel::Collapsed(const TMerge& A) const
{
    // An area collapses when its first listed row is a contracted node and the area was not made
    // while that node was contracted.
    if (A.MadeClosed || A.Uids.empty())
        return false;
    const int i = RowOf(A.Uids.front());
    return i >= 0 && Rows[std::size_t(i)].Span > 0 && Rows[std::size_t(i)].Closed;
}

void TModel::ForgetMadeClosed()
{
    // MadeClosed is cleared once the area's first row is gone or no longer contracted, so a later
    // contraction collapses the area.
    for (TMerge& A : Merges)
        if (A.MadeClosed && !A.Uids.empty())
            if (const int i = RowOf(A.Uids.front()); i < 0 || !Rows[std::size_t(i)].Closed)
                A.MadeClosed = false;
}

} // namespace gridops
