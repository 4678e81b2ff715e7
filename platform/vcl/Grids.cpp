/*
 * Implements a scrollable grid control together with its editing, navigation, painting and cell
 * storage. TGridAxis keeps the sizes of the columns or of the rows, and answers pixel offsets and
 * pixel-to-line lookups through a Fenwick tree of deviations from the default size. TCustomGrid
 * holds the current cell, the anchor and the top-left scrolled cell, and works out scroll bars,
 * cell rectangles and hit tests from the two axes. It places one lazily created TInplaceEdit over
 * the current cell. TDrawGrid forwards the virtual hooks to events, and TStringGrid stores cell
 * texts and objects in rows whose cell memory comes from a pooled page allocator.
 */
#include "platform/vcl/Grids.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <new>
#include <utility>

#include "platform/gdi/Frames.h"
#include "platform/rtl/MathUtils.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

// Registers the published classes, and for TStringGrid the properties it exposes by name.
QT_PUBLISHED(TInplaceEdit)
QT_PUBLISHED(TCustomGrid)
QT_PUBLISHED(TDrawGrid)
QT_PUBLISHED(TStringGridStrings)
QT_PUBLISHED(TStringGrid, QT_PROP(ColCount), QT_PROP(RowCount), QT_PROP(FixedCols), QT_PROP(FixedRows),
    QT_PROP(DefaultColWidth), QT_PROP(DefaultRowHeight), QT_PROP(GridLineWidth), QT_PROP(DefaultDrawing),
    QT_PROP_T(FixedColor, u"TColor"), QT_PROP(ScrollBars), QT_PROP(DrawingStyle), QT_PROP(Options))

namespace {

const String kIndexOutOfRange = u"Grid index out of range";

// Where a line lands when `from` moves to `to`: the moved line takes `to`,
// the lines between the two (ends included) shift one towards `from`.
int MovedIndex(int p, int from, int to)
{
    if (p == from)
        return to;
    if (from < to && p > from && p <= to)
        return p - 1;
    if (from > to && p >= to && p < from)
        return p + 1;
    return p;
}

// Timer id for the repeated scrolling while the user drags a selection past an edge. Dispatch
// sends WM_TIMER messages with this id to WMTimer.
constexpr UINT_PTR kScrollTimer = 1;
// How many pixels either side of a line's far edge still count as grabbing that edge for resizing.
constexpr int kSizingZone = 3;

} // namespace

// ---- TGridAxis ----

void TGridAxis::Grow(int capacity)
{
    // Capacity grows to at least double the old size, and never below 16. Any grow also rebuilds
    // the whole tree, so growing line by line stays amortised linear.
    const int old = int(m_sizes.size());
    if (capacity <= old)
        return;
    // The cached starts would still be valid, but the tree is rebuilt from scratch below, so the
    // cache is cleared with it.
    Forget();
    const int cap = std::max({ capacity, old * 2, 16 });
    m_sizes.resize(std::size_t(cap), m_default);
    // The tree is 1-based: node k covers a range of lines that ends at line k-1. It stores only
    // deviations from the default size, so that Start can add the default part as
    // i*(default+line).
    m_tree.assign(std::size_t(cap) + 1, 0);
    // Linear-time build: each node first holds its own line's deviation, then passes its total up
    // to its parent i + lowbit(i).
    for (int i = 1; i <= cap; ++i)
        m_tree[std::size_t(i)] += m_sizes[std::size_t(i - 1)] - m_default;
    for (int i = 1; i <= cap; ++i) {
        const int parent = i + (i & -i);
        if (parent <= cap)
            m_tree[std::size_t(parent)] += m_tree[std::size_t(i)];
    }
}

// Fenwick point update for line i, which is node i+1. Each node whose range holds the line gains
// the deviation change.
void TGridAxis::Add(int i, std::int64_t delta)
{
    if (delta == 0)
        return;
    // Any size change moves every later start, so the small start cache must be dropped before it
    // is read again.
    Forget();
    for (int k = i + 1; k < int(m_tree.size()); k += k & -k)
        m_tree[std::size_t(k)] += delta;
}

void TGridAxis::SetCount(int n)
{
    // Shrinking first resets the dropped lines to the default size, while they are still inside
    // the capacity that SetSize accepts. The tree then holds no stale deviations beyond the new
    // count.
    n = std::max(0, n);
    // Lines that leave the count come back later at the default size.
    for (int i = n; i < m_count; ++i)
        SetSize(i, m_default);
    Grow(n);
    m_count = n;
    Forget();
}

void TGridAxis::SetDefaultSize(int v)
{
    // A new default discards every custom size. The sizes are filled with the default and the tree
    // is zeroed, because no line deviates any more.
    m_default = std::max(0, v);
    std::fill(m_sizes.begin(), m_sizes.end(), m_default);
    std::fill(m_tree.begin(), m_tree.end(), 0);
    Forget();
}

int TGridAxis::Size(int i) const
{
    // Lines outside the count report the default size, so callers may ask about any index.
    return i >= 0 && i < m_count ? m_sizes[std::size_t(i)] : m_default;
}

void TGridAxis::SetSize(int i, int v)
{
    // The bound is the capacity, not the count, so SetCount can reset lines that are just leaving
    // the count.
    if (i < 0 || i >= int(m_sizes.size()))
        return;
    v = std::max(0, v);
    // The tree gets only the difference. Example: with a default of 64, setting a line from 64 to
    // 100 adds 36.
    Add(i, std::int64_t(v) - m_sizes[std::size_t(i)]);
    m_sizes[std::size_t(i)] = v;
}

std::int64_t TGridAxis::Start(int i) const
{
    // Indexes are clamped, so Start(count) is the total extent and negative indexes give 0.
    i = std::clamp(i, 0, m_count);
    // A small ring of recent answers: painting and hit tests ask for the same few starts over and
    // over.
    for (const auto& [index, start] : m_cache)
        if (index == i)
            return start;
    // Start is i lines of default size plus a separator each, plus the prefix sum of deviations.
    // Example: default 64, line width 1 and sizes 64, 100: Start(2) = 2*65 + 36 = 166, which
    // equals 64+1+100+1.
    std::int64_t sum = std::int64_t(i) * (m_default + m_line);
    for (int k = i; k > 0; k -= k & -k)
        sum += m_tree[std::size_t(k)];
    // Entries are overwritten round-robin, whatever their age of use.
    m_cache[m_cacheNext++ % m_cache.size()] = { i, sum };
    return sum;
}

std::int64_t TGridAxis::StartNear(int from, int i) const
{
    // Within kNear lines after `from`, summing the sizes directly is cheaper than a tree walk.
    // Farther away, or backwards, the tree answers.
    if (i < from || i - from > kNear)
        return Start(i);
    i = std::min(i, m_count);
    std::int64_t sum = Start(from);
    for (int k = from; k < i; ++k)
        sum += m_sizes[std::size_t(k)] + m_line;
    return sum;
}

// Finds the line that holds pixel `pos`, scanning forward from `from` when the target is near. It
// returns m_count when pos lies past the last line.
int TGridAxis::IndexNear(int from, std::int64_t pos) const
{
    // A `from` beyond the count makes sum exceed pos, which skips the scan and goes straight to
    // the tree search.
    std::int64_t sum = from <= m_count ? Start(from) : pos + 1;
    if (sum <= pos) {
        for (int i = from; i < m_count && i < from + kNear; ++i) {
            const std::int64_t next = sum + m_sizes[std::size_t(i)] + m_line;
            if (next > pos)
                return i;
            sum = next;
        }
        // The scan reached the last line without passing pos, so pos lies beyond all lines.
        if (from + kNear >= m_count)
            return m_count;
    }
    return LastStartingAtOrBefore(pos);
}

// Binary lifting over the tree gives the highest line whose start is at or before pos, that is the
// line containing pos. With zero-sized lines sharing a start, the highest one wins.
int TGridAxis::LastStartingAtOrBefore(std::int64_t pos) const
{
    if (pos < 0)
        return 0;
    const int cap = int(m_tree.size()) - 1;
    int idx = 0;
    std::int64_t acc = 0;
    int step = 1;
    // step starts at the highest power of two within the capacity, so the descent visits each tree
    // level once.
    while (step * 2 <= cap)
        step *= 2;
    for (; step > 0 && cap > 0; step /= 2) {
        const int next = idx + step;
        if (next > cap)
            continue;
        const std::int64_t value = acc + std::int64_t(step) * (m_default + m_line) + m_tree[std::size_t(next)];
        if (value <= pos) {
            idx = next;
            acc = value;
        }
    }
    // Lines past the count may exist in the capacity, but they are never reported.
    return std::min(idx, m_count);
}

void TGridAxis::Move(int from, int to)
{
    // Invalid or no-op moves are ignored silently.
    if (from == to || from < 0 || to < 0 || from >= m_count || to >= m_count)
        return;
    const int lo = std::min(from, to), hi = std::max(from, to);
    // The affected span is lo..hi inclusive. Rotating it by one puts line `from`'s size at `to`
    // and shifts the rest towards `from`, matching MovedIndex.
    std::vector<int> moved(m_sizes.begin() + lo, m_sizes.begin() + hi + 1);
    if (from < to)
        std::rotate(moved.begin(), moved.begin() + 1, moved.end());
    else
        std::rotate(moved.begin(), moved.end() - 1, moved.end());
    // Each size goes back through SetSize, so the tree stays in step with m_sizes.
    for (int i = lo; i <= hi; ++i)
        SetSize(i, moved[std::size_t(i - lo)]);
}

// Reorders sizes first..last-1 so that the line at `middle` comes first, as std::rotate does.
void TGridAxis::Rotate(int first, int middle, int last)
{
    last = std::min(last, int(m_sizes.size()));
    if (first < 0 || first >= middle || middle >= last)
        return;
    const auto begin = m_sizes.begin() + first, end = m_sizes.begin() + last;
    // If every size in the range is equal, the rotation would change nothing, so the tree is left
    // alone.
    if (std::all_of(begin, end, [&](int v) { return v == *begin; }))
        return;
    std::vector<int> turned(begin, end);
    std::rotate(turned.begin(), turned.begin() + (middle - first), turned.end());
    // Only lines whose size actually changes touch the tree.
    for (int i = first; i < last; ++i)
        if (turned[std::size_t(i - first)] != m_sizes[std::size_t(i)])
            SetSize(i, turned[std::size_t(i - first)]);
    Forget();
}

