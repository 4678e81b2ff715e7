// Row nodes: a node row heads a span of rows below it in the node column;
// contracting takes the span's rows out of view (into the hidden-row store
// under ftHide, to height 0 under ftSuppress) and expanding brings them
// back. A row's node level is kept in the cell properties of its
// node-column cell; the node itself is that cell's object (a TCellGraphic
// of kind ctNode), so it travels with the row through every move, hiding
// and sort.

#include <algorithm>
#include <unordered_set>

#include "grid/core/util/GridGuards.h"
#include "grid/views/GridDataViewsImpl.h"

using GridGuards::TValueGuard;

// ---- the node of a row ----

TCellNodeData* TGridDataViews::NodeOf(int ARow)
{
    if (ARow < 0 || ARow >= G.GetRowCount())
        return nullptr;
    TCellGraphic* Node = NodeGraphic(G.PropertiesAt(StoredColOf(NodeColumn()), ShownRowOf(ARow)));
    return Node ? &Node->CellNode() : nullptr;
}

TCellGraphic* TGridDataViews::NodeGraphic(const TCellProperties* Props)
{
    // The object the cell holds itself: column 0 may show the grid's row
    // check box in its place.
    auto* Object = Props ? dynamic_cast<TCellGraphic*>(Props->GetGraphicObject()) : nullptr;
    return Object && Object->GetCellType() == ctNode ? Object : nullptr;
}

int TGridDataViews::NodeColumn() { return G.GetCellNode()->GetNodeColumn(); }

int TGridDataViews::LevelOf(int ARow)
{
    const int c = NodeColumn();
    if (ARow < 0)
        return 0;
    if (const TCellProperties* Props = G.PropertiesAt(StoredColOf(c), ShownRowOf(ARow)))
        return Props->GetNodeLevel();
    return G.HasCellProperties(StoredColOf(c), ShownRowOf(ARow))
        ? G.GetCellProperties(StoredColOf(c), ShownRowOf(ARow))->GetNodeLevel()
        : 0;
}

void TGridDataViews::SetLevel(int Row, int Level)
{
    if (Row >= 0 && Row < G.GetRowCount())
        G.GetCellProperties(StoredColOf(NodeColumn()), ShownRowOf(Row))->SetNodeLevel(Level);
}

void TGridDataViews::SetLevels(int From, int Count, int Delta)
{
    // A row with its properties already changes them in one look-up; the
    // rest go through LevelOf and SetLevel, which make them.
    const int c = NodeColumn();
    for (int r = From; r < From + Count && r < G.GetRowCount(); ++r) {
        if (TCellProperties* Props = r >= 0 ? G.PropertiesAt(StoredColOf(c), ShownRowOf(r)) : nullptr)
            Props->SetNodeLevel(std::max(0, Props->GetNodeLevel() + Delta));
        else
            SetLevel(r, std::max(0, LevelOf(r) + Delta));
    }
}

// A node's span counts stored rows, those out of view too (a filter or the
// program may have taken some out, or may do so later): its level goes on
// each of them wherever it is, never on a row past the span that stands in
// view at its place.
void TGridDataViews::ShiftSpanLevels(int ARow, int Span, int Delta)
{
    const int c = NodeColumn();
    for (int R = std::max(0, ARow); R < ARow + Span && R < G.TotalRowCount(); ++R) {
        TGridItem* Item = G.HiddenRowItem(StoredRowOf(R));
        if (!Item) {
            SetLevels(Displ(R), 1, Delta);
            continue;
        }
        TStrings* Cells = G.HiddenRowCells(Item, c);
        TObject* Held = Cells->GetObjects(c);
        auto* Props = dynamic_cast<TCellProperties*>(Held);
        if (!Props) {
            // A row without properties is at level 0; another object
            // kept there stays as it is.
            if (Delta <= 0 || Held)
                continue;
            // The grid's own look: the row in view at this row's index is
            // another row, whose colour and font this cell does not have.
            Props = G.StoredPropertiesFor(StoredColOf(c), StoredRowOf(R));
            if (!Props)
                continue;
        }
        Props->SetNodeLevel(std::max(0, Props->GetNodeLevel() + Delta));
    }
}

int TGridDataViews::Real(int ARow) { return G.RealRowIndex(ShownRowOf(ARow)).Value; }
int TGridDataViews::Displ(int ARow) { return G.DisplRowIndex(StoredRowOf(ARow)).Value; }

// The first node row below ARow; RowCount when there is none.
int TGridDataViews::NextNodeRow(int ARow)
{
    for (int r = ARow + 1; r < G.GetRowCount(); ++r)
        if (IsNode(r))
            return r;
    return G.GetRowCount();
}

void TGridDataViews::SetMergeCollapse(int ARow, bool Value)
{
    // A covered cell of an area whose base lies in a row above stays bound
    // to it: only the row's own areas collapse onto it.
    for (int c = 0; c < G.GetAllColCount(); ++c)
        if (G.HasCellProperties(StoredColOf(c), ShownRowOf(ARow)))
            if (TCellProperties* p = G.GetCellProperties(StoredColOf(c), ShownRowOf(ARow));
                !Value || p->GetIsBaseCell() || p->GetCellSpanY() <= 0)
                p->SetMergeCollaps(Value);
}

bool TGridDataViews::IsNode(int ARow) { return NodeOf(ARow) != nullptr; }

bool TGridDataViews::IsSummary(int ARow)
{
    return ARow >= 0 && G.GetCellType(StoredColOf(0), ShownRowOf(ARow)) == ctSummary;
}

bool TGridDataViews::GetNodeState(int ARow)
{
    const TCellNodeData* Node = NodeOf(ARow);
    return Node && Node->Contracted;
}

int TGridDataViews::GetNodeLevel(int ARow) { return IsNode(ARow) ? LevelOf(ARow) : -1; }

int TGridDataViews::GetNodeSpan(int ARow)
{
    const TCellNodeData* Node = NodeOf(ARow);
    return Node ? Node->Span : -1;
}

int TGridDataViews::GetSubNodeCount(int ARow)
{
    const TCellNodeData* Node = NodeOf(ARow);
    return Node ? Node->SubNodes : 0;
}

