// Find and replace: the cell searches that walk the grid in a chosen order
// (Find, FindWide, FindFirst, FindNext, FindAll, Replace), the row search
// with one condition per column (FindMulti) and the type-ahead search.

#include <algorithm>
#include <unordered_set>

#include "grid/core/util/GridFilterMatch.h"
#include "grid/core/util/GridUtils.h"
#include "grid/views/GridDataViewsImpl.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/MiniHTML.h"
#include "richtext/MiniHTMLMarkup.h"

namespace {

// The range a search walks, inclusive on both ends.
struct TFindRange {
    int Left { 0 };
    int Top { 0 };
    int Right { -1 };
    int Bottom { -1 };
};

std::uint64_t CellKey(TPoint p) { return (std::uint64_t(std::uint32_t(p.X)) << 32) | std::uint32_t(p.Y); }

// BeginUpdate / EndUpdate around one scope.
struct TUpdateScope {
    TDedOzovedUrad& G;
    explicit TUpdateScope(TDedOzovedUrad& Grid) : G(Grid) { G.BeginUpdate(); }
    ~TUpdateScope() { G.EndUpdate(); }
};

bool IsTwoQuotes(const String& s) { return s == u"\"\""; }

// The line the user sees at a line's place: the line itself when it is in
// sight, else the first one in sight after it, else the last one before
// it; the line itself when none is.
int PlaceInSight(int Line, bool Seen, int After, int Before)
{
    return Seen ? Line : After >= 0 ? After : Before >= 0 ? Before : Line;
}

// 1-based position of Sub in S; 0 when absent, and for an empty Sub.
std::size_t PosOf(const String& Sub, const String& S)
{
    if (Sub.empty())
        return 0;
    const auto p = S.find(Sub);
    return p == String::npos ? 0 : p + 1;
}

// Every occurrence replaced in a run of marked-up text between two tags,
// the character references the markup reads kept whole: each is one
// character of what shows, and its name no text of the cell's. Any other
// "&Name;" shows as it is written, and is replaced as any text; so is a
// name after "&&", which the markup draws as one "&".
String ReplaceOutsideEntities(StringView Run, const String& From, const String& To, TReplaceFlags Flags)
{
    String Out;
    std::size_t Start = 0;
    for (std::size_t p = Run.find(u'&'); p != StringView::npos; p = Run.find(u'&', p)) {
        if (p + 1 < Run.size() && Run[p + 1] == u'&') {
            p += 2;
            continue;
        }
        const std::size_t Length = VovHTMLE::DecodedReferenceLength(Run, p);
        if (Length == 0) {
            ++p;
            continue;
        }
        Out += StringReplace(Run.substr(Start, p - Start), From, To, Flags);
        Out.append(Run.substr(p, Length));
        Start = p = p + Length;
    }
    return Out + StringReplace(Run.substr(Start), From, To, Flags);
}

// Every occurrence replaced in the text between the tags alone, the tags
// (from "<" to the next ">", as the search's plain text leaves them out)
// and the character references among that text kept as they are. A text
// without a tag is no markup: it shows as it is, and is replaced whole.
String ReplaceBetweenTags(const String& Text, const String& From, const String& To, TReplaceFlags Flags)
{
    const std::size_t FirstLt = Text.find(u'<');
    if (FirstLt == String::npos || Text.find(u'>', FirstLt) == String::npos)
        return StringReplace(Text, From, To, Flags);
    String Out;
    std::size_t p = 0;
    while (p < Text.size()) {
        const std::size_t Lt = Text.find(u'<', p);
        const std::size_t Gt = Lt == String::npos ? String::npos : Text.find(u'>', Lt);
        const std::size_t TextEnd = Gt == String::npos ? Text.size() : Lt;
        Out += ReplaceOutsideEntities(StringView(Text).substr(p, TextEnd - p), From, To, Flags);
        if (Gt == String::npos)
            break;
        Out.append(Text, Lt, Gt + 1 - Lt);
        p = Gt + 1;
    }
    return Out;
}

} // namespace