// ---- TInplaceEdit ----

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner)
{
    // The owner may not be a grid. Every use of m_grid below checks for null, and UpdateEdit sets
    // it anyway.
    m_grid = dynamic_cast<TCustomGrid*>(AOwner);
    SetTabStop(false);
    SetBorderStyle(bsNone);
    SetParentCtl3D(false);
    SetCtl3D(false);
    // The editor stays hidden until the grid places it over a cell.
    SetVisible(false);
}

bool TInplaceEdit::Visible() const
{
    return GetVisible();
}

// Positions and shows the editor. A move always means it is in view again.
void TInplaceEdit::Move(const TRect& Loc)
{
    m_outOfView = false;
    SetBoundsRect(Loc);
    SetVisible(true);
    AfterBoundsChange();
}

void TInplaceEdit::UpdateLoc(const TRect& Loc)
{
    // An empty rectangle means the cell scrolled out of view. The editor hides, but m_outOfView
    // records that this is not the end of the edit.
    if (Loc.IsEmpty()) {
        if (!GetVisible())
            return;
        // The grid holds the keys meanwhile, so none goes to no window.
        if (Focused() && m_grid && m_grid->CanFocus()) {
            // m_steppingAside marks the focus change the editor asks for itself while it stands
            // aside.
            m_steppingAside = true;
            m_grid->SetFocus();
            m_steppingAside = false;
        }
        m_outOfView = true;
        SetVisible(false);
        return;
    }
    Move(Loc);
}

void TInplaceEdit::Hide()
{
    // An explicit hide ends the edit, so the out-of-view mark is cleared.
    m_outOfView = false;
    SetVisible(false);
}

void TInplaceEdit::LoadCellLook()
{
    if (!m_grid)
        return;
    // Reads the grid's current cell, so the grid must set its edit cell first, as UpdateEdit does.
    const int c = m_grid->GetCol(), r = m_grid->GetRow();
    SetEditMask(m_grid->GetEditMask(c, r));
    SetText(m_grid->GetEditText(c, r));
    SetMaxLength(m_grid->GetEditLimit());
    // Selecting all text lets the first typed character replace the cell text.
    SelectAll();
}

void TInplaceEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // Asks the dialog manager for arrows and characters always, and for Tab only when the grid
        // walks cells with Tab.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS
            | (m_grid && m_grid->GetOptions().Contains(goTabs) ? DLGC_WANTTAB : 0);
        return;
    }
    TCustomMaskEdit::Dispatch(Message);
}

void TInplaceEdit::KeyDown(WORD& Key, TShiftState Shift)
{
    // The edit control sees the key first. A handler that zeroes Key stops it here.
    TCustomMaskEdit::KeyDown(Key, Shift);
    if (!m_grid || Key == 0)
        return;
    // Keys that leave the cell go to the grid; Left/Right/Home/End only
    // once the caret stands at the edge of the text.
    bool toGrid = false;
    // Example: with the caret at 0 and no selection, Left goes to the grid and moves one cell.
    // With a selection, Left only collapses it inside the editor.
    const int len = int(GetEditText().size());
    const bool noSel = GetSelLength() == 0;
    switch (Key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: toGrid = true; break;
    // Alt+Tab is left to the system.
    case VK_TAB: toGrid = !Shift.Contains(ssAlt); break;
    case VK_LEFT: case VK_HOME: toGrid = noSel && GetSelStart() == 0; break;
    case VK_RIGHT: case VK_END: toGrid = noSel && GetSelStart() >= len; break;
    default: break;
    }
    if (toGrid) {
        m_grid->KeyDown(Key, Shift);
        // A zeroed key tells the caller the key was used.
        Key = 0;
    }
}

void TInplaceEdit::KeyPress(char16_t& Key)
{
    // 27 is Escape: the stored text is reloaded before hiding, so HideEdit's save writes the
    // unchanged text back.
    if (m_grid && Key == 27) {
        LoadCellLook(); // back to the stored text
        m_grid->HideEditor();
        m_grid->SetFocus();
        Key = 0;
        return;
    }
    // 13 is Enter, handed to the grid, whose KeyPress toggles the editor.
    if (m_grid && Key == 13) {
        m_grid->KeyPress(Key);
        Key = 0;
        return;
    }
    // 9 is Tab, which NavigateKey has already handled, so it is kept out of the text.
    if (Key == 9)
        Key = 0;
    TCustomMaskEdit::KeyPress(Key);
}

// ---- TCustomGrid ----

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Defaults: 5 by 5 cells of 64 by 24 pixels.
    m_cols.SetDefaultSize(64);
    m_rows.SetDefaultSize(24);
    m_cols.SetCount(5);
    m_rows.SetCount(5);
    // csOpaque: Paint covers the whole client area, including the part beyond the last cell.
    m_controlStyle = m_controlStyle + TControlStyle { csOpaque, csDoubleClicks };
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Lets the grid take focus by tabbing in a dialog.
    Params.Style |= WS_TABSTOP;
}

void TCustomGrid::CreateWnd()
{
    TCustomControl::CreateWnd();
    // The scroll bars need a window handle, so the range set while there was none is applied now.
    UpdateScrollRange();
}

void TCustomGrid::Resize()
{
    TCustomControl::Resize();
    // A new client size changes how many lines fit, and so the scroll range and the editor's
    // place.
    UpdateScrollRange();
    UpdateEdit();
}

// ---- dimensions ----

void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount)
{
    // A grid always keeps at least one column and one row.
    NewColCount = std::max(1, NewColCount);
    NewRowCount = std::max(1, NewRowCount);
    const int oldCols = GetColCount(), oldRows = GetRowCount();
    if (NewColCount == oldCols && NewRowCount == oldRows)
        return;
    TEditsChange Change(*this, true);
    // Fixed counts shrink with the grid to leave at least one scrollable line. Example: 3 fixed
    // columns and a new count of 2 leave 1 fixed column.
    if (NewColCount <= m_fixedCols)
        m_fixedCols = NewColCount - 1;
    if (NewRowCount <= m_fixedRows)
        m_fixedRows = NewRowCount - 1;
    m_cols.SetCount(NewColCount);
    m_rows.SetCount(NewRowCount);
    // Current cell, anchor and top-left must all lie in the scrollable area that remains.
    auto clampCoord = [&](TGridCoord& p) {
        p.X = std::clamp(p.X, m_fixedCols, NewColCount - 1);
        p.Y = std::clamp(p.Y, m_fixedRows, NewRowCount - 1);
    };
    clampCoord(m_current);
    clampCoord(m_anchor);
    clampCoord(m_topLeft);
    // An editor standing on a removed line is closed, which saves its text while its cell still
    // exists.
    if ((m_editCol >= NewColCount || m_editRow >= NewRowCount) && !HoldsEditor())
        HideEdit();
    // During an update these steps wait for SetUpdating(false), which runs them once.
    if (!m_updating) {
        UpdateScrollRange();
        Invalidate();
        UpdateEdit();
    }
    // SizeChanged receives the old counts, so overrides can compare them with the new ones.
    SizeChanged(oldCols, oldRows);
}

void TCustomGrid::SetColCount(int v) { ChangeSize(v, GetRowCount()); }
void TCustomGrid::SetRowCount(int v) { ChangeSize(GetColCount(), v); }

void TCustomGrid::SetFixedCols(int v)
{
    if (v < 0)
        throw EGridException(kIndexOutOfRange);
    // At least one scrollable column must remain.
    if (v >= GetColCount())
        throw EGridException(u"Fixed column count must be less than column count");
    // The count it has already changes nothing: the focus stays.
    if (v == m_fixedCols)
        return;
    TEditsChange Change(*this, true);
    m_fixedCols = v;
    // A new fixed count moves the view, the focus and the anchor to the first scrollable column.
    m_topLeft.X = m_current.X = m_anchor.X = v;
    if (!m_updating) {
        UpdateScrollRange();
        Invalidate();
    }
}

void TCustomGrid::SetFixedRows(int v)
{
    if (v < 0)
        throw EGridException(kIndexOutOfRange);
    if (v >= GetRowCount())
        throw EGridException(u"Fixed row count must be less than row count");
    if (v == m_fixedRows)
        return;
    TEditsChange Change(*this, true);
    m_fixedRows = v;
    // Same reset for rows: all three points jump to the first scrollable row.
    m_topLeft.Y = m_current.Y = m_anchor.Y = v;
    if (!m_updating) {
        UpdateScrollRange();
        Invalidate();
    }
}

void TCustomGrid::SetDefaultColWidth(int v)
{
    m_cols.SetDefaultSize(v);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int v)
{
    m_rows.SetDefaultSize(v);
    RowHeightsChanged();
}

void TCustomGrid::SetSizes(TGridAxis& axis, int i, int v, bool cols)
{
    // The size is compared after clamping, so a negative width on a line that is already 0 wide is
    // a no-op.
    if (i < 0 || i >= axis.Count() || axis.Size(i) == std::max(0, v))
        return;
    // A line coming into view or going out of it is a change of the lines.
    TEditsChange Change(*this);
    // Example: a width going from 0 to 10 shows a column, and a width going from 10 to 0 hides
    // one. Both start the change with true, while a change from 10 to 20 does not.
    if ((axis.Size(i) == 0) != (v <= 0))
        Change.Begin(true);
    axis.SetSize(i, v);
    if (cols)
        ColWidthsChanged();
    else
        RowHeightsChanged();
}

void TCustomGrid::SetColWidths(int i, int v) { SetSizes(m_cols, i, v, true); }
void TCustomGrid::SetRowHeights(int i, int v) { SetSizes(m_rows, i, v, false); }

void TCustomGrid::SetGridLineWidth(int v)
{
    v = std::max(0, v);
    if (v == m_gridLineWidth)
        return;
    m_gridLineWidth = v;
    // The separator width is shared by both axes, so both caches of starts are rebuilt.
    m_cols.SetLineWidth(v);
    m_rows.SetLineWidth(v);
    // ColWidthsChanged already rescrolls, repaints and moves the editor for the whole grid, which
    // also covers the row separators.
    ColWidthsChanged();
}