int TGridDataViews::GetNodeSpanType(int ARow)
{
    if (IsNode(ARow))
        return 0;
    const int Last = G.GetRowCount() - G.GetRowsBelowData() - 1;
    if (ARow < Last && G.HasCellProperties(StoredColOf(NodeColumn()), ShownRowOf(ARow + 1))
        && LevelOf(ARow + 1) >= LevelOf(ARow))
        return 2;
    return 1;
}

int TGridDataViews::GetParentRow(int ARow)
{
    if (FNumNodes == 0)
        return -1;
    int Bound = 65535, Fallback = -1;
    if (IsNode(ARow)) {
        Bound = LevelOf(ARow);
        Fallback = ARow;
    }
    // A span counts stored rows, those out of view too (in a contracted
    // node, hidden by the program or a filter, or suppressed): the row lies
    // in a node when its stored row comes before the span's end.
    const int R = Real(ARow);
    for (int p = ARow; p >= G.GetFixedRows(); --p) {
        const TCellNodeData* Node = NodeOf(p);
        if (!Node || LevelOf(p) >= Bound)
            continue;
        if (R < Real(p) + Node->Span)
            return p;
    }
    return Fallback;
}

void TGridDataViews::SetNodeSpan(TDisplayRow ARow, int Span)
{
    TDedOzovedUrad::TLinesChange Change(G);
    TCellNodeData* Node = NodeOf(ARow.Value);
    if (!Node)
        return;
    // A contracted node keeps exactly the rows of its span out of view: it
    // opens over the old span and closes again over the new one, for this
    // work alone, so its areas read as they did.
    if (Node->Contracted) {
        const TWholeAreas Whole = NoteWholeAreas();
        const int R = Real(ARow.Value);
        ExpandNodeEx(R, false);
        SetNodeSpan(ShownRowOf(Displ(R)), Span);
        ContractNodeRows(R);
        KeepWholeAreas(Whole);
        return;
    }
    // Nodes nest, as a new node's span does.
    if (Span > 0)
        Span = NestedSpan(ARow.Value, Span);
    // A row's level counts the spans covering it: the stored rows this
    // span leaves are covered by one node less (a node added there later
    // stands, and is pressed, at its own level), and those it takes in by
    // one more. The rows it keeps keep their levels: a node inside it
    // stands a level deeper, and its rows with it.
    const int R = Real(ARow.Value);
    const int Old = Node->Span;
    const int Kept = R + std::max(Span, 1);
    if (Old > 0 && R + Old > Kept)
        ShiftSpanLevels(Kept, R + Old - Kept, -1);
    Node->Span = Span;
    if (Old > 0 && Span > 0) {
        if (Span > Old)
            ShiftSpanLevels(R + Old, Span - Old, 1);
    } else {
        const int Level = LevelOf(ARow.Value);
        for (TDisplayRow r : ShownRows(G).From(ARow).To(ARow + (Span - 1)))
            SetLevel(r.Value, Level);
    }
    G.RepaintCol(G.DisplColIndex(StoredColOf(NodeColumn())));
}

void TGridDataViews::UpdateNodeSpan(int ARow, int Delta)
{
    if (TCellNodeData* Node = NodeOf(ARow))
        Node->Span += Delta;
}

void TGridDataViews::UpdateSubNodeCount(int ARow, int Delta)
{
    if (TCellNodeData* Node = NodeOf(ARow))
        Node->SubNodes += Delta;
}

// Nodes nest, and contracting one hides its span's stored rows: a span
// crossing another's end would take part of a node out of view and leave
// the rest showing. A span from shown row ARow ends where the innermost node
// around it ends (the nearest node above whose span holds the row; a row of
// level 0 has none), and takes whole every node it reaches into.
int TGridDataViews::NestedSpan(int ARow, int Span, std::optional<int> Above)
{
    const int R = Real(ARow);
    int End = R + Span;
    if (LevelOf(ARow) > 0)
        for (int N = Above.value_or(R - 1); N >= 0; --N)
            if (const TCellNodeData* Outer = NodeAtStored(N); Outer && Outer->Span > 0 && N + Outer->Span > R) {
                End = std::min(End, N + Outer->Span);
                break;
            }
    for (int N = R + 1; N < End; ++N)
        if (const TCellNodeData* Inner = NodeAtStored(N); Inner && Inner->Span > 0)
            End = std::max(End, N + Inner->Span);
    return End - R;
}

// ---- adding and removing ----

void TGridDataViews::AddNode(TRealRow Real, int Span, std::optional<int> Above)
{
    TDedOzovedUrad::TLinesChange Change(G);
    const int ARow = Real.Value;
    // A node is its column's cell's graphic: with that column cut off the
    // grid there is no cell to hold it.
    if (Span < 1 || NodeColumn() < 0 || NodeColumn() >= G.GetAllColCount())
        return;
    int r = Displ(ARow);
    if (r < 0 || r >= G.GetRowCount())
        return;
    // The cell holds one object: a check box (or another object of the
    // program's) there would give its place to the node, and a plain box
    // its state with it. No node is made on such a cell.
    if (const TCellProperties* Props = G.PropertiesAt(StoredColOf(NodeColumn()), ShownRowOf(r)))
        if (const auto* Held = dynamic_cast<const TCellGraphic*>(Props->GetGraphicObject());
            Held && Held->GetCellType() != ctNone && Held->GetCellType() != ctNode)
            return;
    // A row is one node: asked again, the node is made anew over the span
    // asked for. The old one goes first as RemoveNode takes it (opened, its
    // span's levels lowered, its count taken off), so nothing is counted
    // twice and the new span nests as any new node's does.
    if (IsNode(r)) {
        RemoveNode(Real);
        r = Displ(ARow);
    }
    // A comment rides on the cell's object: the node carries it on.
    String Comment;
    TColor CommentColor {};
    if (const TCellProperties* Props = G.PropertiesAt(StoredColOf(NodeColumn()), ShownRowOf(r)))
        if (const auto* Held = dynamic_cast<const TCellGraphic*>(Props->GetGraphicObject())) {
            Comment = Held->GetCellComment();
            CommentColor = Held->GetCommentColor();
        }
    // A span reaching past the last row covers the rows there are.
    Span = std::min(Span, G.TotalRowCount() - ARow);
    if (FNumNodes > 0)
        Span = NestedSpan(r, Span, Above);
    TCellGraphic* Node = G.CreateCellGraphic(StoredColOf(NodeColumn()), ShownRowOf(r));
    Node->SetNode({ ARow, false, Span, 0 });
    // Grouping keeps the grouped column here.
    Node->SetCellVar(Variant(std::int32_t(-1)));
    Node->SetCellHAlign(haBeforeText);
    Node->SetCellVAlign(vaCenter);
    if (!Comment.empty()) {
        Node->SetCellComment(Comment);
        Node->SetCommentColor(CommentColor);
    }
    ShiftSpanLevels(ARow, Span, 1);
    if (FNumNodes == 0)
        G.RepaintCol(G.DisplColIndex(StoredColOf(NodeColumn())));
    ++FNumNodes;
    if (G.GetCol() == 0 && G.GetColCount() > 1)
        G.SetCol(1);
}