// ---- the cell walk ----

TPoint TDedOzovedUrad::FindCell(TPoint StartCell, const String& s, const String& ws, TFindParams P, bool Wide)
{
    TPoint Result { -1, -1 };
    const int FocusRow = GetRow();
    FFindParams = P;
    FFindBusy = true;

    FSearchCache = P.Contains(fnMatchCase) ? s : AnsiUpperCase(s);
    if (P.Contains(fnIgnoreAccents))
        FSearchCache = VuzEraz::StripAccents(FSearchCache);
    FSearchCacheWide = P.Contains(fnMatchCase) ? ws : AnsiUpperCase(ws);

    if (GetColCount() == GetFixedCols() || GetColCount() == 0 || GetRowCount() + NumHiddenRows() == GetFixedRows()
        || GetRowCount() == 0)
        return Result;

    TFindRange R;
    if (P.Contains(fnIncludeFixed)) {
        R = { 0, 0, GetColCount() - 1, GetRowCount() - 1 };
    } else {
        R = { GetFixedCols(), GetFixedRows(), GetColCount() - FFixedRightCols - 1,
            GetRowCount() - GetRowsBelowData() - 1 };
    }
    // Lines counted as stored ones: the selection stands for its shown
    // lines, so the hidden lines between them are passed over.
    bool SkipHiddenCols = false, SkipHiddenRows = false;
    if (P.Contains(fnSelectedCells)) {
        const TShownRect Sel = ShownSelection();
        R = { Sel.Left.Value, Sel.Top.Value, Sel.Right.Value, Sel.Bottom.Value };
        if (P.Contains(fnIncludeHiddenColumns)) {
            R.Left = DisplayToRealCol(Sel.Left).Value;
            R.Right = DisplayToRealCol(Sel.Right).Value;
            SkipHiddenCols = true;
        }
        if (P.Contains(fnIncludeHiddenRows)) {
            R.Top = DisplayToRealRow(Sel.Top).Value;
            R.Bottom = DisplayToRealRow(Sel.Bottom).Value;
            SkipHiddenRows = true;
        }
    } else {
        if (P.Contains(fnIncludeHiddenColumns))
            R.Right += NumHiddenColumns();
        if (P.Contains(fnIncludeHiddenRows))
            R.Bottom += NumHiddenRows();
    }

    // The restrictions make the range one row or one column wide.
    if (P.Contains(fnFindInCurrentRow))
        R.Top = R.Bottom = P.Contains(fnIncludeHiddenRows) ? GetRealRow() : FocusRow;
    if (P.Contains(fnFindInPresetRow))
        R.Top = R.Bottom = FFindRow;
    if (P.Contains(fnFindInCurrentCol))
        R.Left = R.Right = P.Contains(fnIncludeHiddenColumns) ? GetRealCol() : GetCol();
    if (P.Contains(fnFindInPresetCol))
        R.Left = R.Right = FFindCol;

    // A preset line outside the grid finds nothing.
    const int ColLimit = P.Contains(fnIncludeHiddenColumns) ? GetAllColCount() : GetColCount();
    const int RowLimit = P.Contains(fnIncludeHiddenRows) ? TotalRowCount() : GetRowCount();
    if (R.Left < 0 || R.Top < 0 || R.Right >= ColLimit || R.Bottom >= RowLimit || R.Left > R.Right || R.Top > R.Bottom) {
        FFindBusy = false;
        return Result;
    }

    // One column (or row) is walked as such whatever the order asked for,
    // so a next search restricted to it moves on along it instead of
    // testing its start cell again.
    const bool ColRestricted = P.Contains(fnFindInCurrentCol) || P.Contains(fnFindInPresetCol);
    const bool RowRestricted = P.Contains(fnFindInCurrentRow) || P.Contains(fnFindInPresetRow);
    bool LeftRight = P.Contains(fnDirectionLeftRight);
    if (ColRestricted && !RowRestricted)
        LeftRight = false;
    else if (RowRestricted && !ColRestricted)
        LeftRight = true;
    const bool Backward = P.Contains(fnBackward);
    if (ColRestricted)
        StartCell.X = StartCell.X == -1 && StartCell.Y == -1 ? -1 : R.Left;
    if (RowRestricted)
        StartCell.Y = StartCell.X == -1 && StartCell.Y == -1 ? -1 : R.Top;

    // The cell after the start cell; a step past the range's end leaves
    // the walk with nothing to test, and only a start beyond the range's
    // last (first) line starts over.
    TPoint Cur;
    const TPoint First { R.Left, R.Top };
    const TPoint Last { R.Right, R.Bottom };
    if (StartCell.X == -1 && StartCell.Y == -1) {
        Cur = Backward ? Last : First;
    } else if (LeftRight && !Backward) {
        if (StartCell.X <= R.Right)
            Cur = { StartCell.X + 1, StartCell.Y };
        else if (StartCell.Y <= R.Bottom)
            Cur = { R.Left, StartCell.Y + 1 };
        else
            Cur = First;
    } else if (LeftRight) {
        if (StartCell.X >= R.Left)
            Cur = { StartCell.X - 1, StartCell.Y };
        else if (StartCell.Y >= R.Top)
            Cur = { R.Right, StartCell.Y - 1 };
        else
            Cur = Last;
    } else if (!Backward) {
        if (StartCell.Y <= R.Bottom)
            Cur = { StartCell.X, StartCell.Y + 1 };
        else if (StartCell.X <= R.Right)
            Cur = { StartCell.X + 1, R.Top };
        else
            Cur = First;
    } else {
        if (StartCell.Y >= R.Top)
            Cur = { StartCell.X, StartCell.Y - 1 };
        else if (StartCell.X >= R.Left)
            Cur = { StartCell.X - 1, R.Bottom };
        else
            Cur = Last;
    }

    // A start before the range (a fixed line, say) enters it at its edge.
    if (!Backward) {
        if (Cur.Y < R.Top)
            Cur = { LeftRight ? R.Left : Cur.X, R.Top };
        if (Cur.X < R.Left)
            Cur = { R.Left, LeftRight ? Cur.Y : R.Top };
    } else {
        if (Cur.Y > R.Bottom)
            Cur = { LeftRight ? R.Right : Cur.X, R.Bottom };
        if (Cur.X > R.Right)
            Cur = { R.Right, LeftRight ? Cur.Y : R.Bottom };
    }

    const int Step = Backward ? -1 : 1;
    // Ignored columns are passed over only in a search along the rows, as
    // asked (a walk kept to one line goes along it whatever was asked);
    // down the columns every column is tested. The list holds stored
    // columns.
    const bool SkipIgnored = P.Contains(fnDirectionLeftRight);
    // The ignore list holds stored columns.
    auto Ignored = [&](int c) { return SkipIgnored && IsIgnoredColumn(StoredColOf(StoredFindCol(c))); };
    bool Found = false;
    // A line out of sight (a row a suppressing filter or a contracted node
    // holds out, a line shut to 0) is searched only as the hidden lines
    // are, when they are asked for: the user sees no match there.
    auto PassedOver = [&](int c, int r) {
        return (SkipHiddenCols && IsHiddenColumn(StoredColOf(c))) || (SkipHiddenRows && IsHiddenRow(StoredRowOf(r)))
            || (!P.Contains(fnIncludeHiddenColumns) && !ColInSight(c))
            || (!P.Contains(fnIncludeHiddenRows) && !RowInSight(r));
    };
    if (LeftRight) {
        for (int r = Cur.Y; r >= R.Top && r <= R.Bottom && !Found; r += Step) {
            for (int c = Cur.X; c >= R.Left && c <= R.Right; c += Step) {
                if (Ignored(c) || PassedOver(c, r))
                    continue;
                ExportNotification(esExportFindRow, r);
                if (MatchCell(c, r, Wide)) {
                    Result = { c, r };
                    Found = true;
                    break;
                }
            }
            Cur.X = Backward ? R.Right : R.Left;
        }
    } else {
        for (int c = Cur.X; c >= R.Left && c <= R.Right && !Found; c += Step) {
            if (Ignored(c)) {
                Cur.Y = Backward ? R.Bottom : R.Top;
                continue;
            }
            for (int r = Cur.Y; r >= R.Top && r <= R.Bottom; r += Step) {
                if (PassedOver(c, r))
                    continue;
                ExportNotification(esExportFindRow, r);
                if (MatchCell(c, r, Wide)) {
                    Result = { c, r };
                    Found = true;
                    break;
                }
            }
            Cur.Y = Backward ? R.Bottom : R.Top;
        }
    }

    if (!Found) {
        ExportNotification(esExportFindRow, FocusRow);
        FFindBusy = false;
        return Result;
    }
    FSearchCell = Result;
    if (P.Contains(fnAutoGoto))
        GotoFoundCell(Result);
    return Result;
}