void TCustomGrid::ColWidthsChanged()
{
    // Skipped while updating: SetUpdating(false) does the same work once.
    if (m_updating)
        return;
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

void TCustomGrid::RowHeightsChanged()
{
    if (m_updating)
        return;
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

void TCustomGrid::SizeChanged(int, int) { }

void TCustomGrid::SetUpdating(bool v)
{
    if (m_updating == v)
        return;
    m_updating = v;
    // Leaving the update mode catches up on everything that was skipped while it was on.
    if (!v) {
        UpdateScrollRange();
        Invalidate();
        UpdateEdit();
    }
}

int TCustomGrid::ScrollableWidth()
{
    // Pixels left for scrollable columns once the fixed columns and their separators are drawn.
    return GetClientWidth() - int(m_cols.Start(m_fixedCols));
}

int TCustomGrid::ScrollableHeight()
{
    return GetClientHeight() - int(m_rows.Start(m_fixedRows));
}

namespace {

// Lines from `first` on that fit wholly into `avail` pixels.
int FullyVisible(const TGridAxis& axis, int first, int avail)
{
    if (avail <= 0 || first >= axis.Count())
        return 0;
    const int last = axis.LastStartingAtOrBefore(axis.Start(first) + avail);
    return std::max(0, last - first);
}

// The smallest first line >= fixed from which the rest fits into `avail`.
int MaxFirst(const TGridAxis& axis, int fixed, int avail)
{
    // target is the start from which the remaining lines would just fill the view.
    const std::int64_t target = axis.Start(axis.Count()) - std::max(0, avail);
    // When everything after the fixed lines fits, no scrolling is possible.
    if (target <= axis.Start(fixed))
        return fixed;
    const int first = axis.LastStartingAtOrBefore(target - 1) + 1;
    return std::clamp(first, fixed, std::max(fixed, axis.Count() - 1));
}

} // namespace

int TCustomGrid::GetVisibleColCount() { return FullyVisible(m_cols, m_topLeft.X, ScrollableWidth()); }
int TCustomGrid::GetVisibleRowCount() { return FullyVisible(m_rows, m_topLeft.Y, ScrollableHeight()); }
int TCustomGrid::MaxLeftCol() { return MaxFirst(m_cols, m_fixedCols, ScrollableWidth()); }
int TCustomGrid::MaxTopRow() { return MaxFirst(m_rows, m_fixedRows, ScrollableHeight()); }

// ---- geometry ----

int TCustomGrid::LineOrigin(const TGridAxis& axis, int fixed, int first, int i) const
{
    // Fixed lines are laid out from pixel 0 and never scroll.
    if (i < fixed)
        return int(axis.StartNear(0, i));
    // A scrollable line sits after the fixed band, offset by its distance from the first visible
    // line. StartNear keeps that fast near the top of the view.
    return int(axis.Start(fixed) + axis.StartNear(first, i) - axis.Start(first));
}

TRect TCustomGrid::CellRect(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        return {};
    // Scrollable cells scrolled off above or left of the view have no rectangle.
    if ((ACol >= m_fixedCols && ACol < m_topLeft.X) || (ARow >= m_fixedRows && ARow < m_topLeft.Y))
        return {};
    const int x = LineOrigin(m_cols, m_fixedCols, m_topLeft.X, ACol);
    const int y = LineOrigin(m_rows, m_fixedRows, m_topLeft.Y, ARow);
    const int cw = GetClientWidth(), ch = GetClientHeight();
    // A cell starting past the client area is off screen. A cell only partly visible keeps its
    // full rectangle.
    if (x >= cw || y >= ch)
        return {};
    TRect r(x, y, x + m_cols.Size(ACol), y + m_rows.Size(ARow));
    // Right-to-left layouts mirror the rectangle around the client width.
    if (UseRightToLeftAlignment())
        r = TRect(cw - r.Right, r.Top, cw - r.Left, r.Bottom);
    return r;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow)
{
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y)
{
    // Mirrors X first, so the search below works in left-to-right coordinates.
    if (UseRightToLeftAlignment())
        X = GetClientWidth() - 1 - X;
    auto find = [](const TGridAxis& axis, int fixed, int first, int p, int limit) {
        // Points outside the client area hit no line, which is -1.
        if (p < 0 || p >= limit)
            return -1;
        const std::int64_t fixedEnd = axis.Start(fixed);
        // In the scrollable band, the pixel is turned back into axis coordinates by adding the
        // start of the first visible line, then searched from there.
        const int i = p < fixedEnd ? axis.IndexNear(0, p) : axis.IndexNear(first, p - fixedEnd + axis.Start(first));
        // Points past the last line, over the empty background, also give -1.
        return i < axis.Count() ? i : -1;
    };
    return { find(m_cols, m_fixedCols, m_topLeft.X, X, GetClientWidth()),
        find(m_rows, m_fixedRows, m_topLeft.Y, Y, GetClientHeight()) };
}

// ---- position and selection ----

TGridRect TCustomGrid::GetSelection() const
{
    // The anchor and the current cell may lie either way round, so both are normalised into a
    // rectangle.
    TGridRect r { std::min(m_anchor.X, m_current.X), std::min(m_anchor.Y, m_current.Y),
        std::max(m_anchor.X, m_current.X), std::max(m_anchor.Y, m_current.Y) };
    if (m_options.Contains(goRowSelect)) {
        // Row select always covers every scrollable column.
        r.Left = m_fixedCols;
        r.Right = GetColCount() - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect& v)
{
    auto clampCoord = [&](TGridCoord p) {
        // Clamping here allows the count itself, one past the last index.
        return TGridCoord { std::clamp(p.X, 0, GetColCount()), std::clamp(p.Y, 0, GetRowCount()) };
    };
    TEditsChange Change(*this);
    // Only a move of the focus (the bottom-right corner) starts the change with false. Moving the
    // anchor alone does not.
    if (const TGridCoord Focus = clampCoord(v.BottomRight()); Focus.X != m_current.X || Focus.Y != m_current.Y)
        Change.Begin(false);
    m_anchor = clampCoord(v.TopLeft());
    m_current = clampCoord(v.BottomRight());
    Invalidate();
}

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor)
{
    MoveCurrent(ACol, ARow, MoveAnchor, true);
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    // Unlike most setters here, an invalid cell throws.
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        throw EGridException(kIndexOutOfRange);
    // SelectCell can veto the move, and then nothing changes at all.
    if (!SelectCell(ACol, ARow))
        return;
    const bool moved = m_current.X != ACol || m_current.Y != ARow;
    TEditsChange Change(*this);
    if (moved) {
        Change.Begin(false);
        // The editor's text is saved to its cell before the current cell changes.
        UpdateText();
    }
    m_current = { ACol, ARow };
    // The anchor follows unless range selection is on and the caller asks to extend.
    if (MoveAnchor || !m_options.Contains(goRangeSelect))
        m_anchor = m_current;
    if (Show)
        ClampInView(m_current);
    Invalidate();
    // The editor follows the focus when it is always shown and in editor mode. Otherwise it closes
    // on a move.
    if (moved && !HoldsEditor()) {
        if (m_options.Contains(goAlwaysShowEditor) && m_editorMode)
            UpdateEdit();
        else
            HideEditor();
    }
}

void TCustomGrid::ClampInView(TGridCoord Coord)
{
    int left = m_topLeft.X, top = m_topLeft.Y;
    auto clampAxis = [](const TGridAxis& axis, int fixed, int first, int i, int avail) {
        // Fixed lines are always visible, so the first visible line stays.
        if (i < fixed)
            return first;
        // A line above or left of the view becomes the new first line.
        if (i < first)
            return i;
        // A line that already ends inside the view needs no scroll.
        if (axis.Start(i + 1) - axis.Start(first) <= avail)
            return first;
        // The first line from which line i ends inside the view.
        const std::int64_t target = axis.Start(i + 1) - avail;
        return std::clamp(axis.LastStartingAtOrBefore(target - 1) + 1, fixed, i);
    };
    left = clampAxis(m_cols, m_fixedCols, left, Coord.X, ScrollableWidth());
    top = clampAxis(m_rows, m_fixedRows, top, Coord.Y, ScrollableHeight());
    MoveTopLeft(left, top);
}

void TCustomGrid::SetLeftCol(int v)
{
    MoveTopLeft(v, m_topLeft.Y);
}

void TCustomGrid::SetTopRow(int v)
{
    MoveTopLeft(m_topLeft.X, v);
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop)
{
    // The top-left cell always lies in the scrollable area, and a grid with no scrollable line
    // keeps it at the fixed count.
    ALeft = std::clamp(ALeft, m_fixedCols, std::max(m_fixedCols, GetColCount() - 1));
    ATop = std::clamp(ATop, m_fixedRows, std::max(m_fixedRows, GetRowCount() - 1));
    if (ALeft == m_topLeft.X && ATop == m_topLeft.Y)
        return;
    m_topLeft = { ALeft, ATop };
    // Order: scroll bars first, then repaint, then move the editor to its cell's new place, and
    // only then notify.
    UpdateScrollPos();
    Invalidate();
    UpdateEdit();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::SetOptions(TGridOptions v)
{
    if (v == m_options)
        return;
    m_options = v;
    // Editing off, or row select, which never edits, closes the editor. An always-shown editor
    // opens at once.
    if (!v.Contains(goEditing) || v.Contains(goRowSelect))
        HideEditor();
    else if (v.Contains(goAlwaysShowEditor))
        ShowEditor();
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle v)
{
    if (v == m_scrollBars)
        return;
    m_scrollBars = v;
    UpdateScrollRange();
}

// ---- scroll bars ----

void TCustomGrid::UpdateScrollRange()
{
    // The guard stops re-entry: showing a bar changes the client size, which can come back here
    // through Resize.
    if (m_updating || m_inScrollUpdate || !HandleAllocated())
        return;
    m_inScrollUpdate = true;
    // The guard flag is cleared by a destructor, so an exception cannot leave it set.
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_inScrollUpdate };
    const HWND h = GetHandle();
    const bool allowV = m_scrollBars == ssVertical || m_scrollBars == ssBoth;
    const bool allowH = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    // Showing one bar narrows the client area, which may call for the other.
    for (int pass = 0; pass < 2; ++pass) {
        ShowScrollBar(h, SB_VERT, allowV && MaxTopRow() > m_fixedRows);
        ShowScrollBar(h, SB_HORZ, allowH && MaxLeftCol() > m_fixedCols);
    }
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    // The range is a fixed 0..127. Positions are proportions of the scrollable lines, not line
    // numbers, so large grids need no large range.
    si.nMax = 127;
    si.nPage = 0;
    SetScrollInfo(h, SB_VERT, si, true);
    SetScrollInfo(h, SB_HORZ, si, true);
    // Space freed at the end scrolls back into use.
    const int left = std::min(m_topLeft.X, MaxLeftCol()), top = std::min(m_topLeft.Y, MaxTopRow());
    if (left != m_topLeft.X || top != m_topLeft.Y)
        MoveTopLeft(left, top);
    UpdateScrollPos();
}

void TCustomGrid::UpdateScrollPos()
{
    if (m_updating || !HandleAllocated())
        return;
    auto pos = [](int first, int fixed, int maxFirst) {
        // Maps the first visible line onto 0..127. Example: fixed=1, maxFirst=255 and first=129
        // give 128*127/254 = 64.
        return maxFirst > fixed ? std::clamp(MulDiv(first - fixed, 127, maxFirst - fixed), 0, 127) : 0;
    };
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos(m_topLeft.Y, m_fixedRows, MaxTopRow());
    SetScrollInfo(GetHandle(), SB_VERT, si, true);
    si.nPos = pos(m_topLeft.X, m_fixedCols, MaxLeftCol());
    SetScrollInfo(GetHandle(), SB_HORZ, si, true);
}

void TCustomGrid::WMScroll(TMessage& Message, bool Vertical)
{
    const WORD code = LOWORD(Message.WParam);
    // The thumb position is read as a signed 16-bit value from the high word.
    const int pos = std::int16_t(HIWORD(Message.WParam));
    const int fixed = Vertical ? m_fixedRows : m_fixedCols;
    const int first = Vertical ? m_topLeft.Y : m_topLeft.X;
    const int maxFirst = Vertical ? MaxTopRow() : MaxLeftCol();
    // A page is at least one line, so paging always moves.
    const int page = std::max(1, Vertical ? GetVisibleRowCount() : GetVisibleColCount());
    int next = first;
    switch (code) {
    case SB_LINEUP: next = first - 1; break;
    case SB_LINEDOWN: next = first + 1; break;
    case SB_PAGEUP: next = first - page; break;
    case SB_PAGEDOWN: next = first + page; break;
    case SB_THUMBTRACK:
        // Dragging the thumb scrolls live only with goThumbTracking. Otherwise only the release
        // scrolls.
        if (!m_options.Contains(goThumbTracking))
            return;
        [[fallthrough]];
    // The reverse of UpdateScrollPos: with fixed=1 and maxFirst=255, position 64 gives 1 +
    // 64*254/127 = 129.
    case SB_THUMBPOSITION: next = fixed + MulDiv(std::clamp(pos, 0, 127), maxFirst - fixed, 127); break;
    case SB_TOP: next = fixed; break;
    case SB_BOTTOM: next = maxFirst; break;
    default: return;
    }
    next = std::clamp(next, fixed, std::max(fixed, maxFirst));
    if (Vertical)
        MoveTopLeft(m_topLeft.X, next);
    else
        MoveTopLeft(next, m_topLeft.Y);
    Message.Result = 0;
}

// ---- painting ----

TGridDrawState TCustomGrid::CellDrawState(int ACol, int ARow, const TGridRect& Sel) const
{
    TGridDrawState s;
    // Fixed cells get only gdFixed, never focus or selection.
    if (ACol < m_fixedCols || ARow < m_fixedRows) {
        s.Include(gdFixed);
        return s;
    }
    const bool current = ACol == m_current.X && ARow == m_current.Y;
    const bool inSel = ACol >= Sel.Left && ACol <= Sel.Right && ARow >= Sel.Top && ARow <= Sel.Bottom;
    // The focus mark stays while the editor, rather than the grid, holds the focus.
    if (current && (Focused() || (m_inplaceEdit && m_inplaceEdit->Focused())))
        s.Include(gdFocused);
    // The current cell is not drawn as selected unless goDrawFocusSelected or row select asks for
    // it.
    if (inSel && (!current || m_options.Contains(goDrawFocusSelected) || m_options.Contains(goRowSelect)))
        s.Include(gdSelected);
    if (m_options.Contains(goRowSelect) && ARow == m_current.Y)
        s.Include(gdRowSelected);
    return s;
}

void TCustomGrid::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    const TGridRect sel = GetSelection();
    const int lw = m_gridLineWidth;
    std::vector<int> cols, rows;
    // Collects the fixed lines, then the scrollable ones from the first visible line, until the
    // painted extent reaches the client edge. A partly visible last line is included.
    auto visible = [lw](const TGridAxis& axis, int fixed, int first, int limit, std::vector<int>& out) {
        int p = 0;
        for (int i = 0; i < fixed && p < limit; ++i) {
            out.push_back(i);
            p += axis.Size(i) + lw;
        }
        for (int i = first; i < axis.Count() && p < limit; ++i) {
            out.push_back(i);
            p += axis.Size(i) + lw;
        }
    };
    visible(m_cols, m_fixedCols, m_topLeft.X, client.Right, cols);
    visible(m_rows, m_fixedRows, m_topLeft.Y, client.Bottom, rows);
    int right = 0, bottom = 0;
    for (int r : rows) {
        for (int c : cols) {
            const TRect rect = CellRect(c, r);
            if (rect.IsEmpty())
                continue;
            const TGridDrawState state = CellDrawState(c, r, sel);
            if (m_defaultDrawing) {
                // With default drawing, the background is filled before DrawCell, so a DrawCell
                // override paints on top of it.
                canvas->GetBrush()->SetColor(state.Contains(gdFixed) ? m_fixedColor
                        : state.Contains(gdSelected) ? clHighlight : GetColor());
                canvas->FillRect(rect);
            }
            DrawCell(c, r, rect, state);
            // No focus rectangle under a visible editor or in row select, where the whole row is
            // marked.
            if (m_defaultDrawing && state.Contains(gdFocused) && !m_options.Contains(goRowSelect)
                && !(m_inplaceEdit && m_inplaceEdit->Visible())) {
                RECT f = rect;
                DrawFocusRect(canvas->GetHandle(), &f);
            }
            if (lw > 0) {
                const bool fixed = state.Contains(gdFixed);
                canvas->GetBrush()->SetColor(fixed ? clBtnShadow : clSilver);
                if (m_options.Contains(fixed ? goFixedVertLine : goVertLine))
                    canvas->FillRect(TRect(rect.Right, rect.Top, rect.Right + lw, rect.Bottom + lw));
                if (m_options.Contains(fixed ? goFixedHorzLine : goHorzLine))
                    canvas->FillRect(TRect(rect.Left, rect.Bottom, rect.Right + lw, rect.Bottom + lw));
            }
            // Tracks how far the cells reach, so only the area beyond them is cleared below.
            right = std::max(right, rect.Right + lw);
            bottom = std::max(bottom, rect.Bottom + lw);
        }
    }
    // What lies beyond the last column and row.
    canvas->GetBrush()->SetColor(GetColor());
    if (UseRightToLeftAlignment()) {
        canvas->FillRect(TRect(0, 0, client.Right - right, client.Bottom));
    } else {
        canvas->FillRect(TRect(right, 0, client.Right, client.Bottom));
    }
    canvas->FillRect(TRect(0, bottom, client.Right, client.Bottom));
}

void TCustomGrid::InvalidateCell(int ACol, int ARow)
{
    // While updating, the end of the update repaints everything at once.
    if (!HandleAllocated() || m_updating)
        return;
    const TRect r = CellRect(ACol, ARow);
    if (r.IsEmpty())
        return;
    // The rectangle is widened by the separator width so the cell's lines repaint with it.
    const RECT withLines(r.Left, r.Top, r.Right + m_gridLineWidth, r.Bottom + m_gridLineWidth);
    InvalidateRect(GetHandle(), &withLines, true);
}

void TCustomGrid::InvalidateRow(int ARow)
{
    if (!HandleAllocated() || ARow < 0 || ARow >= GetRowCount())
        return;
    const int y = LineOrigin(m_rows, m_fixedRows, m_topLeft.Y, ARow);
    // A row spans the full client width, across the fixed columns too.
    const RECT r(0, y, GetClientWidth(), y + m_rows.Size(ARow) + m_gridLineWidth);
    InvalidateRect(GetHandle(), &r, true);
}

void TCustomGrid::InvalidateCol(int ACol)
{
    if (!HandleAllocated() || ACol < 0 || ACol >= GetColCount())
        return;
    int x = LineOrigin(m_cols, m_fixedCols, m_topLeft.X, ACol);
    // Mirrors the column for right-to-left layouts, as CellRect does.
    if (UseRightToLeftAlignment())
        x = GetClientWidth() - x - m_cols.Size(ACol) - m_gridLineWidth;
    const RECT r(x, 0, x + m_cols.Size(ACol) + m_gridLineWidth, GetClientHeight());
    InvalidateRect(GetHandle(), &r, true);
}

// ---- moving and deleting lines ----

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= GetColCount() || ToIndex >= GetColCount())
        return;
    // After the sizes move, current, anchor and editor positions are remapped with the same rule.
    // Then the hook moves the contents and the grid repaints.
    TEditsChange Change(*this, true);
    m_cols.Move(FromIndex, ToIndex);
    // Example: moving column 2 to 5 takes a current column of 4 to 3, so the focus stays on the
    // same contents.
    m_current.X = MovedIndex(m_current.X, FromIndex, ToIndex);
    m_anchor.X = MovedIndex(m_anchor.X, FromIndex, ToIndex);
    if (m_editCol >= 0)
        m_editCol = MovedIndex(m_editCol, FromIndex, ToIndex);
    ColumnMoved(FromIndex, ToIndex);
    RepaintEditorAfterMove();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= GetRowCount() || ToIndex >= GetRowCount())
        return;
    TEditsChange Change(*this, true);
    m_rows.Move(FromIndex, ToIndex);
    m_current.Y = MovedIndex(m_current.Y, FromIndex, ToIndex);
    m_anchor.Y = MovedIndex(m_anchor.Y, FromIndex, ToIndex);
    if (m_editRow >= 0)
        m_editRow = MovedIndex(m_editRow, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    RepaintEditorAfterMove();
}