void TGridDataViews::RemoveNodeObject(int ARow)
{
    if (!IsNode(ARow))
        return;
    // The node's comment is the cell's: it stays when the node goes.
    const TCellGraphic* Node = NodeGraphic(G.PropertiesAt(StoredColOf(NodeColumn()), ShownRowOf(ARow)));
    const String Comment = Node->GetCellComment();
    const TColor CommentColor = Node->GetCommentColor();
    G.FreeCellGraphic(StoredColOf(NodeColumn()), ShownRowOf(ARow));
    if (!Comment.empty())
        G.AddColorComment(StoredColOf(NodeColumn()), ShownRowOf(ARow), Comment, CommentColor);
    if (FNumNodes > 0)
        --FNumNodes;
}

void TGridDataViews::RemoveNode(TRealRow Real)
{
    TDedOzovedUrad::TLinesChange Change(G);
    const int ARow = Real.Value;
    ExpandNodeEx(ARow, false);
    const int r = Displ(ARow);
    const int Span = GetNodeSpan(r);
    if (Span < 0)
        return;
    ShiftSpanLevels(ARow, Span, -1);
    RemoveNodeObject(r);
    G.Invalidate();
}

void TGridDataViews::RemoveAllNodes()
{
    TDedOzovedUrad::TLinesChange Change(G);
    for (int r = 0; r < G.GetRowCount(); ++r) {
        if (!IsNode(r))
            continue;
        ExpandNodeEx(Real(r), false);
        ShiftSpanLevels(Real(r), GetNodeSpan(r), -1);
        RemoveNodeObject(r);
    }
    G.Invalidate();
}

// The nodes are the node column's cells' objects and go with that column:
// they go as RemoveAllNodes takes them, each opened first, so that no row
// stays out of view inside a node nobody could open again (the rows the
// program hid stay hidden). A node on a row out of view goes with the
// column's cells all the same.
void TGridDataViews::NodeColumnGoing()
{
    if (FNumNodes == 0)
        return;
    RemoveAllNodes();
    FNumNodes = 0;
}

// ---- expanding and contracting ----

void TGridDataViews::ExpandNodeEx(int ARow, bool ApplyExpandOne)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (ApplyExpandOne && G.GetCellNode()->GetExpandOne())
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            if (IsNode(r) && !GetNodeState(r) && Real(r) != ARow)
                ContractNode(Real(r));
    const int r = Displ(ARow);
    TCellNodeData* Node = NodeOf(r);
    if (!Node || !Node->Contracted)
        return;
    Node->Contracted = false;
    SetMergeCollapse(r, false);
    const int e = Node->Span > 0 ? r + 1 : NextNodeRow(r);

    const int OldTop = G.GetTopRow(), OldRow = G.GetRow();
    TMouseActions& Mouse = *G.GetMouseActions();
    const bool Disjunct = Mouse.GetDisjunctRowSelect();
    Mouse.SetDisjunctRowSelectDirect(false);
    const bool RowSelect = G.GetOptions().Contains(goRowSelect);
    if (RowSelect)
        G.SetOptions(G.GetOptions() - TGridOptions { goRowSelect });
    const bool Update = G.GetNumCellControls() == 0;
    if (Update)
        G.BeginUpdate();
    struct TRestore {
        TDedOzovedUrad& G;
        TMouseActions& Mouse;
        bool Disjunct, RowSelect, Update;
        int OldTop, OldRow;
        ~TRestore()
        {
            if (RowSelect) {
                G.SetOptions(G.GetOptions() + TGridOptions { goRowSelect });
                if (OldRow >= G.GetFixedRows() && OldRow < G.GetRowCount())
                    G.SetRowEx(OldRow);
                G.SetTopRow(OldTop);
            }
            if (Update)
                G.EndUpdate();
            Mouse.SetDisjunctRowSelectDirect(Disjunct);
        }
    } Restore { G, Mouse, Disjunct, RowSelect, Update, OldTop, OldRow };

    // The span counts stored rows: the node's rows are those down to its
    // last stored row, whatever else is out of view after them.
    const int LastStored = Node->Span > 0 ? ARow + Node->Span - 1 : Real(e) - 1;
    if (G.GetFilterType() == ftSuppress) {
        // Inside a contracted node the rows stay out of view: the node
        // around it gives them back when it opens.
        for (int p = GetParentRow(r); p >= 0 && p != r;) {
            if (GetNodeState(p))
                return;
            const int Up = GetParentRow(p);
            if (Up == p)
                break;
            p = Up;
        }
        int Last = r;
        while (Last + 1 < G.GetRowCount() && Real(Last + 1) <= LastStored)
            ++Last;
        G.UnSuppressRows(ShownRowOf(r + 1), ShownRowOf(Last));
        // An inner node shows expanded now: the areas its own contraction
        // collapsed onto its row show whole again too.
        for (int k = r + 1; k <= Last; ++k)
            if (TCellNodeData* Inner = NodeOf(k)) {
                Inner->Contracted = false;
                SetMergeCollapse(k, false);
            }
    } else {
        // The switch is off only so the focus put back selects nothing: row
        // flags kept by shown row must still make room for the rows that
        // come back, as they closed up when the node shut.
        Mouse.SetDisjunctRowSelectDirect(Disjunct);
        G.UnHideNodeRows(StoredRowOf(ARow + 1), StoredRowOf(LastStored));
        Mouse.SetDisjunctRowSelectDirect(false);
    }
    G.CalcAllFooters();
}