void TDedOzovedUrad::GotoFoundCell(TPoint Cell)
{
    int Row = Cell.Y;
    if (FFindParams.Contains(fnIncludeHiddenRows)) {
        // A node contracted over the row (its rows out of the view, or kept
        // at height 0 under a suppressing filter) opens.
        const bool OutOfView = (NumHiddenRows() > 0 && HiddenRowItem(StoredRowOf(Row)))
            || !RowInSight(RealToDisplayRow(StoredRowOf(Row)).Value);
        if (OutOfView && HasNodes()) {
            for (TDisplayRow d : ShownRows(*this).Inner(GetFixedRows(), 0)) {
                if (!IsNode(d) || !GetNodeState(d))
                    continue;
                const TRealRow Node = DisplayToRealRow(d);
                if (Node.Value < Row && Row < Node.Value + GetNodeSpan(d)) {
                    ExpandNode(Node);
                    break;
                }
            }
        }
        // A row still out of view (no node to open) leaves the focus on
        // the row in view at its place: a data row, never the footer's row
        // or a preview footer's spare row below the last one. So does a row
        // still out of sight (a suppressing filter's): the row in sight at
        // its place.
        const int LastRow = std::max(0, GetRowCount() - 1 - GetRowsBelowData());
        Row = std::clamp(RealToDisplayRow(StoredRowOf(Row)).Value, 0, LastRow);
        Row = PlaceInSight(Row, RowInSight(Row), NextRowInSight(Row + 1, 1, LastRow),
            NextRowInSight(Row - 1, -1, GetFixedRows()));
    }
    if (FMouseActions->GetDisjunctRowSelect()) {
        ClearRowSelect();
        SetRowSelect(SelRowOf(ShownRowOf(Row)), true);
        // The rows cleared included the focus row: the row the focus takes
        // is selected even where it stood there before (an area over the
        // match's row in the focus column hands the focus to its base).
        FDisSelection = TGridRect { -1, -1, -1, -1 };
        SetRowEx(Row);
    } else {
        // The cell is reached in one move: a row move first would pass
        // through the focus column, where an area covering the match's row
        // hands the focus on to its base row before the column changes. A
        // match in the cell typed in moves nothing, and its edit stays open.
        MoveFocusTo(ShownColOf(ShownFindCol(Cell.X)), ShownRowOf(Row));
        SetRowEx(GetRow());
        SetCol(GetCol());
    }
}