void TCustomGrid::RepaintEditorAfterMove()
{
    if (m_updating)
        return;
    UpdateScrollRange();
    Invalidate();
    UpdateEdit();
}

void TCustomGrid::ColumnMoved(int, int) { }
void TCustomGrid::RowMoved(int, int) { }

void TCustomGrid::DeleteColumn(int ACol)
{
    if (ACol < 0 || ACol >= GetColCount())
        return;
    // This grid's own move: a subclass's rules for moves by the user
    // (lines that must stay put) do not apply to a line being deleted.
    TCustomGrid::MoveColumn(ACol, GetColCount() - 1);
    SetColCount(GetColCount() - 1);
}

void TCustomGrid::DeleteRow(int ARow)
{
    if (ARow < 0 || ARow >= GetRowCount())
        return;
    TCustomGrid::MoveRow(ARow, GetRowCount() - 1);
    SetRowCount(GetRowCount() - 1);
}

// ---- editor ----

String TCustomGrid::GetEditText(int, int) { return {}; }
void TCustomGrid::SetEditText(int, int, const String&) { }
String TCustomGrid::GetEditMask(int, int) { return {}; }

bool TCustomGrid::CanEditShow()
{
    // The editor needs editing on, no row select, editor mode and a window to be parented to.
    return m_options.Contains(goEditing) && !m_options.Contains(goRowSelect) && m_editorMode && HandleAllocated();
}