void TGridDataViews::ContractNode(int ARow)
{
    // The edit ends first, whether or not a node contracts here.
    G.EndOpenEdit();
    ContractNodeRows(ARow);
}

void TGridDataViews::ContractNodeRows(int ARow)
{
    TDedOzovedUrad::TLinesChange Change(G);
    TValueGuard Force(G.FForceSel, true);
    const int r = Displ(ARow);
    TCellNodeData* Node = NodeOf(r);
    if (!Node || Node->Contracted)
        return;
    Node->Contracted = true;
    SetMergeCollapse(r, true);
    if (G.GetFilterType() == ftSuppress) {
        // The rows in view down to the span's last stored row (rows the
        // program hid in it are not in view).
        const int LastStored = Node->Span > 0 ? ARow + Node->Span - 1 : Real(NextNodeRow(r)) - 1;
        int e = r + 1;
        while (e < G.GetRowCount() && Real(e) <= LastStored)
            ++e;
        G.SuppressRows(ShownRowOf(r + 1), ShownRowOf(e - 1));
    } else {
        // The span counts stored rows: the rows of it still in view go into
        // the store, rows a filter took out stay the filter's. A contracted
        // node inside shows as expanded from now on: expanding this node
        // later shows all of its rows.
        const int Last = Node->Span > 0 ? ARow + Node->Span - 1 : Real(NextNodeRow(r)) - 1;
        for (int b = r + 1; b < G.GetRowCount() && Real(b) <= Last; ++b)
            if (TCellNodeData* Inner = NodeOf(b)) {
                Inner->Contracted = false;
                SetMergeCollapse(b, false);
            }
        if (Last > ARow) {
            // The rows the program hid there stay its own: the node's
            // opening leaves them out of view.
            std::unordered_set<const TGridItem*> Before;
            for (int i = 0; i < G.NumHiddenRows(); ++i)
                Before.insert(static_cast<const TGridItem*>(G.GetGridItems()->GetItem(i)));
            G.HideRows(StoredRowOf(ARow + 1), StoredRowOf(Last));
            for (int i = 0; i < G.NumHiddenRows(); ++i)
                if (auto* Item = static_cast<TGridItem*>(G.GetGridItems()->GetItem(i)); !Before.contains(Item))
                    Item->SetNodeItem(true);
        }
    }
    G.CalcAllFooters();
}

// A program names the node by its stored row. A row out of view (hidden,
// or inside a contracted node) has no display row of its own: mapped, it
// would land on the next row in view and turn that row's node instead.
// Such a node is no node the program can reach, and nothing changes.
void TGridDataViews::ExpandNode(TRealRow ARow)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (!G.HiddenRowItem(ARow))
        ExpandNodeEx(ARow.Value, true);
}

void TGridDataViews::ContractNode(TRealRow ARow)
{
    G.EndOpenEdit();
    TDedOzovedUrad::TLinesChange Change(G);
    if (!G.HiddenRowItem(ARow))
        ContractNode(ARow.Value);
}

void TGridDataViews::ToggleNode(TRealRow ARow)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (G.HiddenRowItem(ARow))
        return;
    const TDisplayRow r = G.DisplRowIndex(ARow);
    if (!IsNode(r))
        return;
    if (GetNodeState(r))
        ExpandNode(ARow);
    else
        ContractNode(ARow);
}

void TGridDataViews::SetNodeState(TDisplayRow ARow, bool Value)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (!IsNode(ARow) || GetNodeState(ARow) == Value)
        return;
    if (Value)
        ContractNode(G.RealRowIndex(ARow));
    else
        ExpandNode(G.RealRowIndex(ARow));
}

void TGridDataViews::RestoreAllHiddenRows()
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (G.NumHiddenRows() == 0)
        return;
    std::vector<int> Hidden;
    for (int c = 0; c < G.GetAllColCount(); ++c)
        if (G.IsHiddenColumn(StoredColOf(c)))
            Hidden.push_back(c);
    const TValueGuard Inner(G.FInnerColumns, true);
    if (!Hidden.empty())
        G.UnHideColumnsAll();
    // The contracted nodes' rows too: every node opens after this.
    G.PutStoredRowsBack(false, true);
    for (auto It = Hidden.rbegin(); It != Hidden.rend(); ++It)
        G.HideColumn(StoredColOf(*It));
}

void TGridDataViews::ExpandAll()
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (G.GetFilterType() == ftSuppress) {
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            if (IsNode(r))
                ExpandNodeEx(Real(r), false);
        return;
    }
    RestoreAllHiddenRows();
    GridGuards::TBulkUpdate Update(G);
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if (TCellNodeData* Node = NodeOf(r)) {
            Node->Contracted = false;
            SetMergeCollapse(r, false);
        }
    if (G.GetSearchFooter()->GetVisible())
        G.LayoutSearchPanel();
    if (G.GetFloatingFooter()->GetVisible())
        G.CalcAllFooters();
}

void TGridDataViews::ContractAll()
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (G.GetFilterType() == ftSuppress) {
        for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
            if (IsNode(r))
                ContractNode(Real(r));
        return;
    }
    bool AnyExpanded = false;
    for (int r = G.GetFixedRows(); r < G.GetRowCount() && !AnyExpanded; ++r)
        AnyExpanded = IsNode(r) && !GetNodeState(r);
    if (!AnyExpanded)
        return;
    {
        GridGuards::TBulkUpdate Update(G);
        // Every node opens and closes again only to lay the rows out in
        // order: a node that was contracted already is not contracted anew,
        // and the areas merged on its row since read whole still (as they
        // do in a suppressing grid, where such a node is left alone).
        const TWholeAreas Whole = NoteWholeAreas();
        ExpandAll();
        // Bottom up, so inner nodes close before the nodes around them.
        for (int r = G.GetRowCount() - 1; r >= G.GetFixedRows(); --r)
            if (r < G.GetRowCount() && IsNode(r))
                ContractNode(Real(r));
        KeepWholeAreas(Whole);
    }
    G.CellControlsUpdate(false);
    if (G.GetSearchFooter()->GetVisible())
        G.LayoutSearchPanel();
    G.CalcAllFooters();
}

// ---- rows inside and outside nodes ----