// A found column as the search counts it (stored with hidden columns
// included), as a stored column and as a shown one. A hidden column shows
// as the column in view at its place.
int TDedOzovedUrad::StoredFindCol(int ACol) const
{
    return FFindParams.Contains(fnIncludeHiddenColumns) ? ACol : DisplayToRealCol(ShownColOf(ACol)).Value;
}

int TDedOzovedUrad::ShownFindCol(int ACol) const
{
    const int Shown = std::min(
        FFindParams.Contains(fnIncludeHiddenColumns) ? RealToDisplayCol(StoredColOf(ACol)).Value : ACol, GetColCount() - 1);
    // A column of width 0 (found among the hidden ones asked for) shows as
    // the column in sight at its place.
    return PlaceInSight(Shown, ColInSight(Shown), NextColInSight(Shown + 1, 1, GetColCount() - FFixedRightCols - 1),
        NextColInSight(Shown - 1, -1, GetFixedCols()));
}

// The focus cell (a match gone to, or where the focus stayed) near the
// bottom edge comes up into view.
void TDedOzovedUrad::ScrollAfterFind()
{
    if (FMouseActions->GetDisjunctCellSelect()) {
        // The focus cell is selected alone. ClearSelectedCells would put
        // the range selection, and with it the focus, back on the first
        // normal cell, away from it.
        FSelectedCells.Clear();
        Invalidate();
        SetSelectedCells(GetCol(), GetRow(), true);
    }
    const int f = FFloatingFooter->GetVisible() ? 2 : 0;
    if (GetRow() > GetTopRow() + GetVisibleRowCount() - 2 - f && GetVisibleRowCount() + GetFixedRows() + f < GetRowCount())
        SetTopRow(GetTopRow() + f + 1);
}