TInplaceEdit* TCustomGrid::CreateEditor()
{
    // Overridable factory. UpdateEdit links the result to the grid and parents it.
    return new TInplaceEdit(this);
}

void TCustomGrid::SetEditorMode(bool v)
{
    if (v)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    m_editorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor()
{
    // While the editor is held, the grid does not close it.
    if (HoldsEditor())
        return;
    m_editorMode = false;
    HideEdit();
}

void TCustomGrid::ShowEditorChar(Char Ch)
{
    ShowEditor();
    // Posting queues the character behind the showing, so it reaches the editor as its first
    // keystroke, replacing the selected text.
    if (m_inplaceEdit && m_inplaceEdit->Visible())
        PostMessage(m_inplaceEdit->GetHandle(), WM_CHAR, WPARAM(Ch), 0);
}

void TCustomGrid::InvalidateEditor()
{
    // Forgetting the edit cell makes UpdateEdit reload the text and mask even when the focus has
    // not moved.
    m_editCol = m_editRow = -1;
    UpdateEdit();
}

void TCustomGrid::UpdateEdit()
{
    if (m_updating || HoldsEditor() || !CanEditShow())
        return;
    if (!m_inplaceEdit) {
        // Created on first need only.
        m_inplaceEdit = CreateEditor();
        m_inplaceEdit->m_grid = this;
        m_inplaceEdit->SetParent(this);
    }
    // Focus is noted before loading, because loading can move it.
    const bool hadFocus = Focused() || m_inplaceEdit->Focused();
    if (m_editCol != m_current.X || m_editRow != m_current.Y) {
        m_editCol = m_current.X;
        m_editRow = m_current.Y;
        m_inplaceEdit->LoadCellLook();
        // Loading may have ended the edit (a handler the load asked).
        if (!m_editorMode || m_editCol < 0)
            return;
    }
    // An empty rectangle, when the cell is scrolled away, hides the editor without ending the
    // edit.
    m_inplaceEdit->UpdateLoc(CellRect(m_current.X, m_current.Y));
    // The editor takes the focus back only if the grid or the editor had it.
    if (hadFocus && m_inplaceEdit->Visible() && !m_inplaceEdit->Focused())
        m_inplaceEdit->SetFocus();
}

void TCustomGrid::UpdateText()
{
    if (HoldsEditor())
        return;
    // Writes the editor's text back only while it shows a cell: hidden or cell-less editors have
    // nothing new.
    if (m_inplaceEdit && m_editCol >= 0 && m_editRow >= 0 && m_inplaceEdit->Visible())
        SetEditText(m_editCol, m_editRow, m_inplaceEdit->GetText());
}

void TCustomGrid::HideEdit()
{
    if (!m_inplaceEdit || m_editCol < 0)
        return;
    // The text is saved before m_editCol is cleared, since UpdateText needs that cell.
    UpdateText();
    const bool hadFocus = m_inplaceEdit->Focused();
    m_editCol = m_editRow = -1;
    m_inplaceEdit->Hide();
    // Focus returns to the grid so keystrokes keep a target once the editor is hidden.
    if (hadFocus && CanFocus())
        SetFocus();
    InvalidateCell(m_current.X, m_current.Y);
}

void TCustomGrid::DoExit()
{
    TCustomControl::DoExit();
    // Leaving the grid for its own editor does not close the editor.
    if (!m_options.Contains(goAlwaysShowEditor) && !(m_inplaceEdit && m_inplaceEdit->Focused()))
        HideEditor();
}

// ---- keyboard ----

void TCustomGrid::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    // A handler that zeroed the key in the base class stops navigation.
    if (Key != 0)
        NavigateKey(Key, Shift);
}

void TCustomGrid::NavigateKey(WORD& Key, TShiftState Shift)
{
    const bool rowSelect = m_options.Contains(goRowSelect);
    const int lastCol = GetColCount() - 1, lastRow = GetRowCount() - 1;
    TGridCoord next = m_current;
    int left = m_topLeft.X, top = m_topLeft.Y;
    bool handled = true;
    // With Ctrl, arrows scroll the view and keep the focus. PgUp and PgDn go to the top or bottom
    // visible row, and Home and End to the first or last cell.
    if (Shift.Contains(ssCtrl)) {
        switch (Key) {
        case VK_UP: --top; break;
        case VK_DOWN: ++top; break;
        case VK_LEFT: --left; break;
        case VK_RIGHT: ++left; break;
        case VK_PRIOR: next.Y = m_topLeft.Y; break;
        case VK_NEXT: next.Y = m_topLeft.Y + std::max(0, GetVisibleRowCount() - 1); break;
        case VK_HOME: next = { m_fixedCols, m_fixedRows }; break;
        case VK_END: next = { lastCol, lastRow }; break;
        default: handled = false;
        }
    } else {
        const int page = std::max(1, GetVisibleRowCount());
        switch (Key) {
        case VK_UP: --next.Y; break;
        case VK_DOWN: ++next.Y; break;
        // In row select there is no current column, so Left and Right scroll.
        case VK_LEFT: if (rowSelect) --left; else --next.X; break;
        case VK_RIGHT: if (rowSelect) ++left; else ++next.X; break;
        // Paging moves both the focus and the view by one screen of rows.
        case VK_PRIOR: next.Y -= page; top -= page; break;
        case VK_NEXT: next.Y += page; top += page; break;
        case VK_HOME: if (rowSelect) next.Y = m_fixedRows; else next.X = m_fixedCols; break;
        case VK_END: if (rowSelect) next.Y = lastRow; else next.X = lastCol; break;
        case VK_TAB:
            if (!m_options.Contains(goTabs) || Shift.Contains(ssAlt)) {
                handled = false;
                break;
            }
            // Tab walks along the row and wraps into the next or previous one.
            if (Shift.Contains(ssShift)) {
                // Example: Shift+Tab on the first scrollable cell of the first scrollable row
                // wraps to the last cell of the last row.
                if (--next.X < m_fixedCols) {
                    next.X = lastCol;
                    if (--next.Y < m_fixedRows)
                        next.Y = lastRow;
                }
            } else if (++next.X > lastCol) {
                next.X = m_fixedCols;
                if (++next.Y > lastRow)
                    next.Y = m_fixedRows;
            }
            // Shift here means backwards, so it must not also extend the selection below.
            Shift.Exclude(ssShift);
            break;
        // F2 moves nothing; what the editor's opening ran (a handler that
        // took lines away) may have left no place where the focus was.
        case VK_F2: ShowEditor(); return;
        default: handled = false;
        }
    }
    if (!handled)
        return;
    // Every move is clamped into the scrollable area, so arrows at an edge do nothing.
    next.X = std::clamp(next.X, m_fixedCols, lastCol);
    next.Y = std::clamp(next.Y, m_fixedRows, lastRow);
    if (left != m_topLeft.X || top != m_topLeft.Y)
        MoveTopLeft(std::clamp(left, m_fixedCols, MaxLeftCol()), std::clamp(top, m_fixedRows, MaxTopRow()));
    if (next != m_current)
        MoveCurrent(next.X, next.Y, !(Shift.Contains(ssShift) && m_options.Contains(goRangeSelect)), true);
}

void TCustomGrid::KeyPress(char16_t& Key)
{
    TCustomControl::KeyPress(Key);
    // 13 is Enter, which toggles the editor unless the editor is always shown.
    if (Key == 13 && !m_options.Contains(goAlwaysShowEditor) && m_options.Contains(goEditing)) {
        if (m_editorMode)
            HideEditor();
        else
            ShowEditor();
        Key = 0;
        return;
    }
    // A printable character opens the editor and becomes its first keystroke.
    if (Key >= 32 && m_options.Contains(goEditing) && !m_editorMode) {
        ShowEditorChar(Key);
        Key = 0;
    }
}

// ---- mouse ----

void TCustomGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs)
{
    State = gsNormal;
    Index = -1;
    const TGridCoord cell = MouseCoord(X, Y);
    const bool rtl = UseRightToLeftAlignment();
    // Looks for the far edge of the line under the point and of the one before it. Example:
    // pointer at X=63 with a column edge at 64 falls within kSizingZone of that edge.
    auto nearEdge = [&](bool cols) {
        const int p = cols ? X : Y;
        // The far edges of the line under the point and the one before.
        const int under = cols ? cell.X : cell.Y;
        for (int i : { under, under - 1 }) {
            if (i < 0)
                continue;
            const TRect r = cols ? CellRect(i, std::max(0, cell.Y)) : CellRect(std::max(0, cell.X), i);
            if (r.IsEmpty())
                continue;
            // In right-to-left layouts a column's far edge is its mirrored left side.
            const int edge = cols ? (rtl ? r.Left : r.Right) : r.Bottom;
            if (std::abs(p - edge) <= kSizingZone) {
                Index = i;
                SizingPos = p;
                // The grab offset keeps the edge where the user took hold of it during the drag.
                SizingOfs = p - edge;
                return true;
            }
        }
        return false;
    };
    // Column edges are sized only in the fixed rows band, and row edges only in the fixed columns
    // band.
    if (m_options.Contains(goColSizing) && Y >= 0 && Y < m_rows.Start(m_fixedRows) && nearEdge(true))
        State = gsColSizing;
    else if (m_options.Contains(goRowSizing) && X >= 0 && X < m_cols.Start(m_fixedCols) && nearEdge(false))
        State = gsRowSizing;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        // The focus goes to the grid unless its editor already has it.
        if (CanFocus() && !Focused() && !(m_inplaceEdit && m_inplaceEdit->Focused()))
            SetFocus();
        TGridState sizing;
        CalcSizingState(X, Y, sizing, m_sizingIndex, m_sizingPos, m_sizingOfs);
        if (sizing != gsNormal) {
            m_gridState = sizing;
        } else {
            const TGridCoord cell = MouseCoord(X, Y);
            const bool fixedRow = cell.Y >= 0 && cell.Y < m_fixedRows;
            const bool fixedCol = cell.X >= 0 && cell.X < m_fixedCols;
            // Dragging a fixed-row header of a scrollable column moves the column. Dragging a
            // fixed-column header of a scrollable row moves the row.
            if (fixedRow && cell.X >= m_fixedCols && m_options.Contains(goColMoving)) {
                m_gridState = gsColMoving;
                m_moveIndex = m_movePos = cell.X;
            } else if (fixedCol && cell.Y >= m_fixedRows && m_options.Contains(goRowMoving)) {
                m_gridState = gsRowMoving;
                m_moveIndex = m_movePos = cell.Y;
            } else if (cell.X >= m_fixedCols && cell.Y >= m_fixedRows) {
                // A single click on the current cell opens the editor. A double click goes the
                // other way: it moves, then opens.
                if (m_options.Contains(goEditing) && cell == m_current && !Shift.Contains(ssDouble)) {
                    ShowEditor();
                } else {
                    MoveCurrent(cell.X, cell.Y, !(Shift.Contains(ssShift) && m_options.Contains(goRangeSelect)), true);
                    m_gridState = gsSelecting;
                    // While selecting, the timer scrolls the view when the pointer leaves it.
                    SetTimer(GetHandle(), kScrollTimer, 60, nullptr);
                    if (Shift.Contains(ssDouble) && m_options.Contains(goEditing))
                        ShowEditor();
                }
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::SelectAt(int X, int Y, bool extend)
{
    const TGridCoord cell = MouseCoord(X, Y);
    // Fixed cells and the unchanged current cell do not move the selection.
    if (cell.X < m_fixedCols || cell.Y < m_fixedRows || cell == m_current)
        return;
    MoveCurrent(cell.X, cell.Y, !extend, true);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    switch (m_gridState) {
    case gsSelecting:
        SelectAt(X, Y, m_options.Contains(goRangeSelect));
        break;
    case gsColSizing:
        m_sizingPos = X;
        break;
    case gsRowSizing:
        m_sizingPos = Y;
        break;
    // A drag over a fixed line keeps the last scrollable target.
    case gsColMoving: case gsRowMoving: {
        const TGridCoord cell = MouseCoord(X, Y);
        const int i = m_gridState == gsColMoving ? cell.X : cell.Y;
        if (i >= (m_gridState == gsColMoving ? m_fixedCols : m_fixedRows))
            m_movePos = i;
        break;
    }
    default: break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TGridState state = m_gridState;
    // The state is reset before the actions below, which may repaint or raise events.
    m_gridState = gsNormal;
    switch (state) {
    case gsSelecting:
        KillTimer(GetHandle(), kScrollTimer);
        SelectAt(X, Y, m_options.Contains(goRangeSelect));
        break;
    case gsColSizing: case gsRowSizing: {
        const bool cols = state == gsColSizing;
        const TRect r = cols ? CellRect(m_sizingIndex, 0) : CellRect(0, m_sizingIndex);
        // Example: a cell left of 100, mouse up at 170 and a grab offset of 2 put the edge at 168,
        // so the width becomes 68.
        const int edge = (cols ? X : Y) - m_sizingOfs;
        int size = cols ? (UseRightToLeftAlignment() ? r.Right - edge : edge - r.Left) : edge - r.Top;
        if (cols)
            SetColWidths(m_sizingIndex, std::max(0, size));
        else
            SetRowHeights(m_sizingIndex, std::max(0, size));
        break;
    }
    case gsColMoving:
        // A drop on the starting line does nothing.
        if (m_movePos != m_moveIndex)
            MoveColumn(m_moveIndex, m_movePos);
        break;
    case gsRowMoving:
        if (m_movePos != m_moveIndex)
            MoveRow(m_moveIndex, m_movePos);
        break;
    default: break;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomGrid::WMTimer(TMessage& Message)
{
    // Other timers, and ticks after the drag ended, go to the base class.
    if (Message.WParam != kScrollTimer || m_gridState != gsSelecting) {
        TCustomControl::Dispatch(Message);
        return;
    }
    // Selecting past an edge scrolls one line per tick towards the pointer.
    POINT p;
    GetCursorPos(p);
    p = ScreenToClient(p);
    int col = m_current.X, row = m_current.Y;
    if (p.Y < m_rows.Start(m_fixedRows) && m_topLeft.Y > m_fixedRows) {
        MoveTopLeft(m_topLeft.X, m_topLeft.Y - 1);
        // After scrolling up, the focus moves to the newly shown top row.
        row = m_topLeft.Y;
    } else if (p.Y >= GetClientHeight() && m_topLeft.Y < MaxTopRow()) {
        MoveTopLeft(m_topLeft.X, m_topLeft.Y + 1);
        // After scrolling down, the focus moves to the last fully visible row.
        row = std::min(GetRowCount() - 1, m_topLeft.Y + GetVisibleRowCount() - 1);
    }
    if (p.X < m_cols.Start(m_fixedCols) && m_topLeft.X > m_fixedCols) {
        MoveTopLeft(m_topLeft.X - 1, m_topLeft.Y);
        col = m_topLeft.X;
    } else if (p.X >= GetClientWidth() && m_topLeft.X < MaxLeftCol()) {
        MoveTopLeft(m_topLeft.X + 1, m_topLeft.Y);
        col = std::min(GetColCount() - 1, m_topLeft.X + GetVisibleColCount() - 1);
    }
    if (col != m_current.X || row != m_current.Y)
        MoveCurrent(col, row, !m_options.Contains(goRangeSelect), false);
}

void TCustomGrid::WMSetCursor(TMessage& Message)
{
    // Only while idle and over the client area: a sizing edge under the pointer gets a split
    // cursor.
    if (LOWORD(Message.LParam) == HTCLIENT && m_gridState == gsNormal) {
        POINT p;
        GetCursorPos(p);
        p = ScreenToClient(p);
        TGridState state;
        int index, pos, ofs;
        CalcSizingState(p.X, p.Y, state, index, pos, ofs);
        if (state != gsNormal) {
            ::SetCursor(CursorHandle(state == gsColSizing ? crHSplit : crVSplit));
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::Dispatch(Message);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    // The base handler goes first. Unless it used the wheel, the focus moves one row, and the
    // wheel is always reported as used.
    if (!TCustomControl::DoMouseWheelDown(Shift, MousePos) && m_current.Y < GetRowCount() - 1)
        SetRow(m_current.Y + 1);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    if (!TCustomControl::DoMouseWheelUp(Shift, MousePos) && m_current.Y > m_fixedRows)
        SetRow(m_current.Y - 1);
    return true;
}

void TCustomGrid::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // Characters are asked for only when cells can be edited.
        Message.Result = DLGC_WANTARROWS | (m_options.Contains(goTabs) ? DLGC_WANTTAB : 0)
            | (m_options.Contains(goEditing) ? DLGC_WANTCHARS : 0);
        return;
    case WM_VSCROLL: WMScroll(Message, true); return;
    case WM_HSCROLL: WMScroll(Message, false); return;
    case WM_TIMER: WMTimer(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    // Losing capture, for example to a dialog, stops any drag and its timer.
    case WM_CANCELMODE:
        if (HandleAllocated())
            KillTimer(GetHandle(), kScrollTimer);
        m_gridState = gsNormal;
        TCustomControl::Dispatch(Message);
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}

// ---- TDrawGrid ----

bool TDrawGrid::SelectCell(int ACol, int ARow)
{
    bool can = true;
    // No handler means every cell can be selected.
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, can);
    return can;
}

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

String TDrawGrid::GetEditText(int ACol, int ARow)
{
    String v;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, v);
    return v;
}

void TDrawGrid::SetEditText(int ACol, int ARow, const String& Value)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

String TDrawGrid::GetEditMask(int ACol, int ARow)
{
    String v;
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, v);
    return v;
}

// ---- TStringGridStrings ----

int TStringGridStrings::GetCount() const
{
    // A row view lists one cell per column, and a column view one cell per row.
    return m_isRow ? m_grid->GetColCount() : m_grid->GetRowCount();
}

String TStringGridStrings::Get(int index) const
{
    // m_index is the fixed row or column, and index walks along it.
    return m_isRow ? m_grid->GetCells(index, m_index) : m_grid->GetCells(m_index, index);
}

void TStringGridStrings::Put(int index, const String& s)
{
    if (m_isRow)
        m_grid->SetCells(index, m_index, s);
    else
        m_grid->SetCells(m_index, index, s);
}

TObject* TStringGridStrings::GetObject(int index) const
{
    return m_isRow ? m_grid->GetObjects(index, m_index) : m_grid->GetObjects(m_index, index);
}

void TStringGridStrings::PutObject(int index, TObject* obj)
{
    if (m_isRow)
        m_grid->SetObjects(index, m_index, obj);
    else
        m_grid->SetObjects(m_index, index, obj);
}

void TStringGridStrings::Insert(int, const String&)
{
    // The line count belongs to the grid, so the view refuses to insert or delete lines.
    throw EGridException(u"Grid lines cannot be inserted this way");
}

void TStringGridStrings::Delete(int)
{
    throw EGridException(u"Grid lines cannot be deleted this way");
}

void TStringGridStrings::Clear()
{
    // Clearing empties each cell's text and object, but keeps the line.
    for (int i = 0; i < GetCount(); ++i) {
        Put(i, String());
        PutObject(i, nullptr);
    }
}

void TStringGridStrings::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TStrings*>(Source);
    if (!src) {
        TStrings::Assign(Source);
        return;
    }
    // Assigning a view to itself would clear it before copying, so this returns at once.
    if (src == this)
        return;
    // Copy first: the source may be another line of the same grid.
    std::vector<std::pair<String, TObject*>> items;
    for (int i = 0; i < src->GetCount(); ++i)
        items.emplace_back(src->GetStrings(i), src->GetObjects(i));
    Clear();
    // Items beyond the grid's line count go to Put and PutObject like any other index.
    for (int i = 0; i < int(items.size()); ++i) {
        Put(i, items[std::size_t(i)].first);
        PutObject(i, items[std::size_t(i)].second);
    }
}

// ---- the memory of stored rows ----

namespace {

// Pages of blocks of one size: a block is handed out from the page's free
// list or from its untouched end; a page goes back when its last block
// does (but the last page with room of its size, kept for the next row).
// Every block starts with its page, so freeing needs no search. A page
// that went back is kept as a spare for the next page of any size, up to
// kSparePages of them: a grid emptied and filled again (a clear and the
// next load) reuses memory that is already there instead of faulting new
// pages in, and an emptied big grid holds on to no more than that.
struct TRowPage {
    // Links in the list of pages with room of one size class.
    TRowPage* Prev { nullptr };
    TRowPage* Next { nullptr };
    // Head of this page's list of freed blocks. Each freed block stores the next one in its first
    // word.
    void* Free { nullptr };
    // Bytes used from the page start, header included. Blocks beyond this have never been handed
    // out.
    std::size_t Used { 0 };
    // Blocks currently handed out. At zero the page can go back.
    std::size_t Live { 0 };
    std::size_t Size { 0 };
    // Whether the page is on its class's list of pages with room. A full page is unlisted.
    bool Listed { false };
};

// Blocks are multiples of 16 bytes, and each has one extra grain in front for its page pointer.
constexpr std::size_t kGrain = 16;
// Pages are large, so that few of them lie between the texts in the heap:
// with pages of 64 KB one lay between every hundred rows' texts, and at
// each a walk down the rows restarted the processor's fetching ahead
// (reading every cell took a tenth longer). Rows take a page from its
// start, so a small grid touches little of its page.
constexpr std::size_t kPageBytes = 1024 * 1024;
// The header is rounded up to a grain, so the first block is aligned like every later one.
constexpr std::size_t kPageHead = (sizeof(TRowPage) + kGrain - 1) / kGrain * kGrain;
// Larger blocks (rows of over a hundred cells) come from the heap.
constexpr std::size_t kLargestBlock = 4096;
// 64 MB: the rows of some 100,000 listing rows of 15 cells.
constexpr std::size_t kSparePages = 64;

struct TRowPages {
    // One lock for all pages: rows of any grid on any thread share these pools.
    std::mutex Lock;
    // Per size class, the pages with room, most recently freed into first.
    std::array<TRowPage*, kLargestBlock / kGrain + 2> Room {};
    // Empty pages kept for reuse, linked through Next.
    TRowPage* Spare { nullptr };
    std::size_t SpareCount { 0 };

    void Link(TRowPage* p, std::size_t Class)
    {
        p->Prev = nullptr;
        p->Next = Room[Class];
        if (p->Next)
            p->Next->Prev = p;
        Room[Class] = p;
        p->Listed = true;
    }
    void Unlink(TRowPage* p, std::size_t Class)
    {
        if (p->Prev)
            p->Prev->Next = p->Next;
        else
            Room[Class] = p->Next;
        if (p->Next)
            p->Next->Prev = p->Prev;
        p->Prev = p->Next = nullptr;
        p->Listed = false;
    }
};

// Never destroyed: a grid that outlives the statics still frees its rows.
TRowPages& RowPages()
{
    // Leaked on purpose, so it is still there during static destruction.
    static TRowPages* Pages = new TRowPages;
    return *Pages;
}

// The address sanitizer sees each row as a block of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

} // namespace

void* AllocateRowCells(std::size_t Bytes)
{
    // Rounded up to a grain, plus one grain for the page pointer. Example: 40 bytes gives
    // 48+16=64, size class 4.
    const std::size_t Block = (Bytes + kGrain - 1) / kGrain * kGrain + kGrain;
    // FreeRowCells must be given the same Bytes, so it takes the same path as this call.
    if (!kPooled || Block > kLargestBlock)
        return ::operator new(Bytes);
    const std::size_t Class = Block / kGrain;
    TRowPages& Pages = RowPages();
    std::lock_guard Guard(Pages.Lock);
    TRowPage* Page = Pages.Room[Class];
    // No page with room for this class: a spare page is reused if any, otherwise a new one is
    // allocated.
    if (!Page) {
        void* Memory = Pages.Spare;
        if (Memory) {
            Pages.Spare = Pages.Spare->Next;
            --Pages.SpareCount;
        } else {
            Memory = ::operator new(kPageBytes);
        }
        // The header is built in place at the page start.
        Page = new (Memory) TRowPage;
        Page->Size = Block;
        Page->Used = kPageHead;
        Pages.Link(Page, Class);
    }
    char* At;
    // Freed blocks are reused before the page's untouched end.
    if (Page->Free) {
        At = static_cast<char*>(Page->Free);
        Page->Free = *reinterpret_cast<void**>(At);
    } else {
        At = reinterpret_cast<char*>(Page) + Page->Used;
        Page->Used += Block;
    }
    ++Page->Live;
    // A page with no free block and no room for one more block leaves the list, so lookups never
    // meet a full page.
    if (!Page->Free && Page->Used + Block > kPageBytes)
        Pages.Unlink(Page, Class);
    *reinterpret_cast<TRowPage**>(At) = Page;
    // The caller gets the memory after the page pointer.
    return At + kGrain;
}

void FreeRowCells(void* Cells, std::size_t Bytes) noexcept
{
    const std::size_t Block = (Bytes + kGrain - 1) / kGrain * kGrain + kGrain;
    if (!kPooled || Block > kLargestBlock) {
        ::operator delete(Cells);
        return;
    }
    const std::size_t Class = Block / kGrain;
    // The page pointer sits one grain before the cells, so no search is needed.
    char* At = static_cast<char*>(Cells) - kGrain;
    TRowPage* Page = *reinterpret_cast<TRowPage**>(At);
    TRowPages& Pages = RowPages();
    std::lock_guard Guard(Pages.Lock);
    *reinterpret_cast<void**>(At) = Page->Free;
    Page->Free = At;
    --Page->Live;
    // A page that was full has room again, so it rejoins its class's list at the front.
    if (!Page->Listed)
        Pages.Link(Page, Class);
    // An empty page is released only if another page of its class remains, so the last page with
    // room stays for the next row.
    if (Page->Live == 0 && (Page->Prev || Page->Next)) {
        Pages.Unlink(Page, Class);
        // Empty pages are kept as spares up to kSparePages. Past that limit, they go back to the
        // heap.
        if (Pages.SpareCount < kSparePages) {
            Page->Next = Pages.Spare;
            Pages.Spare = Page;
            ++Pages.SpareCount;
            return;
        }
        Page->~TRowPage();
        ::operator delete(Page);
    }
}

// ---- TStringGrid ----

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) { }
TStringGrid::~TStringGrid() = default;

const String& TStringGrid::EmptyCellText()
{
    // One shared empty string, so cells without stored text can return a reference.
    static const String empty;
    return empty;
}

void TStringGrid::ResizeStore(std::size_t Count)
{
    m_store.resize(Count);
    // Object counts grow with the store: new rows start with 0 objects.
    m_rowObjects.resize(Count, 0);
}

namespace {

// Turns First .. Last so that Middle comes first. A row or a few coming
// in or going at a place in a large grid turn the rest by a short step:
// the short side waits in a buffer while every other row moves once, in
// one pass, where a rotation by swaps would chain each step through the
// row the step before it had just written.
template<class It>
void RotateRows(It First, It Middle, It Last)
{
    using TRow = typename std::iterator_traits<It>::value_type;
    constexpr std::ptrdiff_t kBuffered = 256;
    // The front part is short: it is buffered, the back part is moved down once, and the buffer is
    // appended. Example: a 10,000-row range with Middle one past First buffers one row.
    if (Middle - First <= std::min(kBuffered, Last - Middle)) {
        std::vector<TRow> Buffer(std::make_move_iterator(First), std::make_move_iterator(Middle));
        std::move(Buffer.begin(), Buffer.end(), std::move(Middle, Last, First));
    } else if (Last - Middle <= kBuffered) {
        std::vector<TRow> Buffer(std::make_move_iterator(Middle), std::make_move_iterator(Last));
        std::move_backward(First, Middle, Last);
        std::move(Buffer.begin(), Buffer.end(), First);
    } else {
        std::rotate(First, Middle, Last);
    }
}

int ObjectsIn(const TStringGrid::TCellSlot* First, const TStringGrid::TCellSlot* Last)
{
    return int(std::count_if(First, Last, [](const TStringGrid::TCellSlot& Slot) { return Slot.Object != nullptr; }));
}

} // namespace

TStringGrid::TCellSlot& TStringGrid::Slot(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        throw EGridException(kIndexOutOfRange);
    // The store grows only when a cell is written, so rows never written cost nothing.
    if (ARow >= int(m_store.size()))
        ResizeStore(std::size_t(ARow) + 1);
    auto& row = m_store[std::size_t(ARow)];
    if (ACol >= int(row.size()))
        row.resize(std::size_t(std::max(ACol + 1, GetColCount())));
    return row[std::size_t(ACol)];
}

void TStringGrid::StoreCellText(int ACol, int ARow, String Value)
{
    // An empty text never creates a slot. Swapping with an empty string frees the memory of an
    // existing text.
    if (Value.empty() && ACol >= 0 && ARow >= 0) {
        if (FindSlot(ACol, ARow))
            String().swap(Slot(ACol, ARow).Text);
        return;
    }
    Slot(ACol, ARow).Text = std::move(Value);
}

bool TStringGrid::EmptyStoredCell(int ACol, int ARow)
{
    // CellChanging is told before any check, even for cells that were never stored.
    CellChanging(ACol, ARow, String());
    if (ACol < 0 || ARow < 0 || ARow >= int(m_store.size()))
        return false;
    auto& row = m_store[std::size_t(ARow)];
    // Returns false when there was no text to clear.
    if (ACol >= int(row.size()) || row[std::size_t(ACol)].Text.empty())
        return false;
    String().swap(row[std::size_t(ACol)].Text);
    return true;
}

int TStringGrid::GetStoredColCount(int ARow) const
{
    return ARow >= 0 && ARow < int(m_store.size()) ? int(m_store[std::size_t(ARow)].size()) : 0;
}

void TStringGrid::SetStoredObject(int ACol, int ARow, TObject* Value)
{
    // Clearing the object of a slot that does not exist is a no-op and allocates nothing.
    if (!Value && ACol >= 0 && ARow >= 0 && !FindSlot(ACol, ARow))
        return;
    TObject*& Object = Slot(ACol, ARow).Object;
    // An uncounted row stays uncounted, and a counted one is adjusted by the change. Example:
    // replacing null with an object adds 1.
    if (int& Count = m_rowObjects[std::size_t(ARow)]; Count != kUncounted)
        Count += int(Value != nullptr) - int(Object != nullptr);
    Object = Value;
}

int TStringGrid::GetStoredObjectCount(int ARow) const
{
    if (ARow < 0 || ARow >= int(m_rowObjects.size()))
        return 0;
    int& Count = m_rowObjects[std::size_t(ARow)];
    // Counts are computed lazily after PutStoredRow, then kept up to date by SetStoredObject.
    if (Count == kUncounted) {
        const TStoredRow& Row = m_store[std::size_t(ARow)];
        Count = ObjectsIn(Row.data(), Row.data() + Row.size());
    }
    return Count;
}

TStringGrid::TStoredRow TStringGrid::TakeStoredRow(int ARow)
{
    LinesMoving();
    if (ARow < 0 || ARow >= int(m_store.size()))
        return {};
    // The row leaves the store empty, so its count is 0.
    m_rowObjects[std::size_t(ARow)] = 0;
    return std::exchange(m_store[std::size_t(ARow)], TStoredRow());
}

void TStringGrid::PutStoredRow(int ARow, TStoredRow Row)
{
    LinesMoving();
    if (ARow < 0)
        throw EGridException(kIndexOutOfRange);
    if (ARow >= int(m_store.size())) {
        // An empty row beyond the store needs no slot: rows there are already empty.
        if (Row.empty())
            return;
        ResizeStore(std::size_t(ARow) + 1);
    }
    // Objects in a row that was handed in are unknown until they are asked for.
    m_rowObjects[std::size_t(ARow)] = Row.empty() ? 0 : kUncounted;
    m_store[std::size_t(ARow)] = std::move(Row);
}

void TStringGrid::ExchangeStoredRows(int ARow1, int ARow2)
{
    LinesMoving();
    if (ARow1 < 0 || ARow2 < 0)
        throw EGridException(kIndexOutOfRange);
    if (ARow1 == ARow2)
        return;
    const int Need = std::max(ARow1, ARow2);
    if (Need >= int(m_store.size())) {
        const int Other = ARow1 == Need ? ARow2 : ARow1;
        // If the other row is also beyond the store or empty, swapping two empty rows changes
        // nothing.
        if (Other >= int(m_store.size()) || m_store[std::size_t(Other)].empty())
            return; // both empty
        ResizeStore(std::size_t(Need) + 1);
    }
    std::swap(m_store[std::size_t(ARow1)], m_store[std::size_t(ARow2)]);
    // Counts travel with their rows.
    std::swap(m_rowObjects[std::size_t(ARow1)], m_rowObjects[std::size_t(ARow2)]);
}

void TStringGrid::RotateStoredRows(int First, int Middle, int Last)
{
    LinesMoving();
    if (First < 0 || First >= Middle || Middle >= Last)
        return;
    // Rows beyond the store are empty: the store grows only when a stored
    // row has to move there.
    const int Stored = int(m_store.size());
    if (First >= Stored)
        return;
    // The store is grown to Last so the rotation has real rows to move into.
    if (Last > Stored)
        ResizeStore(std::size_t(Last));
    RotateRows(m_store.begin() + First, m_store.begin() + Middle, m_store.begin() + Last);
    // Object counts rotate by the same step as the rows.
    std::rotate(m_rowObjects.begin() + First, m_rowObjects.begin() + Middle, m_rowObjects.begin() + Last);
}

void TStringGrid::InsertStoredCols(int ACol, int Count)
{
    LinesMoving();
    if (ACol < 0 || Count <= 0)
        return;
    for (auto& row : m_store)
        if (ACol < int(row.size()))
            row.insert(row.begin() + ACol, std::size_t(Count), TCellSlot());
}

void TStringGrid::DeleteStoredCols(int ACol, int Count)
{
    LinesMoving();
    if (ACol < 0 || Count <= 0)
        return;
    for (std::size_t r = 0; r < m_store.size(); ++r) {
        TStoredRow& row = m_store[r];
        if (ACol >= int(row.size()))
            continue;
        const int End = std::min(int(row.size()), ACol + Count);
        // Objects in the erased range come off a counted row's total.
        if (m_rowObjects[r] != kUncounted)
            m_rowObjects[r] -= ObjectsIn(row.data() + ACol, row.data() + End);
        row.erase(row.begin() + ACol, row.begin() + End);
    }
}

void TStringGrid::ExchangeStoredCols(int ACol1, int ACol2)
{
    LinesMoving();
    if (ACol1 < 0 || ACol2 < 0 || ACol1 == ACol2)
        return;
    const std::size_t Need = std::size_t(std::max(ACol1, ACol2)) + 1;
    for (auto& row : m_store) {
        // A row shorter than both columns holds neither cell, so there is nothing to swap.
        if (row.size() <= std::size_t(std::min(ACol1, ACol2)))
            continue; // neither cell is stored
        // A row holding only the nearer cell grows to hold the farther one too.
        if (row.size() < Need)
            row.resize(Need);
        std::swap(row[std::size_t(ACol1)], row[std::size_t(ACol2)]);
    }
}

bool TStringGrid::HasStoredSlot(int ACol, int ARow) const
{
    return FindSlot(ACol, ARow) != nullptr;
}

void TStringGrid::SetCells(int ACol, int ARow, const String& Value)
{
    SetStoredCell(ACol, ARow, Value);
    // Only the changed cell repaints.
    InvalidateCell(ACol, ARow);
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value)
{
    SetStoredObject(ACol, ARow, Value);
}

TStrings* TStringGrid::GetRows(int ARow)
{
    // A view is made on first request and kept per index, so repeated calls return the same
    // object.
    auto& list = m_rowLists[ARow];
    if (!list)
        list = std::make_unique<TStringGridStrings>(this, ARow, true);
    return list.get();
}

TStrings* TStringGrid::GetCols(int ACol)
{
    auto& list = m_colLists[ACol];
    if (!list)
        list = std::make_unique<TStringGridStrings>(this, ACol, false);
    return list.get();
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
    // Each stored row rotates its cells by one across lo..hi like the sizes did. Rows ending
    // before lo are left as they are.
    for (auto& row : m_store) {
        if (int(row.size()) <= lo)
            continue;
        // A row ending inside the range grows, so the moved cell has a slot to land in.
        if (int(row.size()) <= hi)
            row.resize(std::size_t(hi) + 1);
        if (FromIndex < ToIndex)
            std::rotate(row.begin() + lo, row.begin() + lo + 1, row.begin() + hi + 1);
        else
            std::rotate(row.begin() + lo, row.begin() + hi, row.begin() + hi + 1);
    }
    Invalidate();
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    const int lo = std::min(FromIndex, ToIndex), hi = std::max(FromIndex, ToIndex);
    if (int(m_store.size()) > lo) {
        if (int(m_store.size()) <= hi)
            ResizeStore(std::size_t(hi) + 1);
        // Middle decides the direction: lo+1 moves line lo to hi, and hi moves line hi to lo.
        const int Middle = FromIndex < ToIndex ? lo + 1 : hi;
        std::rotate(m_store.begin() + lo, m_store.begin() + Middle, m_store.begin() + hi + 1);
        std::rotate(m_rowObjects.begin() + lo, m_rowObjects.begin() + Middle, m_rowObjects.begin() + hi + 1);
    }
    Invalidate();
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

String TStringGrid::GetEditText(int ACol, int ARow)
{
    // The handler sees the stored text and may replace it for editing.
    String v = GetCells(ACol, ARow);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, v);
    return v;
}

void TStringGrid::SetEditText(int ACol, int ARow, const String& Value)
{
    // The text is stored first, then the event gets the same value.
    SetCells(ACol, ARow, Value);
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (GetDefaultDrawing()) {
        TCanvas* canvas = GetCanvas();
        canvas->SetFont(GetFont());
        // Selected scrollable cells use the highlight text colour, matching the highlight
        // background Paint filled.
        if (AState.Contains(gdSelected) && !AState.Contains(gdFixed))
            canvas->GetFont()->SetColor(clHighlightText);
        // A clear brush keeps the background Paint filled. The text is inset 2 pixels and clipped
        // to the cell, and the solid brush is restored for the next fill.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, GetCells(ACol, ARow));
        canvas->GetBrush()->SetStyle(bsSolid);
    }
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}