namespace {

// A cell's properties moved down to a new row: the merged area they were
// part of stands on the lines it was made on, so its marks stay behind in
// properties of their own and the moved ones leave the area. (Carried
// down, they would cover the new row's cell from a base that is not there,
// or take the area off the row that keeps it.)
void KeepAreaMarks(TBaseGrid& G, TCellProperties& Moved, TRealCol Col, TDisplayRow From)
{
    const bool Collapsed = Moved.GetMergeCollaps();
    Moved.SetMergeCollaps(false);
    const bool Base = Moved.GetIsBaseCell();
    const int SpanX = Moved.GetCellSpanX(), SpanY = Moved.GetCellSpanY();
    if (Base && SpanX == -1 && SpanY == -1) {
        Moved.SetMergeCollaps(Collapsed);
        return;
    }
    Moved.SetIsBaseCell(true);
    Moved.SetCellSpanX(-1);
    Moved.SetCellSpanY(-1);
    TCellProperties* Stay = G.CreateCellProperties(Col, From);
    Stay->SetIsBaseCell(Base);
    Stay->SetCellSpanX(SpanX);
    Stay->SetCellSpanY(SpanY);
    Stay->SetMergeCollaps(Collapsed);
}

} // namespace

void TGridDataViews::InsertChildRow(TRealRow ARow, int InsertAt)
{
    TDedOzovedUrad::TLinesChange Change(G);
    const int r = G.DisplRowIndex(ARow).Value;
    const bool OnNode = IsNode(r);
    const int p = OnNode ? r : GetParentRow(r);
    // Each node opens before its span grows: grown first, a contracted
    // node's span would reach the next node's row, and opening it would
    // open that node too.
    if (p >= 0) {
        ExpandNode(Real(p));
        UpdateNodeSpan(p, 1);
        UpdateSubNodeCount(p, 1);
        // Every node around p grows with it, or p's span would cross the
        // end of one that held it whole. Asked of a node row, GetParentRow
        // names the node around it; asked of the row above (a node row
        // itself, when p is that node's first child) it would name the
        // node around that one and pass it by.
        int Cur = p, CurLevel = LevelOf(p);
        while (CurLevel > 1) {
            const int q = GetParentRow(Cur);
            if (q < 0 || q >= Cur)
                break;
            Cur = q;
            if (LevelOf(q) >= CurLevel)
                continue;
            ExpandNode(Real(q));
            UpdateNodeSpan(q, 1);
            UpdateSubNodeCount(q, 1);
            CurLevel = LevelOf(q);
        }
    }
    const bool Heading = OnNode && InsertAt == 0;
    const int At = Heading ? r + 1 : r + InsertAt;
    {
        // The spans grown above are the row's; a row of no node goes in as
        // any inserted row, into the span that holds its place (or that
        // span's last row would fall out of its node).
        TValueGuard Held(G.FNodeRowsHeld, G.FNodeRowsHeld || p >= 0);
        G.InsertRows(ShownRowOf(At), 1, true);
    }
    if (Heading) {
        // The node row becomes an empty heading; what it held is the first child.
        // The areas first take the lines the insert left them on, so each
        // cell's marks say which area it is in before they stay behind.
        G.SettleMovedAreas();
        G.UndoRowDataMoved(G.DisplayToRealRow(ShownRowOf(r)), G.DisplayToRealRow(ShownRowOf(At)));
        const int NodeCol = NodeColumn();
        for (int c = 0; c < G.GetAllColCount(); ++c) {
            G.SetGridCell(StoredColOf(c), ShownRowOf(At), G.GetGridCell(StoredColOf(c), ShownRowOf(r)));
            G.SetGridCell(StoredColOf(c), ShownRowOf(r), String());
            if (c != NodeCol && c != 0) {
                G.SetGridObject(StoredColOf(c), ShownRowOf(At), G.GetGridObject(StoredColOf(c), ShownRowOf(r)));
                G.SetGridObject(StoredColOf(c), ShownRowOf(r), nullptr);
                if (auto* Props = dynamic_cast<TCellProperties*>(G.GetGridObject(StoredColOf(c), ShownRowOf(At)))) {
                    Props->SetOwnerRow(At);
                    KeepAreaMarks(G, *Props, StoredColOf(c), ShownRowOf(r));
                }
            }
        }
        G.Invalidate();
        // Controls went with the properties into the first child.
        if (G.GetNumCellControls() > 0)
            G.CellControlsUpdate(false);
    }
    if (p < 0)
        return;
    // A node inside p whose span takes the new row's place (a sub-group
    // the row lands in) holds it too, and grows with p: its span counts
    // stored rows, so left as it was it would cover the new row and lose
    // its own last row, an outline its rows' levels do not carry (and a
    // file that keeps the levels brings back another). Such nodes nest, so
    // each one adds a level to the row's.
    int Level = LevelOf(p);
    const int NewRow = Real(At);
    for (int R = Real(p) + 1; R < NewRow; ++R)
        if (TCellNodeData* Node = NodeAtStored(R); Node && Node->Span > 0 && R + Node->Span > NewRow) {
            Node->Span += 1;
            Node->SubNodes += 1;
            ++Level;
        }
    SetLevel(At, Level);
}

void TGridDataViews::RemoveChildRow(TRealRow ARow)
{
    TDedOzovedUrad::TLinesChange Change(G);
    const int r = G.DisplRowIndex(ARow).Value;
    int p = GetParentRow(r);
    if (p >= 0 && p != r) {
        const int L = LevelOf(p);
        if (GetNodeSpan(p) > 1) {
            UpdateNodeSpan(p, -1);
            UpdateSubNodeCount(p, -1);
        }
        for (;;) {
            ExpandNode(Real(p));
            if (LevelOf(p) <= 1)
                break;
            // The node around this one (a node row is its own answer when
            // none holds it).
            const int q = GetParentRow(p);
            if (q < 0 || LevelOf(q) >= L)
                break;
            p = q;
            if (GetNodeSpan(p) > 1) {
                UpdateNodeSpan(p, -1);
                UpdateSubNodeCount(p, -1);
            }
        }
    }
    // A node row (of no rows but its own) takes its node along.
    RemoveNodeObject(r);
    {
        TValueGuard Held(G.FNodeRowsHeld, true);
        G.RemoveRows(ShownRowOf(r), 1);
    }
    G.FreeHiddenRowLookup();
}

// ---- rows the grid inserts and removes elsewhere ----