bool TDedOzovedUrad::MatchCell(int ACol, int ARow, bool Wide)
{
    const TFindParams& P = FFindParams;
    const int Col = StoredFindCol(ACol);
    if (Wide) {
        String Text = P.Contains(fnIncludeHiddenRows) ? GetWideCellsEx(StoredColOf(Col), StoredRowOf(ARow))
                                                      : GetWideCells(StoredColOf(Col), ShownRowOf(ARow));
        if (!P.Contains(fnMatchCase))
            Text = AnsiUpperCase(Text);
        if (IsTwoQuotes(FSearchCacheWide))
            return Text.empty();
        const std::size_t p = PosOf(FSearchCacheWide, Text);
        const bool StartOk = P.Contains(fnMatchStart) ? p == 1 : p > 0;
        const bool FullOk = !P.Contains(fnMatchFull) || FSearchCacheWide == Text;
        return StartOk && FullOk;
    }
    String Text = P.Contains(fnIncludeHiddenRows) ? GetCellsEx(StoredColOf(Col), StoredRowOf(ARow))
                                                  : GetFormattedCell(StoredColOf(Col), ShownRowOf(ARow));
    if (!P.Contains(fnMatchCase))
        Text = AnsiUpperCase(Text);
    if (P.Contains(fnIgnoreHTMLTags) && Text.find(u'<') != String::npos)
        Text = VovHTMLE::HTMLToPlainText(Text);
    if (P.Contains(fnIgnoreAccents))
        Text = VuzEraz::StripAccents(Text);
    if (FSearchCache.empty() || IsTwoQuotes(FSearchCache))
        return Text.empty();
    if (P.Contains(fnMatchRegular))
        return VuzEraz::MatchFilterExpression(FSearchCache, Text, P.Contains(fnMatchCase));
    const std::size_t p = PosOf(FSearchCache, Text);
    const bool StartOk = P.Contains(fnMatchStart) ? p == 1 : p > 0;
    const bool FullOk = !P.Contains(fnMatchFull) || FSearchCache == Text;
    return StartOk && FullOk;
}

// ---- the searches ----

TPoint TDedOzovedUrad::Find(TPoint StartCell, const String& s, TFindParams FindParams)
{
    if (StartCell.X == -1 && StartCell.Y == -1)
        ExportNotification(esExportStart, -1);
    TPoint Result;
    {
        TUpdateScope Update(*this);
        Result = FindCell(StartCell, s, s, FindParams, false);
    }
    // Without a match the focus cell stays where it is, and it is what is
    // selected and brought into view.
    if (FindParams.Contains(fnAutoGoto))
        ScrollAfterFind();
    ExportNotification(Result.X == -1 ? esExportDone : esExportFail, -1);
    return Result;
}