TCellNodeData* TGridDataViews::NodeAtStored(int R)
{
    if (TGridItem* Item = G.HiddenRowItem(StoredRowOf(R))) {
        const int c = NodeColumn();
        TCellGraphic* Node = NodeGraphic(dynamic_cast<const TCellProperties*>(G.HiddenRowCells(Item, c)->GetObjects(c)));
        return Node ? &Node->CellNode() : nullptr;
    }
    return NodeOf(Displ(R));
}

// A span counts stored rows: a row inserted after a node row and before
// its span's end belongs to it, or the span's last row would fall out of
// the node (and a group's last row out of its group). Rows added after a
// span's last row, before the next node row or the last data row, belong
// where that row belongs (a group's rows are those down to the next
// header), as far as its nodes are open: a row added below a contracted
// node stays in view, outside it. InsertNormalRow's row is one outside
// any node: it joins only the spans it stands inside.
void TGridDataViews::NodeRowsInserted(TRealRow At, int Count)
{
    if (FNumNodes == 0 || Count <= 0)
        return;
    const bool AtEnd = !FInsertingOutside
        && (At.Value + Count >= G.TotalRowCount() - G.GetRowsBelowData() || NodeAtStored(At.Value + Count));
    int Level = 0;
    bool Closed = false, EndClosed = false;
    for (int N = 0; N < At.Value; ++N) {
        TCellNodeData* Node = NodeAtStored(N);
        if (!Node || Node->Span <= 0)
            continue;
        if (N + Node->Span > At.Value) {
            Node->Span += Count;
            Closed = Closed || Node->Contracted;
            ++Level;
        } else if (AtEnd && !EndClosed && N + Node->Span == At.Value) {
            EndClosed = Node->Contracted;
            if (!EndClosed) {
                Node->Span += Count;
                ++Level;
            }
        }
    }
    if (Level > 0)
        ShiftSpanLevels(At.Value, Count, Level);
    // Rows inserted among the suppressed rows of a contracted node are its
    // rows too: they show when it opens.
    if (Closed && G.GetFilterType() == ftSuppress)
        if (const int r = Displ(At.Value); r >= 0)
            G.SuppressRows(ShownRowOf(r), ShownRowOf(r + Count - 1));
}

void TGridDataViews::NodeRowsLeaving(const std::vector<TRealRow>& Gone)
{
    if (FNumNodes == 0 || Gone.empty())
        return;
    for (int N = 0; N < G.TotalRowCount(); ++N) {
        TCellNodeData* Node = NodeAtStored(N);
        if (!Node)
            continue;
        // A node row going takes its node along; the rows of its span that
        // stay (an open node's) stand in one node less, as RemoveNode
        // leaves them.
        if (std::binary_search(Gone.begin(), Gone.end(), StoredRowOf(N))) {
            if (Node->Span > 1)
                ShiftSpanLevels(N + 1, Node->Span - 1, -1);
            if (FNumNodes > 0)
                --FNumNodes;
            continue;
        }
        if (Node->Span <= 1)
            continue;
        const auto From = std::upper_bound(Gone.begin(), Gone.end(), StoredRowOf(N));
        const auto To = std::lower_bound(Gone.begin(), Gone.end(), StoredRowOf(N + Node->Span));
        Node->Span -= int(To - From);
    }
}

// A group's header holds its rows' value, and a contracted node keeps its
// rows out of view with nothing else to open them: neither goes without
// every row of its span. An open node a program made goes as any row, its
// rows staying in view outside it.
bool TGridDataViews::KeepsItsRows(const TCellNodeData& Node) { return G.GetGroupColumn() != -1 || Node.Contracted; }

bool TGridDataViews::CutsNode(const std::vector<TRealRow>& Gone) { return CutsNodeOf(Gone, false); }
bool TGridDataViews::CutsKeptNode(const std::vector<TRealRow>& Gone) { return CutsNodeOf(Gone, true); }

bool TGridDataViews::CutsNodeOf(const std::vector<TRealRow>& Gone, bool Kept)
{
    if (FNumNodes == 0)
        return false;
    for (TRealRow R : Gone) {
        const TCellNodeData* Node = NodeAtStored(R.Value);
        if (!Node || (Kept && !KeepsItsRows(*Node)))
            continue;
        const auto From = std::upper_bound(Gone.begin(), Gone.end(), R);
        const auto To = std::lower_bound(Gone.begin(), Gone.end(), R + Node->Span);
        if (int(To - From) < Node->Span - 1)
            return true;
    }
    return false;
}

std::vector<std::size_t> TGridDataViews::CutNodeRows(const std::vector<TRealRow>& Gone)
{
    std::vector<std::size_t> Kept;
    if (FNumNodes == 0)
        return Kept;
    // From the last row up: a node row kept back is a row of the spans
    // around it that stays.
    std::vector<TRealRow> Going = Gone;
    for (std::size_t g = Gone.size(); g-- > 0;) {
        const TCellNodeData* Node = NodeAtStored(Gone[g].Value);
        if (!Node || Node->Span <= 1 || !KeepsItsRows(*Node))
            continue;
        const auto From = std::upper_bound(Going.begin(), Going.end(), Gone[g]);
        const auto To = std::lower_bound(Going.begin(), Going.end(), Gone[g] + Node->Span);
        if (int(To - From) < Node->Span - 1) {
            Going.erase(From - 1);
            Kept.push_back(g);
        }
    }
    return Kept;
}

void TGridDataViews::InsertNormalRow(TRealRow ARow)
{
    TDedOzovedUrad::TLinesChange Change(G);
    TValueGuard Outside(FInsertingOutside, true);
    G.InsertRows(G.DisplRowIndex(ARow), 1, true);
}

void TGridDataViews::RemoveNormalRow(TDisplayRow ARow) { G.RemoveRows(ARow, 1); }

bool TGridDataViews::IsNodeClickHit(TDisplayRow ARow, int X)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (!G.GetMouseActions()->GetPreciseNodeClick())
        return true;
    // From the end the cell's layout starts at, where the glyph is drawn.
    const int d = G.OffsetInCell(G.DisplColIndex(StoredColOf(NodeColumn())).Value, ARow.Value, X);
    const int L = LevelOf(ARow.Value);
    const int I = G.GetCellNode()->GetNodeIndent();
    int w = 4, m = 4;
    switch (G.GetCellNode()->GetNodeType()) {
    case cnFlat: w = 4; m = 4; break;
    case cn3D: w = 6; m = 0; break;
    case cnGlyph: {
        const TBitmap* Glyph = G.GetCellNode()->GetExpandGlyph();
        const bool Empty = !Glyph || Glyph->GetEmpty();
        w = Empty ? 0 : Glyph->GetWidth() / 2;
        m = Empty ? 0 : 2;
        break;
    }
    case cnLeaf: w = 8; m = 2; break;
    case cnXP: w = 4; m = 4; break;
    }
    return m + (L - 1) * I < d && d < w + L * I;
}

// ---- the grid's own node operations ----

namespace {

TGridDataViews* ViewsOf(TDedOzovedUrad& G) { return TGridDataViews::Of(G); }

} // namespace

// While grouped the headers are the nodes: UnGroup would take a program's
// node row for a header and delete it with its texts, and would give the
// rows of a header whose node went no value. The program's own node calls
// are refused then, as Group refuses a grid with the program's nodes.
void TDedOzovedUrad::AddNode(TRealRow ARow, int Span)
{
    if (GetGroupColumn() != -1)
        throw ERirEvozError(u"Nodes need a grid without grouping");
    if (auto* V = ViewsOf(*this))
        V->AddNode(ARow, Span);
}

void TDedOzovedUrad::RemoveNode(TRealRow ARow)
{
    if (GetGroupColumn() != -1)
        throw ERirEvozError(u"Nodes need a grid without grouping");
    if (auto* V = ViewsOf(*this))
        V->RemoveNode(ARow);
}

void TDedOzovedUrad::ExpandNode(TRealRow ARow) { FDataViews->ExpandNode(ARow); }
void TDedOzovedUrad::ContractNode(TRealRow ARow) { FDataViews->ContractNode(ARow); }
void TDedOzovedUrad::ToggleNode(TRealRow ARow) { FDataViews->ToggleNode(ARow); }
void TDedOzovedUrad::RemoveAllNodes()
{
    // As RemoveNode: the headers of a grouped grid keep their nodes.
    if (GetGroupColumn() != -1)
        throw ERirEvozError(u"Nodes need a grid without grouping");
    FDataViews->RemoveAllNodes();
}
bool TDedOzovedUrad::GetNodeState(TDisplayRow ARow) { return FDataViews->GetNodeState(ARow); }

void TDedOzovedUrad::SetNodeState(TDisplayRow ARow, bool Value)
{
    if (auto* V = ViewsOf(*this))
        V->SetNodeState(ARow, Value);
}

int TDedOzovedUrad::GetNodeLevel(TDisplayRow ARow) { return FDataViews->GetNodeLevel(ARow); }
int TDedOzovedUrad::GetNodeSpan(TDisplayRow ARow) { return FDataViews->GetNodeSpan(ARow); }

void TDedOzovedUrad::SetNodeSpan(TDisplayRow ARow, int Span)
{
    if (auto* V = ViewsOf(*this))
        V->SetNodeSpan(ARow, Span);
}

void TDedOzovedUrad::UpdateNodeSpan(TDisplayRow ARow, int Delta)
{
    auto* V = ViewsOf(*this);
    if (!V)
        return;
    // As a new span: a contracted node's rows out of view follow it, and
    // the rows it leaves or takes in change their levels.
    if (V->IsNode(ARow))
        V->SetNodeSpan(ARow, V->GetNodeSpan(ARow) + Delta);
}

int TDedOzovedUrad::GetSubNodeCount(TDisplayRow ARow) { return FDataViews->GetSubNodeCount(ARow); }

void TDedOzovedUrad::UpdateSubNodeCount(TDisplayRow ARow, int Delta)
{
    if (auto* V = ViewsOf(*this))
        V->UpdateSubNodeCount(ARow, Delta);
}

int TDedOzovedUrad::GetNodeSpanType(TDisplayRow ARow) { return FDataViews->GetNodeSpanType(ARow); }
int TDedOzovedUrad::GetParentRow(TDisplayRow ARow) { return FDataViews->GetParentRow(ARow); }

void TDedOzovedUrad::InsertChildRow(TRealRow ARow, int InsertAt) { FDataViews->InsertChildRow(ARow, InsertAt); }
void TDedOzovedUrad::RemoveChildRow(TRealRow ARow) { FDataViews->RemoveChildRow(ARow); }
void TDedOzovedUrad::InsertNormalRow(TRealRow ARow) { FDataViews->InsertNormalRow(ARow); }
void TDedOzovedUrad::RemoveNormalRow(TDisplayRow ARow) { FDataViews->RemoveNormalRow(ARow); }

bool TDedOzovedUrad::IsNodeClickHit(TDisplayRow ARow, int X) { return FDataViews->IsNodeClickHit(ARow, X); }

// ---- exports that write the hidden rows too ----

// The filter passes are undone level by level, newest first (each level's
// rows come back at their stored rows), then every node opens; afterwards
// the rows hidden otherwise (by the program) are hidden again, the passes
// are taken again in their order and the nodes close again, innermost first.
// The rows the passes took are in view meanwhile, so the state names them
// for the export to leave out.
void TGridDataViews::OpenForExport(TExportState& State, bool Save)
{
    TDedOzovedUrad::TLinesChange Change(G);
    State = TExportState();
    if (Save)
        NoteFocus(State);
    TakeOutPasses(State);
    // Stored rows, which is where they stand once every node is open.
    State.Filtered.clear();
    for (const std::vector<int>& Rows : State.Passes)
        State.Filtered.insert(State.Filtered.end(), Rows.begin(), Rows.end());
    std::sort(State.Filtered.begin(), State.Filtered.end());
    NoteHiddenRows(State);
    for (int r = 0; r < G.GetRowCount(); ++r)
        if (IsNode(r) && GetNodeState(r))
            State.Contracted.push_back(Real(r));
    State.Whole = NoteWholeAreas();
    ExpandAll();
    // Nodes and filters that suppress rows keep none in the store: what it
    // holds the program hid, and those are hidden cells too.
    if (G.GetFilterType() == ftSuppress)
        G.UnHideRowsAll();
}