TPoint TDedOzovedUrad::FindWide(TPoint StartCell, const String& s, TFindParams FindParams)
{
    ExportNotification(esExportStart, -1);
    const TPoint Result = FindCell(StartCell, s, s, FindParams, true);
    ExportNotification(Result.X == -1 ? esExportDone : esExportFail, -1);
    return Result;
}

TPoint TDedOzovedUrad::FindFirst(const String& s, TFindParams FindParams)
{
    FSearchCell = Find(TPoint { -1, -1 }, s, FindParams);
    return FSearchCell;
}

TPoint TDedOzovedUrad::FindNext()
{
    // SearchCache holds the prepared text: prepared again it stays the same
    // unless accents were stripped from an upper-cased text, which is
    // idempotent too.
    FSearchCell = Find(FSearchCell, FSearchCache, FFindParams);
    return FSearchCell;
}

TPoint TDedOzovedUrad::FindAll(const String& s, TFindParams FindParams, int& NumResults)
{
    NumResults = 0;
    ExportNotification(esExportStart, -1);
    // The focus moves only once every match is counted: a range of the
    // selected cells is the selection FindAll was asked about, not the
    // one cell the first match would make it.
    TFindParams Counting = FindParams;
    Counting.Exclude(fnAutoGoto);
    TPoint First;
    {
        TUpdateScope Update(*this);
        First = FindCell(TPoint { -1, -1 }, s, s, Counting, false);
    }
    if (First.X != -1) {
        NumResults = 1;
        // A walk that passes the range's last cell goes on at its first: a
        // cell met again ends the count.
        std::unordered_set<std::uint64_t> Counted { CellKey(First) };
        FSearchCell = First;
        for (;;) {
            const TPoint Next = FindNext();
            if (Next.X == -1)
                break;
            if (!Counted.insert(CellKey(Next)).second) {
                FSearchCell = { -1, -1 };
                break;
            }
            ++NumResults;
        }
        if (FindParams.Contains(fnAutoGoto)) {
            // As a search that goes to its match (a contracted node that
            // holds it opens), the column set also under a row selection.
            GotoFoundCell(First);
            SetCol(ShownFindCol(First.X));
            ScrollAfterFind();
        }
    }
    ExportNotification(First.X == -1 ? esExportDone : esExportFail, -1);
    return First;
}

int TDedOzovedUrad::Replace(const String& OrigStr, const String& NewStr, TFindParams FindParams)
{
    // An empty pattern would find every empty cell and replace nothing.
    if (OrigStr.empty())
        return 0;
    const TReplaceFlags Flags = rfReplaceAll | (FindParams.Contains(fnMatchCase) ? 0u : unsigned(rfIgnoreCase));
    std::unordered_set<std::uint64_t> Seen, Replaced;
    int Count = 0;
    TPoint Cell = Find(TPoint { -1, -1 }, OrigStr, FindParams);
    while (Cell.X != -1 && Seen.insert(CellKey(Cell)).second) {
        const TRealCol Col = FindParams.Contains(fnIncludeHiddenColumns) ? StoredColOf(Cell.X)
                                                                         : DisplayToRealCol(ShownColOf(Cell.X));
        const TRealRow RealRow = FindParams.Contains(fnIncludeHiddenRows) ? StoredRowOf(Cell.Y)
                                                                          : DisplayToRealRow(ShownRowOf(Cell.Y));
        // A covered cell of a merged area is found by its area's text: that
        // text is replaced, in the area's base, once whichever of its cells
        // the walk meets first.
        const TStoredRowCell Base = StoredBaseOf(Col, RealRow);
        if (Replaced.insert(CellKey(TPoint(Base.Col.Value, Base.Row.Value))).second) {
            // An edit open in the cell stores first: the replace reads and
            // rewrites what was typed or picked.
            EndEditOfCell(Base.Col, Base.Row);
            const String Old = GetGridCellsEx(Base.Col, Base.Row);
            const String New = FindParams.Contains(fnIgnoreHTMLTags) ? ReplaceBetweenTags(Old, OrigStr, NewStr, Flags)
                                                                      : StringReplace(Old, OrigStr, NewStr, Flags);
            if (New != Old) {
                SetCellsEx(Base.Col, Base.Row, New);
                if (FShowModified->GetEnabled())
                    SetRowModified(Base.Row, true);
                ++Count;
            }
        }
        Cell = Find(Cell, OrigStr, FindParams);
    }
    return Count;
}