void TGridDataViews::CloseAfterExport(const TExportState& State)
{
    TDedOzovedUrad::TLinesChange Change(G);
    // The hidden rows and the passes first, while every other row is in
    // view; the nodes then leave the rows already stored to them.
    PutBackHiddenRows(State, [](int Row) { return Row; });
    for (auto It = State.Contracted.rbegin(); It != State.Contracted.rend(); ++It)
        ContractNodeRows(*It);
    KeepWholeAreas(State.Whole);
    PutBackFocus(State);
}

// Outer nodes open first: an inner node's rows come into view with its
// outer one's (in a suppressing grid its own flag clears with them).
void TGridDataViews::OpenNodesForSave(TExportState& State)
{
    TDedOzovedUrad::TLinesChange Change(G);
    State = TExportState();
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if (IsNode(r) && GetNodeState(r))
            State.Contracted.push_back(Real(r));
    if (State.Contracted.empty())
        return;
    State.Whole = NoteWholeAreas();
    NoteFocus(State);
    for (int R : State.Contracted)
        ExpandNodeEx(R, false);
}

void TGridDataViews::CloseNodesAfterSave(const TExportState& State)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (State.Contracted.empty())
        return;
    for (auto It = State.Contracted.rbegin(); It != State.Contracted.rend(); ++It)
        ContractNodeRows(*It);
    KeepWholeAreas(State.Whole);
    PutBackFocus(State);
}

void TGridDataViews::NoteFocus(TExportState& State) const
{
    State.FocusCol = G.GetCol();
    State.FocusRow = G.GetRow();
    State.Selection = GridRectOf(G.ShownSelection());
}

// A save changes nothing the user sees: the focus goes back to its cell (a
// range keeping its other corner) inside the save's change, so an open edit
// finds its cell and the focus where they stood and goes on.
void TGridDataViews::PutBackFocus(const TExportState& State)
{
    if ((G.GetCol() == State.FocusCol && G.GetRow() == State.FocusRow) || State.FocusCol < 0
        || State.FocusCol >= G.GetColCount() || State.FocusRow < 0 || State.FocusRow >= G.GetRowCount())
        return;
    const TGridRect& Sel = State.Selection;
    const TValueGuard Force(G.FForceSel, true);
    G.MoveColRow(State.FocusCol, State.FocusRow, true, false);
    if (!G.GetOptions().Contains(goRowSelect)) {
        const int AnchorCol = Sel.Left == State.FocusCol ? Sel.Right : Sel.Left;
        const int AnchorRow = Sel.Top == State.FocusRow ? Sel.Bottom : Sel.Top;
        if (AnchorCol != State.FocusCol || AnchorRow != State.FocusRow)
            G.SetSelection(TGridRect { AnchorCol, AnchorRow, State.FocusCol, State.FocusRow });
    }
}

TGridDataViews::TWholeAreas TGridDataViews::NoteWholeAreas()
{
    TWholeAreas Cells;
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if (const TCellNodeData* Node = NodeOf(r); Node && Node->Contracted)
            for (int c = 0; c < G.GetAllColCount(); ++c)
                if (G.HasCellProperties(StoredColOf(c), ShownRowOf(r))
                    && !G.GetCellProperties(StoredColOf(c), ShownRowOf(r))->GetMergeCollaps())
                    Cells[Node].push_back(c);
    return Cells;
}

void TGridDataViews::KeepWholeAreas(const TWholeAreas& Cells)
{
    if (Cells.empty())
        return;
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if (const TCellNodeData* Node = NodeOf(r); Node && Node->Contracted)
            if (const auto It = Cells.find(Node); It != Cells.end())
                for (int c : It->second)
                    if (G.HasCellProperties(StoredColOf(c), ShownRowOf(r)))
                        G.GetCellProperties(StoredColOf(c), ShownRowOf(r))->SetMergeCollaps(false);
}

void TGridDataViews::TakeOutPasses(TExportState& State)
{
    TDedOzovedUrad::TLinesChange Change(G);
    if (G.GetFilterType() != ftHide)
        return;
    State.FilterLevel = G.GetFilterLevel();
    for (int Level = State.FilterLevel - 1; Level >= 0; --Level) {
        std::vector<int> Rows;
        for (int i = 0; i < G.NumHiddenRows(); ++i) {
            auto* Item = static_cast<TGridItem*>(G.GetGridItems()->GetItem(i));
            if (Item->GetFilterItem() && Item->GetLevel() == Level)
                Rows.push_back(Item->GetIdx());
        }
        std::sort(Rows.begin(), Rows.end());
        G.SetFilterLevel(Level + 1);
        G.UnHideRowList();
        G.SetFilterLevel(Level);
        State.Passes.insert(State.Passes.begin(), std::move(Rows));
    }
}

// Rows in the store that no contracted node took there: the program hid
// them (inside a contracted node too), and nothing that opens every node
// would close them again.
void TGridDataViews::NoteHiddenRows(TExportState& State)
{
    if (G.NumHiddenRows() == 0)
        return;
    for (int i = 0; i < G.NumHiddenRows(); ++i) {
        const auto* Item = static_cast<const TGridItem*>(G.GetGridItems()->GetItem(i));
        if (Item->GetIdx() >= 0 && !Item->GetNodeItem())
            State.Hidden.push_back(Item->GetIdx());
    }
    std::sort(State.Hidden.begin(), State.Hidden.end());
}

// A row already out of view (a node closed over it) is left where it is.
void TGridDataViews::PutBackHiddenRows(const TExportState& State, const std::function<int(int)>& Moved)
{
    TDedOzovedUrad::TLinesChange Change(G);
    for (int Row : State.Hidden)
        if (const int Now = Moved(Row); Now >= 0 && !G.IsHiddenRow(StoredRowOf(Now)))
            G.HideRow(StoredRowOf(Now));
    if (G.GetFilterType() != ftHide || State.Passes.empty())
        return;
    G.SetFilterLevel(State.FilterLevel - int(State.Passes.size()));
    for (const std::vector<int>& Rows : State.Passes) {
        TIntList List;
        for (int Row : Rows)
            if (const int Now = Moved(Row); Now >= 0 && !G.IsHiddenRow(StoredRowOf(Now)))
                List.Add(Displ(Now));
        G.HideRowList(&List);
    }
    G.SetFilterLevel(State.FilterLevel);
}