// ---- the row search by column conditions ----

String TDedOzovedUrad::BuildMatchCondition(TSearchType Kind, const String& Value)
{
    static constexpr TFilterType Types[] = { ftStartsWith, ftEndsWith, ftContains, ftEqual, ftNotEqual, ftNotContains };
    TFilterData Condition;
    Condition.SetFilterType(Types[Kind]);
    Condition.BuildCondition(Value);
    return Condition.GetCondition();
}

int TDedOzovedUrad::FindMulti(const std::vector<String>& Conditions, const std::vector<int>& Columns,
    const std::vector<TSearchType>& Searchtypes, const std::vector<bool>& CaseSensitive, bool IgnoreHTML, bool AutoGoto)
{
    if (Columns.size() != Conditions.size() || Searchtypes.size() != Conditions.size()
        || CaseSensitive.size() != Conditions.size())
        throw Exception(u"Array size of parameters not matching");
    FConditions.clear();
    for (std::size_t i = 0; i < Conditions.size(); ++i)
        FConditions.push_back(BuildMatchCondition(Searchtypes[i], Conditions[i]));
    FColumns = Columns;
    FCase = CaseSensitive;
    FIgnoreHTMLMulti = IgnoreHTML;
    FSearchCell = { 0, -1 };
    for (int r = GetFixedRows(); r <= GetRowCount() - GetRowsBelowData() - 1; ++r)
        if (RowInSight(r) && RowMatchesMulti(r)) {
            FSearchCell = { 0, r };
            if (AutoGoto)
                SetRowEx(r);
            return r;
        }
    return -1;
}

int TDedOzovedUrad::FindMultiNext()
{
    for (int r = std::max(FSearchCell.Y + 1, 0); r <= GetRowCount() - GetRowsBelowData() - 1; ++r)
        if (RowInSight(r) && RowMatchesMulti(r)) {
            FSearchCell = { 0, r };
            return r;
        }
    return -1;
}

bool TDedOzovedUrad::RowMatchesMulti(int ARow)
{
    for (std::size_t i = 0; i < FConditions.size(); ++i) {
        const int c = FColumns[i];
        // A covered cell of a merged area reads its area's text, as it shows.
        const String Text = FIgnoreHTMLMulti ? GetStrippedCells(StoredColOf(c), ShownRowOf(ARow))
                                             : GetBaseGridCell(StoredColOf(c), ShownRowOf(ARow));
        if (!VuzEraz::MatchFilterTerm(FConditions[i], Text, FCase[i]))
            return false;
    }
    return true;
}

// ---- the type-ahead search ----

int TGridDataViews::Search(const String& s)
{
    if (G.GetRowCount() < 2)
        return -1;
    TSortSettings* Sort = G.GetSortSettings();
    int Col = G.GetFixedCols();
    if (Sort->GetShow()) {
        if (Sort->GetIndexShow())
            Col = G.GetSortIndexes().GetCount() > 0 ? G.GetSortIndexes().GetSortColumns(0) : G.GetFixedCols();
        else
            Col = Sort->GetColumn();
    }
    if (Col < 0)
        return -1;
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r) {
        // The type-ahead goes to a row the user sees.
        if (!G.RowInSight(r))
            continue;
        const String Text = G.GetStrippedCells(StoredColOf(Col), ShownRowOf(r));
        if (AnsiUpperCase(StringView(Text).substr(0, s.size())) == s)
            return r;
    }
    return -1;
}
