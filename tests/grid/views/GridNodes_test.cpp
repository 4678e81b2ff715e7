#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "grid/core/paint/CellPainters.h"
#include "grid/core/util/IntList.h"
#include "platform/vcl/ImgList.h"
#include "richtext/PictureContainer.h"
#include "tests/grid/views/GridViewsTest.h"

using namespace gridviewstest;

namespace {

// Rows 1..6 hold "r1".."r6" in column 1; column 0 is the node column.
struct Nodes : TViewsGrid {
    void SetUp() override
    {
        std::vector<TTexts> Rows;
        for (int r = 1; r <= 6; ++r)
            Rows.push_back({ String(), u"r" + IntToStr(r) });
        Fill(Rows);
    }
    // The rows afresh with these nodes, (row, span) each, outer first.
    void Remake(const std::vector<std::pair<int, int>>& Nodes)
    {
        G.RemoveAllNodes();
        SetUp();
        for (const auto& [Row, Span] : Nodes)
            G.AddNode(Row, Span);
    }
    // Column 1 of the rows in view.
    TTexts Shown()
    {
        TTexts r;
        for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
            if (G.GetRowHeights(i) > 0)
                r.push_back(G.GetGridCell(1, i));
        return r;
    }
};

TEST_F(Nodes, NestedNodesHaveLevelsParentsAndSpanTypes)
{
    G.AddNode(1, 3);
    G.AddNode(2, 2);
    EXPECT_EQ(G.GetNodeCount(), 2);
    EXPECT_EQ(G.GetNodeLevel(1), 1);
    EXPECT_EQ(G.GetNodeLevel(2), 2);
    EXPECT_EQ(G.GetCellProperties(0, 3)->GetNodeLevel(), 2);
    EXPECT_EQ(G.GetParentRow(2), 1);
    EXPECT_EQ(G.GetParentRow(3), 2);
    EXPECT_EQ(G.GetParentRow(5), -1);
    EXPECT_EQ(G.GetNodeSpanType(1), 0);
    EXPECT_EQ(G.GetNodeSpanType(3), 1);
    EXPECT_EQ(G.RowIndent(3), 24);
    // The node is the ctNode object of the node-column cell.
    EXPECT_EQ(G.GetCellType(0, 2), ctNode);
    EXPECT_EQ(G.GetCellType(0, 3), ctEmpty);
    const TCellGraphic* Node = G.GetCellGraphic(0, 1);
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->GetCellNode(), (TCellNodeData { 1, false, 3, 0 }));
    EXPECT_EQ(Node->GetCellVar(), Variant(std::int32_t(-1)));
    EXPECT_EQ(Node->GetCellHAlign(), haBeforeText);
    EXPECT_EQ(Node->GetCellVAlign(), vaCenter);
    EXPECT_EQ(G.GetGridCell(0, 1), String());
    // Plain rows and rows outside the grid.
    EXPECT_FALSE(G.IsNode(-1));
    EXPECT_FALSE(G.IsNode(5));
    EXPECT_EQ(G.GetNodeLevel(5), -1);
    EXPECT_EQ(G.GetNodeSpan(5), -1);
    EXPECT_FALSE(G.GetNodeState(5));
    EXPECT_EQ(G.GetSubNodeCount(5), 0);
    EXPECT_EQ(G.GetParentRow(-1), -1);
    G.RemoveAllNodes();
    EXPECT_EQ(G.GetNodeCount(), 0);
    EXPECT_EQ(G.GetCellProperties(0, 3)->GetNodeLevel(), 0);
}

TEST_F(Nodes, ContractingHidesTheSpanAndExpandingShowsItWithTheInnerNodeOpen)
{
    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(int(Type));
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(1, 3);
        G.AddNode(2, 2);
        G.ContractNode(2);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r4", u"r5", u"r6" }));
        G.ContractNode(1);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
        EXPECT_TRUE(G.GetNodeState(1));
        G.ExpandNode(1);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
        EXPECT_FALSE(G.GetNodeState(1));
        EXPECT_FALSE(G.GetNodeState(2));
        G.RemoveAllNodes();
        G.SetFilterType(ftHide);
    }
}

// Row-select flags kept by shown row (not persistent) make room for a
// node's rows when it opens, as they closed up when it shut.
TEST_F(Nodes, SelectedRowsBelowANodeStaySelectedThroughContractAndExpand)
{
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    G.GetMouseActions()->SetRowSelectPersistent(false);
    G.AddNode(1, 3);
    G.ContractNode(1);
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
    G.SetRowSelect(3, true); // r5
    G.ExpandNode(1);
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    std::vector<int> Selected;
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if (G.GetRowSelect(r))
            Selected.push_back(r);
    EXPECT_EQ(Selected, std::vector<int> { 5 });
}

TEST_F(Nodes, ExpandOneClosesTheOthers)
{
    G.AddNode(1, 2);
    G.AddNode(3, 2);
    G.ContractNode(1);
    G.GetCellNode()->SetExpandOne(true);
    G.ExpandNode(1);
    EXPECT_FALSE(G.GetNodeState(1));
    EXPECT_TRUE(G.GetNodeState(3));
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r5", u"r6" }));
    G.ToggleNode(1);
    EXPECT_TRUE(G.GetNodeState(1));
}

TEST_F(Nodes, ContractAllThenExpandAllKeepsTheOrder)
{
    G.AddNode(1, 3);
    G.AddNode(2, 2);
    G.AddNode(4, 3);
    G.ContractAll();
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4" }));
    EXPECT_TRUE(G.GetNodeState(1));
    G.ExpandAll();
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    EXPECT_EQ(G.NumHiddenRows(), 0);
}

TEST_F(Nodes, ASpanPastTheLastRowCoversTheRowsThereAre)
{
    G.AddNode(5, 10);
    EXPECT_EQ(G.GetNodeSpan(5), 2);
    G.ContractNode(5);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5" }));
    EXPECT_EQ(G.NumHiddenRows(), 1);
    G.ExpandNode(5);
    EXPECT_EQ(G.GetRowCount(), 7);
    EXPECT_FALSE(G.HasCellProperties(0, 7));
}

TEST_F(Nodes, ChildRowsGoInAndOutOfTheSpans)
{
    G.AddNode(1, 3);
    G.AddNode(2, 2);
    G.SetCellEx(1, 2, u"head");
    // At 0 on a node row: the node's texts move into the new first child.
    G.InsertChildRow(2, 0);
    EXPECT_EQ(G.GetGridCell(1, 2), u"");
    EXPECT_EQ(G.GetGridCell(1, 3), u"head");
    EXPECT_EQ(G.GetNodeSpan(2), 3);
    EXPECT_EQ(G.GetNodeSpan(1), 4);
    EXPECT_EQ(G.GetSubNodeCount(2), 1);
    EXPECT_EQ(G.GetSubNodeCount(1), 1);
    EXPECT_EQ(G.GetCellProperties(0, 3)->GetNodeLevel(), 2);
    EXPECT_EQ(G.GetRowCount(), 8);

    G.RemoveChildRow(4);
    EXPECT_EQ(G.GetNodeSpan(2), 2);
    EXPECT_EQ(G.GetNodeSpan(1), 3);
    EXPECT_EQ(G.GetRowCount(), 7);

    G.InsertNormalRow(6);
    EXPECT_EQ(G.GetRowCount(), 8);
    EXPECT_EQ(G.GetGridCell(1, 6), u"");
    G.RemoveNormalRow(6);
    EXPECT_EQ(G.GetGridCell(1, 6), u"r6");
}

// InsertNormalRow's row stands outside any node ending at its place (before
// the next node's row, or at the end of the grid), where a row InsertRows
// adds joins the open node above; inside a span it joins that span, as
// any inserted row, or the span's last row would fall out of it.
TEST_F(Nodes, InsertNormalRowJoinsNoSpanEndingAtItsPlace)
{
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Nodes; // (row, span), outer first
        std::function<void(TDedOzovedUrad&)> Insert;
        int At;     // the new row's place
        int Parent; // its parent row, -1 for none
        std::vector<std::pair<int, int>> Spans; // (row, span) afterwards
    } Cases[] = {
        { "before the next node's row", { { 1, 3 }, { 4, 2 } }, [](TDedOzovedUrad& H) { H.InsertNormalRow(4); }, 4,
            -1, { { 1, 3 }, { 5, 2 } } },
        { "at the end of the grid", { { 1, 3 }, { 4, 3 } }, [](TDedOzovedUrad& H) { H.InsertNormalRow(7); }, 7, -1,
            { { 1, 3 }, { 4, 3 } } },
        { "inside a span", { { 1, 3 }, { 4, 2 } }, [](TDedOzovedUrad& H) { H.InsertNormalRow(2); }, 2, 1,
            { { 1, 4 }, { 5, 2 } } },
        { "inside the outer node, after an inner one", { { 1, 5 }, { 2, 2 }, { 4, 2 } },
            [](TDedOzovedUrad& H) { H.InsertNormalRow(4); }, 4, 1, { { 1, 6 }, { 2, 2 }, { 5, 2 } } },
        { "InsertRows before the next node's row", { { 1, 3 }, { 4, 2 } }, [](TDedOzovedUrad& H) { H.InsertRows(4, 1); },
            4, 1, { { 1, 4 }, { 5, 2 } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Remake(C.Nodes);
        C.Insert(G);
        ASSERT_EQ(G.GetRowCount(), 8);
        EXPECT_EQ(G.GetGridCell(1, C.At), u"");
        EXPECT_EQ(G.GetParentRow(C.At), C.Parent);
        const int Level = G.HasCellProperties(0, C.At) ? G.GetCellProperties(0, C.At)->GetNodeLevel() : 0;
        EXPECT_EQ(Level, C.Parent < 0 ? 0 : G.GetNodeLevel(C.Parent));
        for (const auto& [Row, Span] : C.Spans)
            EXPECT_EQ(G.GetNodeSpan(Row), Span) << "row " << Row;
        // Every node contracted: a row outside them stays in view.
        G.ContractAll();
        const TTexts InView = Shown();
        EXPECT_EQ(std::count(InView.begin(), InView.end(), String()), C.Parent < 0 ? 1 : 0);
    }
}

// A child row at the head of a node row whose cells lie in a merged area:
// the texts and objects move down, the area's marks stay on the lines where
// the area stands. A mark carried down would leave the new row's cells
// covered by a base that is not there (reading and writing the emptied
// node row) or carry the area off a row the node keeps.
TEST(GridNodesMerged, AHeadingChildRowLeavesTheAreasWhereTheyStand)
{
    struct TCase {
        const char* Name;
        int Col, Row, SpanX, SpanY; // the area merged before the insert
        std::vector<const char*> Marks; // rows 1 to 4 after, columns 1 to 3
        TTexts NewRow;                  // what the new row 3 reads, columns 1 to 3
    };
    // "-" not merged, "B x,y" a base and its spans, "c" covered.
    const TCase Cases[] = {
        { "across the node row", 1, 2, 3, 1, { "- - -", "B2,0 c c", "- - -", "- - -" }, { u"a2", u"b2", u"c2" } },
        { "from the row above onto the node row", 1, 1, 1, 2, { "B0,1 - -", "c - -", "- - -", "- - -" },
            { u"a2", u"b2", u"c2" } },
        // The new row comes between the area's lines: it comes apart.
        { "through the node row", 1, 1, 1, 3, { "- - -", "- - -", "- - -", "- - -" }, { u"a2", u"b2", u"c2" } },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TDedOzovedUrad G { nullptr };
        G.SetColCount(4);
        G.SetRowCount(5);
        G.SetFixedRows(1);
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 3; ++c)
                G.SetCellEx(c, r, String(1, char16_t(u'a' + c - 1)) + IntToStr(r));
        G.AddNode(2, 2);
        G.MergeCells(Case.Col, Case.Row, Case.SpanX, Case.SpanY);
        G.InsertChildRow(2, 0);
        ASSERT_EQ(G.GetRowCount(), 6);
        for (int r = 1; r <= 4; ++r) {
            std::string Marks;
            for (int c = 1; c <= 3; ++c) {
                const TPoint Span = G.CellSpan(c, r);
                Marks += c > 1 ? " " : "";
                Marks += !G.IsMergedCell(c, r) ? "-"
                    : G.IsBaseCell(c, r)       ? "B" + std::to_string(Span.X) + "," + std::to_string(Span.Y)
                                               : "c";
            }
            EXPECT_EQ(Marks, Case.Marks[std::size_t(r - 1)]) << "row " << r;
        }
        EXPECT_EQ((TTexts { G.GetCells(1, 3), G.GetCells(2, 3), G.GetCells(3, 3) }), Case.NewRow);
        // The node row is an empty heading (what its cells read through an
        // area above stays that area's).
        EXPECT_EQ(G.GetGridCell(2, 2), u"");
        EXPECT_EQ(G.GetCells(1, 2), Case.Row == 1 && Case.SpanY == 2 ? u"a1" : u"");
        // A write into the new row lands there, not on the node row.
        G.SetCells(2, 3, u"x");
        EXPECT_EQ(G.GetGridCell(2, 3), u"x");
        EXPECT_EQ(G.GetGridCell(2, 2), u"");
    }
}

// A row of no node given a child row at an offset that lands inside a
// node below it: there is no parent to grow, so the row goes in as any
// inserted row, and the span holding its place takes it in; the span's
// last row stays in its node.
TEST_F(Nodes, AChildRowOfNoNodeLandingInASpanJoinsIt)
{
    G.AddNode(2, 2);
    G.InsertChildRow(1, 2);
    ASSERT_EQ(G.GetRowCount(), 8);
    EXPECT_EQ(G.GetGridCell(1, 3), u"");
    EXPECT_EQ(G.GetGridCell(1, 4), u"r3");
    EXPECT_EQ(G.GetNodeSpan(2), 3);
    EXPECT_EQ(G.GetParentRow(4), 2);
    EXPECT_EQ(G.GetCellProperties(0, 3)->GetNodeLevel(), 1);
    EXPECT_EQ(G.GetSubNodeCount(2), 0);
    G.ContractNode(2);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r4", u"r5", u"r6" }));
}

// A child row put into a contracted node opens that node alone: the
// contracted node right below it stays closed, with its rows out of view,
// whether the grid hides or suppresses them.
TEST_F(Nodes, AChildRowOpensItsOwnNodeAlone)
{
    for (const TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(int(Type));
        TDedOzovedUrad G { nullptr };
        G.SetFilterType(Type);
        G.SetColCount(2);
        G.SetRowCount(7);
        G.SetFixedRows(1);
        for (int r = 1; r <= 6; ++r)
            G.SetCellEx(1, r, u"r" + IntToStr(r));
        G.AddNode(1, 3);
        G.AddNode(4, 3);
        G.ContractNode(4);
        G.ContractNode(1);
        G.InsertChildRow(1, 1);
        EXPECT_FALSE(G.GetNodeState(1));
        const int Next = G.RealToDisplayRow(StoredRowOf(5)).Value;
        ASSERT_TRUE(G.IsNode(Next));
        EXPECT_TRUE(G.GetNodeState(Next));
        EXPECT_EQ(G.GetNodeSpan(1), 4);
        EXPECT_EQ(G.GetNodeSpan(Next), 3);
        TTexts InView;
        for (int i = G.GetFixedRows(); i < G.GetRowCount(); ++i)
            if (G.GetRowHeights(i) > 0)
                InView.push_back(G.GetGridCell(1, i));
        EXPECT_EQ(InView, (TTexts { u"r1", u"", u"r2", u"r3", u"r4" }));
    }
}

// A child row grows its node and every node around it, however many levels
// deep and whether or not a node row stands right above its child node: a
// node left short would end inside the node it holds, and contracting it
// would hide part of that node and show the rest. A row that lands inside a
// node nested in its own (a sub-group) joins that node too, at its level:
// its levels carry the outline, so the whole-grid cell stream, which
// rebuilds the spans from them, brings back the same spans.
TEST_F(Nodes, AChildRowGrowsEveryNodeAroundIt)
{
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Nodes; // row and span, added in order
        int Row, InsertAt;                      // the child row asked for
        std::vector<std::pair<int, int>> Spans; // node row and span afterwards
        int NewRow, NewLevel;                   // where the new row went, its level
    } Cases[] = {
        { "into the innermost of three, at its end", { { 1, 6 }, { 2, 4 }, { 3, 2 } }, 3, 2,
            { { 1, 7 }, { 2, 5 }, { 3, 3 } }, 5, 3 },
        { "into the innermost of three, inside it", { { 1, 6 }, { 2, 4 }, { 3, 2 } }, 3, 1,
            { { 1, 7 }, { 2, 5 }, { 3, 3 } }, 4, 3 },
        { "at the head of the innermost of three", { { 1, 6 }, { 2, 4 }, { 3, 2 } }, 3, 0,
            { { 1, 7 }, { 2, 5 }, { 3, 3 } }, 4, 3 },
        { "below a plain row of the innermost", { { 1, 6 }, { 2, 4 }, { 3, 2 } }, 4, 1,
            { { 1, 7 }, { 2, 5 }, { 3, 3 } }, 5, 3 },
        { "into the middle one", { { 1, 6 }, { 2, 4 }, { 3, 2 } }, 2, 4,
            { { 1, 7 }, { 2, 5 }, { 3, 2 } }, 6, 2 },
        // The row above the node is a plain row of a sibling node.
        { "into the second of two siblings", { { 1, 6 }, { 2, 2 }, { 4, 2 } }, 4, 1,
            { { 1, 7 }, { 2, 2 }, { 4, 3 } }, 5, 2 },
        // The node asked for is the outer one; the new row's place is
        // inside a node nested in it.
        { "from the outer node into a nested one", { { 1, 6 }, { 2, 3 } }, 1, 2, { { 1, 7 }, { 2, 4 } }, 3, 2 },
        { "from the outer node two levels in", { { 1, 6 }, { 2, 4 }, { 3, 2 } }, 1, 3,
            { { 1, 7 }, { 2, 5 }, { 3, 3 } }, 4, 3 },
        { "from the outer node after a nested one", { { 1, 6 }, { 2, 2 } }, 1, 3, { { 1, 7 }, { 2, 2 } }, 4, 1 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Remake(C.Nodes);
        G.InsertChildRow(C.Row, C.InsertAt);
        ASSERT_EQ(G.GetRowCount(), 8);
        for (const auto& [Row, Span] : C.Spans) {
            SCOPED_TRACE(Row);
            EXPECT_EQ(G.GetNodeSpan(Row), Span);
        }
        EXPECT_EQ(G.GetCellProperties(0, C.NewRow)->GetNodeLevel(), C.NewLevel);
        // Nodes nest: a span holds whole every node inside it.
        for (int n = 1; n < G.GetRowCount(); ++n)
            for (int m = n + 1; G.IsNode(n) && m < n + G.GetNodeSpan(n); ++m) {
                if (G.IsNode(m)) {
                    EXPECT_LE(m + G.GetNodeSpan(m), n + G.GetNodeSpan(n)) << "node " << m << " in node " << n;
                }
            }
        TMemoryStream M;
        G.SaveToBinStream(M);
        M.SetPosition(0);
        TDedOzovedUrad H { nullptr };
        H.LoadFromBinStream(M);
        for (const auto& [Row, Span] : C.Spans) {
            SCOPED_TRACE(Row);
            EXPECT_EQ(H.GetNodeSpan(Row), Span);
        }
        // Contracting the outer node takes the rest of its span out of view.
        G.ContractNode(1);
        EXPECT_EQ(Shown(), TTexts { u"r1" });
        G.ExpandNode(1);
    }
}

// The grid's insert and delete hooks under a closed node: the insert
// hook takes the stored row it inserts at, the delete hook the row in view
// it removes; a row inside a node stays inside it.
TEST_F(Nodes, TheRowHooksWorkOnTheirRowUnderAClosedNode)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Act;
        TTexts Want;
    };
    const TCase Cases[] = {
        { "insert at stored row 4", [](TDedOzovedUrad& g) { g.DoAutoInsertRow(4); },
            { u"r1", u"r3", u"", u"r4", u"r5", u"r6" } },
        { "delete shown row 3", [](TDedOzovedUrad& g) { g.DoAutoDeleteRow(3); }, { u"r1", u"r3", u"r5", u"r6" } },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.RemoveAllNodes();
        SetUp();
        G.AddNode(1, 2);
        G.AddNode(3, 4);
        G.ContractNode(1);
        ASSERT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4", u"r5", u"r6" }));
        Case.Act(G);
        EXPECT_EQ(Shown(), Case.Want);
        EXPECT_TRUE(G.IsNode(2));
        EXPECT_EQ(G.GetNodeSpan(2), int(Case.Want.size()) - 1);
    }
}

// The glyph is measured from the end of its cell the cell's layout starts
// at: the left, or right to left the right (the cell stands left of the
// vertical scroll bar once the rows no longer fit).
TEST_F(Nodes, APreciseClickHitsOnlyTheGlyph)
{
    G.SetWidth(200);
    G.SetHeight(400);
    G.SetColWidths(0, 60);
    G.AddNode(1, 2);
    G.GetCellNode()->SetNodeType(cnXP);
    G.GetMouseActions()->SetPreciseNodeClick(true);
    for (const bool RightToLeft : { false, true })
        for (const bool Scrolled : { false, true }) {
            SCOPED_TRACE(testing::Message() << (RightToLeft ? "right to left" : "left to right")
                                            << (Scrolled ? ", scrolled" : ""));
            G.SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
            G.SetRowCount(Scrolled ? 200 : 7);
            ASSERT_EQ(G.GetVisibleRowCount() + G.GetFixedRows() < G.GetRowCount(), Scrolled);
            const TRect Cell = G.CellRect(0, 1);
            // Level 1, indent 12, glyph 4: 4 < d < 16.
            for (int d = 3; d <= 17; ++d)
                EXPECT_EQ(G.IsNodeClickHit(1, RightToLeft ? Cell.Right - 1 - d : Cell.Left + d), d >= 5 && d <= 15)
                    << d;
            EXPECT_FALSE(G.IsNodeClickHit(1, RightToLeft ? Cell.Left + 10 : Cell.Right - 10));
        }
    G.GetMouseActions()->SetPreciseNodeClick(false);
    EXPECT_TRUE(G.IsNodeClickHit(1, G.CellRect(0, 1).Left + 40));
}

TEST_F(Nodes, GroupSortOrdersTheChildrenOfTheDeepestNodesAndUnSortLeavesThem)
{
    // Node 1 spans rows 1..6 (level 1); node 2 spans 2..4 (level 2).
    const TTexts Texts = { u"top", u"mid", u"c", u"a", u"z", u"b" };
    for (int r = 1; r <= 6; ++r)
        G.SetCellEx(1, r, Texts[std::size_t(r - 1)]);
    G.AddNode(1, 6);
    G.AddNode(2, 3);
    G.GetSortSettings()->SetColumn(1);
    G.QSortGroup();
    EXPECT_EQ(Col(1), (TTexts { u"top", u"mid", u"a", u"c", u"z", u"b" }));
    EXPECT_TRUE(G.IsNode(1));
    EXPECT_TRUE(G.IsNode(2));
    G.QUnSort();
    EXPECT_EQ(Col(1), (TTexts { u"top", u"mid", u"a", u"c", u"z", u"b" }));
}

// With nodes a row moves (or swaps) only among the rows of its own node,
// or among the rows of none; a node row does not move: a node's span counts
// stored rows and would hold other rows. The grid refuses any other move.
TEST_F(Nodes, RowsMoveAndSwapOnlyWithinTheirNode)
{
    const TTexts Same = { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" };
    struct {
        const char* Name;
        bool Swap;
        int From, To;
        TTexts Want;
    } const Cases[] = {
        { "a child within its node", false, 3, 4, { u"r1", u"r2", u"r4", u"r3", u"r5", u"r6" } },
        { "a row of none past the node", false, 1, 5, { u"r2", u"r3", u"r4", u"r5", u"r1", u"r6" } },
        { "a child out of its node", false, 3, 5, Same },
        { "a row into the node", false, 5, 3, Same },
        { "the node row", false, 2, 5, Same },
        { "two children swapped", true, 3, 4, { u"r1", u"r2", u"r4", u"r3", u"r5", u"r6" } },
        { "a child swapped with a row of none", true, 1, 3, Same },
        { "the node row swapped", true, 2, 6, Same },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        G.RemoveAllNodes();
        G.AddNode(2, 3); // r2 over r3 and r4
        if (Case.Swap)
            G.SwapRows(Case.From, Case.To);
        else
            G.MoveRow(Case.From, Case.To);
        EXPECT_EQ(Col(1), Case.Want);
        const int NodeAt = Case.Want[0] == u"r2" ? 1 : 2;
        ASSERT_TRUE(G.IsNode(NodeAt));
        EXPECT_EQ(G.GetNodeSpan(NodeAt), 3);
    }
    // Rows out of view keep their stored places while the rows in view
    // between move: no move goes over one.
    SetUp();
    G.RemoveAllNodes();
    G.AddNode(2, 3);
    G.HideRow(5); // r5
    G.MoveRow(1, 5); // r1 past the node and the hidden row, onto r6
    G.UnHideRowsAll();
    EXPECT_EQ(Col(1), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    EXPECT_EQ(G.GetNodeSpan(2), 3);
}

// Two rows of one node exchanged move no other row: a row out of view
// between them keeps its place and the node its span, so the exchange is
// made (and a pair sorted says so only when it was).
TEST_F(Nodes, RowsOfOneNodeExchangeOverARowOutOfView)
{
    const struct {
        const char* Name;
        std::function<bool(TDedOzovedUrad&)> Act; // true when it says the rows were exchanged
    } Cases[] = {
        { "SwapRows", [](TDedOzovedUrad& H) { H.SwapRows(2, 3); return true; } },
        { "SortSwapRows", [](TDedOzovedUrad& H) { H.SortSwapRows(2, 3); return true; } },
        { "SortLine", [](TDedOzovedUrad& H) { return H.SortLine(1, 2, 3); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        G.RemoveAllNodes();
        G.GetSortSettings()->SetDirection(sdDescending);
        G.AddNode(1, 5); // r1 over r2..r5
        G.HideRow(3);    // r3
        EXPECT_TRUE(C.Act(G));
        G.UnHideRowsAll();
        EXPECT_EQ(Col(1), (TTexts { u"r1", u"r4", u"r3", u"r2", u"r5", u"r6" }));
        EXPECT_EQ(G.GetNodeSpan(1), 5);
    }
    // A pair of rows of two nodes stays, and the sort of it says so.
    SetUp();
    G.RemoveAllNodes();
    G.AddNode(1, 2); // r1 over r2
    EXPECT_FALSE(G.SortLine(1, 2, 3));
    EXPECT_EQ(Col(1), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
}

// A sort of a grid with nodes orders the rows of each node, as a click on a
// header does; rows outside the nodes and the node rows stay where they are.
TEST_F(Nodes, ASortOfAGridWithNodesSortsTheRowsOfEachNode)
{
    const TTexts Texts = { u"z", u"n", u"c", u"b", u"y", u"a" };
    for (int r = 1; r <= 6; ++r)
        G.SetCellEx(1, r, Texts[std::size_t(r - 1)]);
    G.AddNode(2, 4); // "n" over "c", "b" and "y"
    G.Sort(1, sdAscending);
    EXPECT_EQ(Col(1), (TTexts { u"z", u"n", u"b", u"c", u"y", u"a" }));
    EXPECT_TRUE(G.IsNode(2));
    G.GetSortIndexes().Clear();
    G.GetSortIndexes().AddIndex(1, false);
    G.QSortIndexed();
    EXPECT_EQ(Col(1), (TTexts { u"z", u"n", u"y", u"c", u"b", u"a" }));
}

// Grouping a grid that holds nodes of the program's would put them inside
// the groups' spans: it is refused and the grid stays as it was.
TEST_F(Nodes, GroupRefusesAGridWithNodesOfTheProgram)
{
    G.AddNode(2, 3);
    EXPECT_THROW(G.Group(1), ERirEvozError);
    EXPECT_EQ(G.GetGroupColumn(), -1);
    EXPECT_EQ(Col(1), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    EXPECT_EQ(G.GetNodeCount(), 1);
    EXPECT_EQ(G.GetNodeSpan(2), 3);
}

// Contracting and expanding a node reach the rows of its span only: rows
// the program hid right after the span stay out when the node opens, and
// under a suppressing filter a row the program hid in the span leaves the
// next row alone when the node closes.
TEST_F(Nodes, ContractingAndExpandingReachOnlyTheSpan)
{
    G.AddNode(2, 2); // r2 over r3
    G.HideRows(4, 5);
    G.ContractNode(2);
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r6" }));
    G.ExpandNode(2);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r6" }));

    G.UnHideRowsAll();
    G.RemoveAllNodes();
    SetUp();
    G.SetFilterType(ftSuppress);
    G.AddNode(2, 3); // r2 over r3 and r4
    G.HideRow(3);
    G.ContractNode(2);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r5", u"r6" }));
    G.ExpandNode(2);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r4", u"r5", u"r6" }));
    // A filter going leaves the rows of a contracted node out, and only those.
    G.GetFilter()->Clear();
    G.GetFilter()->Add(1, u"!r5", foNONE);
    G.SetFilterActive(true);
    G.ContractNode(2);
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r6" }));
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r5", u"r6" }));
    G.GetFilter()->Clear();
}

// A row the program hid inside a node's span stays hidden when the node
// opens again, whichever way it opens; UnHideRowsAll then gives it back.
TEST_F(Nodes, ARowTheProgramHidStaysHiddenWhenItsNodeOpens)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Open;
    } Ways[] = {
        { "ExpandNode", [](TDedOzovedUrad& g) { g.ExpandNode(2); } },
        { "ToggleNode", [](TDedOzovedUrad& g) { g.ToggleNode(2); } },
        { "RemoveNode", [](TDedOzovedUrad& g) { g.RemoveNode(2); } },
    };
    for (const auto& Way : Ways) {
        SCOPED_TRACE(Way.Name);
        SetUp();
        G.AddNode(2, 4); // r2 over r3, r4, r5
        G.HideRow(4);
        G.ContractNode(2);
        ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r6" }));
        Way.Open(G);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r5", u"r6" }));
        G.UnHideRowsAll();
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
        G.RemoveAllNodes();
    }
}

// A node inside a contracted one, opened by a program, shows nothing while
// the node around it stays contracted; the outer node's expansion then
// shows every row.
TEST_F(Nodes, OpeningANodeInsideAContractedOneShowsNoRow)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Open;
    } Cases[] = {
        { "ExpandNode", [](TDedOzovedUrad& G) { G.ExpandNode(2); } },
        { "ToggleNode", [](TDedOzovedUrad& G) { G.ToggleNode(2); } },
    };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Type == ftHide ? ", hiding" : ", suppressing"));
            SetUp();
            G.SetFilterType(Type);
            G.AddNode(1, 4);
            G.AddNode(2, 2);
            G.ContractNode(2);
            G.ContractNode(1);
            ASSERT_EQ(Shown(), (TTexts { u"r1", u"r5", u"r6" }));
            C.Open(G);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r5", u"r6" }));
            G.ExpandNode(1);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            G.RemoveAllNodes();
        }
}

// A node row out of view, inside a contracted node or hidden by the
// program, is no node a program reaches: opening, closing or toggling it
// leaves the node in view after it as it was.
TEST_F(Nodes, ANodeRowOutOfViewLeavesTheNextNodeAlone)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Turn;
        bool NextContracted; // the node in view after it, before the turn
    } Cases[] = {
        { "ToggleNode", [](TDedOzovedUrad& G) { G.ToggleNode(2); }, false },
        { "ContractNode", [](TDedOzovedUrad& G) { G.ContractNode(2); }, false },
        { "ExpandNode", [](TDedOzovedUrad& G) { G.ExpandNode(2); }, true },
    };
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> OutOfView;
    } States[] = {
        { "in a contracted node", [](TDedOzovedUrad& G) { G.ContractNode(1); } },
        { "hidden by the program", [](TDedOzovedUrad& G) { G.HideRows(2, 3); } },
    };
    for (const auto& St : States)
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + ", " + St.Name);
            SetUp();
            G.AddNode(1, 3); // r1 over r2, r3
            G.AddNode(2, 2); // r2 over r3
            G.AddNode(4, 2); // r4 over r5
            if (C.NextContracted)
                G.ContractNode(4);
            St.OutOfView(G);
            const TTexts Before = Shown();
            ASSERT_EQ(std::count(Before.begin(), Before.end(), u"r2"), 0);
            const int Next = int(std::find(Before.begin(), Before.end(), u"r4") - Before.begin()) + G.GetFixedRows();
            ASSERT_EQ(G.GetGridCell(1, Next), u"r4");
            C.Turn(G);
            EXPECT_EQ(Shown(), Before);
            EXPECT_EQ(G.GetNodeState(Next), C.NextContracted);
            G.UnHideRowsAll();
            G.RemoveAllNodes();
        }
}

// A node whose span takes in a row out of view gives that row its level in
// properties of its own, with the grid's look: not the look of the row in
// view that stands at its index, whose colour the row never had.
TEST_F(Nodes, ALevelGivenToARowOutOfViewTakesNoLookOfTheRowInView)
{
    G.HideRow(3); // r3
    ASSERT_EQ(G.GetGridCell(1, 3), u"r4");
    G.SetColors(0, 3, clLime);
    G.AddNode(1, 3); // r1 over r2, r3
    G.UnHideRowsAll();
    ASSERT_EQ(G.GetGridCell(1, 3), u"r3");
    EXPECT_EQ(G.GetCellProperties(0, 3)->GetNodeLevel(), 1);
    EXPECT_EQ(G.GetColors(0, 3), clNone);
    EXPECT_EQ(G.GetColors(0, 4), clLime);
}

// A level is the row's place among the nodes, not a look of its cell: new
// properties, or none, given to a node-column cell inside a span keep it,
// and the whole-grid stream, which rebuilds the spans from the levels,
// brings the node back as long as it was.
TEST_F(Nodes, NewPropertiesInsideASpanKeepTheRowsLevel)
{
    G.AddNode(1, 4); // r1 over r2, r3, r4
    auto* Fresh = new TCellProperties(&G, 0, 3);
    Fresh->SetFontColor(clRed);
    G.SetCellProperties(0, 3, Fresh);
    G.SetCellProperties(0, 4, nullptr);
    EXPECT_EQ(G.GetCellProperties(0, 3)->GetNodeLevel(), 1);
    EXPECT_EQ(G.GetFontColors(0, 3), clRed);
    ASSERT_NE(G.GetCellProperties(0, 4), nullptr);
    EXPECT_EQ(G.GetCellProperties(0, 4)->GetNodeLevel(), 1);
    EXPECT_EQ(G.GetNodeSpan(1), 4);

    TMemoryStream M;
    G.SaveToBinStream(M);
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    H.LoadFromBinStream(M);
    ASSERT_TRUE(H.IsNode(1));
    EXPECT_EQ(H.GetNodeSpan(1), 4);
}

// Nodes nest: a node added inside another ends where the span around it
// ends, and a node that takes in a node row holds that node's rows whole,
// so contracting the outer one takes no inner node apart.
TEST_F(Nodes, ANodeAddedAmongOthersNestsInThem)
{
    const struct {
        const char* Name;
        int First, FirstSpan;   // the node there before
        int Added, AddedSpan;   // the node a program adds, as asked
        int Outer;              // the node around the other after it
        int WantSpan;           // the added node's span
        TTexts ContractedOuter; // what shows with the outer node contracted
    } Cases[] = {
        { "inside, reaching past the end", 1, 3, 2, 3, 1, 2, { u"r1", u"r4", u"r5", u"r6" } },
        { "inside, to the end", 1, 4, 2, 3, 1, 3, { u"r1", u"r5", u"r6" } },
        { "around a node's first rows", 3, 2, 2, 2, 2, 3, { u"r1", u"r2", u"r5", u"r6" } },
        { "around a node's first row", 5, 2, 4, 2, 4, 3, { u"r1", u"r2", u"r3", u"r4" } },
        { "around a whole node", 3, 2, 2, 4, 2, 4, { u"r1", u"r2", u"r6" } },
    };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Type == ftHide ? ", hiding" : ", suppressing"));
            SetUp();
            G.SetFilterType(Type);
            G.AddNode(C.First, C.FirstSpan);
            G.AddNode(C.Added, C.AddedSpan);
            EXPECT_EQ(G.GetNodeSpan(C.Added), C.WantSpan);
            const int Inner = C.Outer == C.First ? C.Added : C.First;
            EXPECT_EQ(G.GetNodeLevel(C.Outer), 1);
            EXPECT_EQ(G.GetNodeLevel(Inner), 2);
            EXPECT_EQ(G.GetParentRow(Inner), C.Outer);
            // Each row's level counts the spans holding it.
            const int OuterEnd = C.Outer + G.GetNodeSpan(C.Outer), InnerEnd = Inner + G.GetNodeSpan(Inner);
            for (int r = 1; r <= 6; ++r)
                EXPECT_EQ(G.GetCellProperties(0, r)->GetNodeLevel(),
                    int(r >= C.Outer && r < OuterEnd) + int(r >= Inner && r < InnerEnd))
                    << "row " << r;
            G.ContractNode(Inner);
            G.ContractNode(C.Outer);
            EXPECT_EQ(Shown(), C.ContractedOuter);
            G.ExpandNode(C.Outer);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            G.RemoveAllNodes();
            G.SetFilterType(ftHide);
        }
}

// A program making a node of a row that is a node already makes it again
// over the span it now asks for: the old node goes (it opens first, as
// RemoveNode has it), so the grid still counts one node there and each
// row's level counts the spans that hold it once. The new span nests among
// the other nodes as any new node's does.
TEST_F(Nodes, ANodeAddedOnANodeRowTakesThePlaceOfTheOldOne)
{
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Before; // nodes added first (row, span)
        bool Contract;                           // the row's node contracted before the call
        int Row, Span;                           // the call on a node row
        int WantSpan;
        std::vector<int> Levels; // of r1..r6 afterwards
    } Cases[] = {
        { "shorter", { { 1, 3 } }, false, 1, 2, 2, { 1, 1, 0, 0, 0, 0 } },
        { "longer, contracted", { { 1, 2 } }, true, 1, 4, 4, { 1, 1, 1, 1, 0, 0 } },
        { "the same span", { { 2, 2 } }, false, 2, 2, 2, { 0, 1, 1, 0, 0, 0 } },
        { "an inner node past the outer's end", { { 1, 3 }, { 2, 2 } }, false, 2, 4, 2, { 1, 2, 2, 0, 0, 0 } },
        { "an outer node shorter than its inner one", { { 1, 4 }, { 2, 3 } }, true, 1, 2, 4, { 1, 2, 2, 2, 0, 0 } },
    };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Type == ftHide ? ", hiding" : ", suppressing"));
            SetUp();
            G.SetFilterType(Type);
            for (const auto& [Row, Span] : C.Before)
                G.AddNode(Row, Span);
            if (C.Contract)
                G.ContractNode(C.Row);
            G.AddNode(C.Row, C.Span);
            // The node made again is open, and so is every row under it.
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            EXPECT_EQ(G.GetNodeCount(), int(C.Before.size()));
            EXPECT_TRUE(G.IsNode(C.Row));
            EXPECT_FALSE(G.GetNodeState(C.Row));
            EXPECT_EQ(G.GetNodeSpan(C.Row), C.WantSpan);
            auto Levels = [&] {
                std::vector<int> L;
                for (int r = 1; r <= 6; ++r)
                    L.push_back(G.HasCellProperties(0, r) ? G.GetCellProperties(0, r)->GetNodeLevel() : 0);
                return L;
            };
            EXPECT_EQ(Levels(), C.Levels);
            // Contracting it takes out exactly its new span.
            G.ContractNode(C.Row);
            TTexts Want;
            for (int r = 1; r <= 6; ++r)
                if (r <= C.Row || r >= C.Row + C.WantSpan)
                    Want.push_back(u"r" + IntToStr(r));
            EXPECT_EQ(Shown(), Want);
            G.ExpandNode(C.Row);
            // A span set later moves the levels from these; made shorter it
            // still holds whole the nodes inside it.
            G.UpdateNodeSpan(C.Row, -1);
            int Held = C.WantSpan - 1;
            for (const auto& [Row, Span] : C.Before)
                if (Row > C.Row && Row < C.Row + C.WantSpan)
                    Held = std::max(Held, Row + Span - C.Row);
            EXPECT_EQ(G.GetNodeSpan(C.Row), Held);
            std::vector<int> Shorter = C.Levels;
            if (Held < C.WantSpan)
                Shorter[std::size_t(C.Row + C.WantSpan - 2)] -= 1;
            EXPECT_EQ(Levels(), Shorter);
            G.SetNodeSpan(C.Row, C.WantSpan);
            EXPECT_EQ(Levels(), C.Levels);
            // The node goes with one RemoveNode.
            G.RemoveNode(C.Row);
            EXPECT_FALSE(G.IsNode(C.Row));
            EXPECT_EQ(G.GetNodeCount(), int(C.Before.size()) - 1);
            G.RemoveAllNodes();
            EXPECT_EQ(G.GetNodeCount(), 0);
            EXPECT_EQ(Levels(), std::vector<int>(6, 0));
            G.SetFilterType(ftHide);
        }
}

// A node is its column's cell's object, and a cell holds one: on a cell
// that holds a check box (or another object of the program's) a node would
// take its place and a plain box's state would go with it. No node is made
// there; the cell keeps what it holds, and the rows keep their levels.
TEST_F(Nodes, NoNodeIsMadeOnACellHoldingAnotherObject)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Place; // on cell (0, 2)
        TCellType Kind;
    } Cases[] = {
        { "a plain box", [](TDedOzovedUrad& H) { H.AddCheckBox(0, 2, true, false); }, ctCheckBox },
        { "a data box", [](TDedOzovedUrad& H) { H.AddCheckBox(0, 2, true, true); }, ctDataCheckBox },
        { "a three-way box", [](TDedOzovedUrad& H) { H.AddCheckBox(0, 2, cbGrayed); }, ctTriStateCheckBox },
        { "a button", [](TDedOzovedUrad& H) { H.AddButton(0, 2, 40, 16, u"Go", haLeft, vaTop); }, ctButton },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        C.Place(G);
        const String Text = G.GetCellEx(0, 2);
        G.AddNode(1, 4);
        G.AddNode(2, 2);
        EXPECT_FALSE(G.IsNode(2));
        EXPECT_EQ(G.GetNodeCount(), 1);
        EXPECT_EQ(G.GetCellType(0, 2), C.Kind);
        EXPECT_EQ(G.GetCellEx(0, 2), Text);
        for (int r = 1; r <= 6; ++r)
            EXPECT_EQ(G.HasCellProperties(0, r) ? G.GetCellProperties(0, r)->GetNodeLevel() : 0, int(r <= 4))
                << "row " << r;
        if (C.Kind == ctCheckBox || C.Kind == ctDataCheckBox) {
            bool On = false;
            EXPECT_TRUE(G.GetCheckBoxState(0, 2, On));
            EXPECT_TRUE(On);
        } else if (C.Kind == ctTriStateCheckBox) {
            TCheckBoxState State = cbUnchecked;
            EXPECT_TRUE(G.GetCheckBoxState(0, 2, State));
            EXPECT_EQ(State, cbGrayed);
        } else {
            ASSERT_NE(G.GetCellGraphic(0, 2), nullptr);
            EXPECT_EQ(G.GetCellGraphic(0, 2)->GetCellText(), u"Go");
        }
        // The node around it contracts and opens over the cell as over any.
        G.ContractNode(1);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r5", u"r6" }));
        G.ExpandNode(1);
        EXPECT_EQ(G.GetCellType(0, 2), C.Kind);
        G.RemoveAllNodes();
    }
}

// The reverse: a box, button or radio put by program on a node's own cell
// would take the node's place while the grid still counts it (and a
// contracted node's rows would stay out of view with no node to open
// them). The node cell keeps its node; a column of boxes passes over the
// node rows' cells and gives every other row its box.
TEST_F(Nodes, ABoxOrButtonLeavesANodesCellItsNode)
{
    TStringList Items;
    Items.Add(u"a");
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Place; // on the node column
        bool Column; // every other row in view gets a box
    } Cases[] = {
        { "AddCheckBox, plain", [](TDedOzovedUrad& H) { H.AddCheckBox(0, 2, true, false); }, false },
        { "AddCheckBox, data", [](TDedOzovedUrad& H) { H.AddCheckBox(0, 2, true, true); }, false },
        { "AddCheckBox, three-way", [](TDedOzovedUrad& H) { H.AddCheckBox(0, 2, cbGrayed); }, false },
        { "AddCheckBoxColumn, plain", [](TDedOzovedUrad& H) { H.AddCheckBoxColumn(0, true, false); }, true },
        { "AddCheckBoxColumn, data", [](TDedOzovedUrad& H) { H.AddCheckBoxColumn(0, true, true); }, true },
        { "AddTriStateCheckBoxColumn", [](TDedOzovedUrad& H) { H.AddTriStateCheckBoxColumn(0, cbGrayed); }, true },
        { "AddButton", [](TDedOzovedUrad& H) { H.AddButton(0, 2, 40, 16, u"Go", haLeft, vaTop); }, false },
        { "AddBitButton", [](TDedOzovedUrad& H) { H.AddBitButton(0, 2, 40, 16, u"Go", nullptr, haLeft, vaTop); }, false },
        { "AddRadioButton", [](TDedOzovedUrad& H) { H.AddRadioButton(0, 2, true); }, false },
        { "AddRadioButtonColumn", [](TDedOzovedUrad& H) { H.AddRadioButtonColumn(0); }, true },
        { "AddRadio", [&](TDedOzovedUrad& H) { H.AddRadio(0, 2, 0, 0, &Items); }, false },
    };
    for (const auto& C : Cases)
        for (const bool Contracted : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Contracted ? ", contracted" : ", open"));
            SetUp();
            G.AddNode(2, 3);
            if (Contracted)
                G.ContractNode(2);
            const TTexts Before = Shown();
            C.Place(G);
            ASSERT_TRUE(G.IsNode(2));
            EXPECT_EQ(G.GetCellType(0, 2), ctNode);
            EXPECT_EQ(G.GetNodeCount(), 1);
            EXPECT_EQ(G.GetNodeState(2), Contracted);
            EXPECT_EQ(Shown(), Before);
            if (C.Column) {
                // The rows in view other than the node's hold their object.
                for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r) {
                    if (r != 2) {
                        EXPECT_NE(G.GetCellType(0, r), ctEmpty) << "row " << r;
                    }
                }
            }
            // Nothing there to toggle, remove or check; the node stays.
            EXPECT_FALSE(G.ToggleCheckBox(0, 2));
            G.CheckAll(0);
            G.UnCheckAll(0);
            G.RemoveCheckBoxColumn(0);
            G.RemoveCheckBox(0, 2);
            G.RemoveButton(0, 2);
            EXPECT_EQ(G.GetCellType(0, 2), ctNode);
            EXPECT_EQ(G.GetNodeCount(), 1);
            // The node still opens and closes over its rows.
            G.ExpandNode(2);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            G.ContractNode(2);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r5", u"r6" }));
            G.RemoveAllNodes();
            EXPECT_EQ(G.GetNodeCount(), 0);
        }
}

// The same holds for every other object a program puts in a cell: a
// picture, an image, rotated text, a progress bar or any indicator, a
// created radio group or button, an object that draws itself. Put on a
// node's cell it would take the node's place, and a contracted node's rows
// would stay out of view for good. The node's cell is left as it is (its
// text too); a member that returns the object it made places none and
// returns none. On a plain cell of the node column each places its object.
TEST_F(Nodes, APictureOrIndicatorLeavesANodesCellItsNode)
{
    TImageList Images { 16, 16 };
    TPictureContainer Pictures;
    struct TDetach {
        TDedOzovedUrad& G;
        ~TDetach()
        {
            G.SetGridImages(nullptr);
            G.SetPictureContainer(nullptr);
        }
    } Detach { G };
    TBitmap Bmp;
    TPicture Pic;
    TFilePicture FilePic;
    TIcon Icon;
    TObject Drawn;
    using TG = TDedOzovedUrad;
    using TPlace = std::function<const void*(TG&, int)>;
    auto Void = [](std::function<void(TG&, int)> F) -> TPlace {
        return [F](TG& H, int r) -> const void* {
            F(H, r);
            return nullptr;
        };
    };
    const struct {
        const char* Name;
        TCellType Kind; // what a plain cell gets
        TPlace Place; // at row r of the node column; what it returns
        bool Returns = false; // the object it made
    } Cases[] = {
        { "AddBitmap", ctBitmap, Void([&](TG& H, int r) { H.AddBitmap(0, r, &Bmp, false, haLeft, vaTop); }) },
        { "CreateBitmap", ctBitmap,
            [](TG& H, int r) -> const void* { return H.CreateBitmap(0, r, false, haLeft, vaTop); }, true },
        { "AddPicture", ctPicture,
            Void([&](TG& H, int r) { H.AddPicture(0, r, &Pic, false, noStretch, 0, haLeft, vaTop); }) },
        { "CreatePicture", ctPicture,
            [](TG& H, int r) -> const void* {
                return H.CreatePicture(0, r, false, noStretch, 0, haLeft, vaTop);
            },
            true },
        { "AddFilePicture", ctFilePicture,
            Void([&](TG& H, int r) { H.AddFilePicture(0, r, &FilePic, false, noStretch, 0, haLeft, vaTop); }) },
        { "CreateFilePicture", ctFilePicture,
            [](TG& H, int r) -> const void* {
                return H.CreateFilePicture(0, r, false, noStretch, 0, haLeft, vaTop);
            },
            true },
        { "AddIcon", ctIcon, Void([&](TG& H, int r) { H.AddIcon(0, r, &Icon, haLeft, vaTop); }) },
        { "CreateIcon", ctIcon,
            [](TG& H, int r) -> const void* { return H.CreateIcon(0, r, haLeft, vaTop); }, true },
        { "AddImageIdx", ctImageList, Void([](TG& H, int r) { H.AddImageIdx(0, r, 3, haLeft, vaTop); }) },
        { "AddDataImage", ctDataImage, Void([](TG& H, int r) { H.AddDataImage(0, r, 3, haLeft, vaTop); }) },
        { "AddDataPicture", ctDataPicture, Void([](TG& H, int r) { H.AddDataPicture(0, r, u"p", haLeft, vaTop); }) },
        { "AddMultiImage", ctImages,
            [](TG& H, int r) -> const void* { return H.AddMultiImage(0, r, 0, haLeft, vaTop); }, true },
        { "AddRotated", ctRotated, Void([](TG& H, int r) { H.AddRotated(0, r, 90, u"up"); }) },
        { "SetRotated", ctRotated, Void([](TG& H, int r) { H.SetRotated(0, r, 90); }) },
        { "AddProgress", ctProgress, Void([](TG& H, int r) { H.AddProgress(0, r, clBlue, clWhite); }) },
        { "AddProgressEx", ctProgress,
            Void([](TG& H, int r) { H.AddProgressEx(0, r, clBlue, clWhite, clWhite, clBlack); }) },
        { "AddProgressFormatted", ctProgress, Void([](TG& H, int r) {
              H.AddProgressFormatted(0, r, clBlue, clWhite, clWhite, clBlack, u"%d", 0, 10, 1);
          }) },
        { "AddLumProgress", ctXPProgress, Void([](TG& H, int r) { H.AddLumProgress(0, r, 0, 50); }) },
        { "AddProgressPie", ctProgressPie, Void([](TG& H, int r) { H.AddProgressPie(0, r, clRed, 10); }) },
        { "AddRangeIndicator", ctRangeIndicator,
            Void([](TG& H, int r) { H.AddRangeIndicator(0, r, 100, clRed, clGreen, true); }) },
        { "AddShape", ctShape,
            Void([](TG& H, int r) { H.AddShape(0, r, VuzEraz::csStar, clYellow, clBlack, haCenter, vaCenter); }) },
        { "AddRating", ctRating, Void([](TG& H, int r) { H.AddRating(0, r, 5, clYellow, clSilver); }) },
        { "AddScrollBar", ctScrollbar, Void([](TG& H, int r) { H.AddScrollBar(0, r, true); }) },
        { "AddInterfacedCell", ctInterface, Void([&](TG& H, int r) { H.AddInterfacedCell(0, r, &Drawn); }) },
        { "CreateRadio", ctRadio,
            [](TG& H, int r) -> const void* { return H.CreateRadio(0, r, 0, 0); }, true },
        { "CreateBitButton", ctBitButton,
            [](TG& H, int r) -> const void* { return H.CreateBitButton(0, r, 40, 16, u"Go", haLeft, vaTop); }, true },
        { "AddExpand", ctExpand, Void([](TG& H, int r) { H.AddExpand(0, r, 40); }) },
    };
    for (const auto& C : Cases)
        for (const bool Contracted : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Contracted ? ", contracted" : ", open"));
            SetUp();
            G.SetGridImages(&Images);
            G.SetPictureContainer(&Pictures);
            G.AddNode(2, 3);
            if (Contracted)
                G.ContractNode(2);
            const TTexts Before = Shown();
            EXPECT_EQ(C.Place(G, 2), nullptr);
            EXPECT_TRUE(G.IsNode(2));
            EXPECT_EQ(G.GetCellType(0, 2), ctNode);
            EXPECT_EQ(G.GetCells(0, 2), String());
            EXPECT_EQ(G.GetNodeCount(), 1);
            EXPECT_EQ(G.GetNodeState(2), Contracted);
            EXPECT_EQ(Shown(), Before);
            // The node still opens and closes over its rows.
            G.ExpandNode(2);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            G.ContractNode(2);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r5", u"r6" }));
            // A plain row of the node column takes the object.
            const int Plain = G.GetRowCount() - 1;
            const void* Made = C.Place(G, Plain);
            EXPECT_EQ(G.GetCellType(0, Plain), C.Kind);
            if (C.Returns) {
                EXPECT_NE(Made, nullptr);
            }
            EXPECT_EQ(G.GetCellType(0, 2), ctNode);
            G.RemoveAllNodes();
            EXPECT_EQ(G.GetNodeCount(), 0);
        }
}

// A load at a point that brings a picture, icon, radio group or button onto
// a node's cell: the grid makes the cell's own copy through the members
// above, which place none there, and the cell keeps its node (a plain cell
// of the node column takes the copy).
TEST_F(Nodes, ALoadedPictureOrRadioLeavesANodesCellItsNode)
{
    TBitmap Bmp;
    Bmp.SetSize(3, 2);
    TPicture Pic;
    Pic.GetBitmap()->SetSize(3, 2);
    TFilePicture FilePic;
    TIcon Icon;
    TStringList Items;
    Items.Add(u"a");
    const struct {
        const char* Name;
        TCellType Kind;
        std::function<void(TDedOzovedUrad&)> Place; // at the source's one cell
    } Cases[] = {
        { "bitmap", ctBitmap, [&](TDedOzovedUrad& H) { H.AddBitmap(0, 0, &Bmp, false, haLeft, vaTop); } },
        { "bit button", ctBitButton,
            [&](TDedOzovedUrad& H) { H.AddBitButton(0, 0, 40, 16, u"Go", &Bmp, haLeft, vaTop); } },
        { "icon", ctIcon, [&](TDedOzovedUrad& H) { H.AddIcon(0, 0, &Icon, haLeft, vaTop); } },
        { "radio", ctRadio, [&](TDedOzovedUrad& H) { H.AddRadio(0, 0, 0, 0, &Items); } },
        { "picture", ctPicture,
            [&](TDedOzovedUrad& H) { H.AddPicture(0, 0, &Pic, false, noStretch, 0, haLeft, vaTop); } },
        { "file picture", ctFilePicture,
            [&](TDedOzovedUrad& H) { H.AddFilePicture(0, 0, &FilePic, false, noStretch, 0, haLeft, vaTop); } },
    };
    for (const auto& C : Cases)
        for (const bool Contracted : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Contracted ? ", contracted" : ", open"));
            TMemoryStream M;
            {
                TDedOzovedUrad H { nullptr };
                H.SetFixedRows(0);
                H.SetFixedCols(0);
                H.SetColCount(1);
                H.SetRowCount(1);
                C.Place(H);
                H.SaveRectToBinStream(TRect(0, 0, 0, 0), M, false);
            }
            SetUp();
            G.AddNode(2, 3);
            if (Contracted)
                G.ContractNode(2);
            const TTexts Before = Shown();
            M.SetPosition(0);
            G.LoadAtPointFromBinStream(TPoint(0, 2), M);
            EXPECT_EQ(G.GetCellType(0, 2), ctNode);
            EXPECT_EQ(G.GetNodeCount(), 1);
            EXPECT_EQ(G.GetNodeState(2), Contracted);
            EXPECT_EQ(Shown(), Before);
            G.ExpandNode(2);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            G.ContractNode(2);
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r5", u"r6" }));
            const int Plain = G.GetRowCount() - 1;
            M.SetPosition(0);
            G.LoadAtPointFromBinStream(TPoint(0, Plain), M);
            EXPECT_EQ(G.GetCellType(0, Plain), C.Kind);
            G.RemoveAllNodes();
            EXPECT_EQ(G.GetNodeCount(), 0);
        }
}

// A comment is no object of its own: it rides on the cell's object, and
// stays on the cell while a node comes, is made anew and goes.
TEST_F(Nodes, ACommentOnTheNodeCellStaysWithTheNodeAndAfterIt)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Remove;
    } Cases[] = {
        { "RemoveNode", [](TDedOzovedUrad& H) { H.RemoveNode(2); } },
        { "RemoveAllNodes", [](TDedOzovedUrad& H) { H.RemoveAllNodes(); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        G.AddComment(0, 2, u"see r2");
        G.AddNode(2, 2);
        ASSERT_TRUE(G.IsNode(2));
        EXPECT_EQ(G.GetComment(0, 2), u"see r2");
        G.AddNode(2, 3);
        EXPECT_EQ(G.GetNodeSpan(2), 3);
        EXPECT_EQ(G.GetComment(0, 2), u"see r2");
        C.Remove(G);
        EXPECT_FALSE(G.IsNode(2));
        EXPECT_EQ(G.GetComment(0, 2), u"see r2");
        EXPECT_EQ(G.GetNodeCount(), 0);
    }
}

// UnSuppressAllOpenRows passes over the rows of a contracted node, not the
// node row: one a program suppressed comes back, its rows stay out.
TEST_F(Nodes, UnSuppressingTheOpenRowsGivesAContractedNodeRowBack)
{
    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(Type == ftHide ? "hiding" : "suppressing");
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(1, 3);
        G.ContractNode(1);
        G.SuppressRow(1);
        G.SuppressRow(G.GetRowCount() - 1);
        ASSERT_EQ(Shown(), (TTexts { u"r4", u"r5" }));
        G.UnSuppressAllOpenRows();
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
        G.RemoveAllNodes();
    }
}

// Under a suppressing filter a new default row height leaves the rows a
// contracted node keeps out of view (inside an open node too) at no
// height; they come back with their own when the node opens. A row a
// program gave no height takes the default, as any row in view.
TEST_F(Nodes, ANewDefaultRowHeightLeavesAContractedNodesRowsOut)
{
    G.SetFilterType(ftSuppress);
    G.AddNode(1, 5); // r1 over r2 .. r5, open
    G.AddNode(2, 3); // r2 over r3 and r4
    G.ContractNode(2);
    G.SetRowHeights(6, 0);
    const int Own = G.GetDefaultRowHeight();
    G.SetDefaultRowHeight(30);
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(G.GetRowHeights(r), r == 3 || r == 4 ? 0 : 30) << r;
    G.ExpandNode(2);
    EXPECT_EQ(G.GetRowHeights(3), Own);
    EXPECT_EQ(G.GetRowHeights(4), Own);
}

// A contracted node given another span keeps exactly the rows of its new
// span out of view.
TEST_F(Nodes, AContractedNodeGivenASpanKeepsItsRowsOut)
{
    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(Type == ftHide ? "hiding" : "suppressing");
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(1, 2);
        G.ContractNode(1);
        ASSERT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4", u"r5", u"r6" }));
        G.SetNodeSpan(1, 4);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r5", u"r6" }));
        EXPECT_TRUE(G.GetNodeState(1));
        G.UpdateNodeSpan(1, -2);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4", u"r5", u"r6" }));
        EXPECT_EQ(G.GetNodeSpan(1), 2);
        G.ExpandNode(1);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
        G.RemoveAllNodes();
    }
}

// A row's level counts the spans that cover it: a span made shorter takes
// its level off the rows it leaves (a node added there later stands at the
// top level, where its glyph is drawn and pressed) and a longer one puts it
// on the rows it takes in, whether the node is open or contracted.
TEST_F(Nodes, ANewSpanMovesTheLevelOfTheRowsItLeavesAndTakesIn)
{
    const struct {
        const char* Name;
        bool Contract; // the node of r1 is contracted when its span changes
        std::function<void(TDedOzovedUrad&)> Act;
        std::vector<int> Levels; // of r1..r6 afterwards
    } Cases[] = {
        { "shorter by update", false, [](TDedOzovedUrad& H) { H.UpdateNodeSpan(1, -2); }, { 1, 0, 0, 0, 0, 0 } },
        { "shorter by update, contracted", true, [](TDedOzovedUrad& H) { H.UpdateNodeSpan(1, -1); },
            { 1, 1, 0, 0, 0, 0 } },
        { "shorter by set", false, [](TDedOzovedUrad& H) { H.SetNodeSpan(1, 1); }, { 1, 0, 0, 0, 0, 0 } },
        { "shorter by set, contracted", true, [](TDedOzovedUrad& H) { H.SetNodeSpan(1, 2); }, { 1, 1, 0, 0, 0, 0 } },
        { "longer by update", false, [](TDedOzovedUrad& H) { H.UpdateNodeSpan(1, 2); }, { 1, 1, 1, 1, 1, 0 } },
        { "longer by set", false, [](TDedOzovedUrad& H) { H.SetNodeSpan(1, 4); }, { 1, 1, 1, 1, 0, 0 } },
        { "shorter, then removed", false,
            [](TDedOzovedUrad& H) {
                H.UpdateNodeSpan(1, -1);
                H.RemoveNode(1);
            },
            { 0, 0, 0, 0, 0, 0 } },
        { "shorter, then a node below", false,
            [](TDedOzovedUrad& H) {
                H.SetNodeSpan(1, 1);
                H.AddNode(3, 2);
            },
            { 1, 0, 1, 1, 0, 0 } },
    };
    for (const auto& C : Cases) {
        for (TGridFilterType Type : { ftHide, ftSuppress }) {
            SCOPED_TRACE(C.Name);
            SCOPED_TRACE(Type == ftHide ? "hiding" : "suppressing");
            // r1..r6 in column 1 below a fixed row, each case on a grid of its own.
            TDedOzovedUrad H { nullptr };
            H.SetColCount(2);
            H.SetRowCount(7);
            H.SetFixedRows(1);
            H.SetFixedCols(0);
            H.SetFilterType(Type);
            for (int r = 1; r <= 6; ++r)
                H.SetCellEx(1, r, u"r" + IntToStr(r));
            H.AddNode(1, 3);
            if (C.Contract)
                H.ContractNode(1);
            C.Act(H);
            H.ExpandAll();
            ASSERT_EQ(H.GetRowCount(), 7);
            std::vector<int> Levels;
            for (int r = 1; r <= 6; ++r)
                Levels.push_back(H.HasCellProperties(0, r) ? H.GetCellProperties(0, r)->GetNodeLevel() : 0);
            EXPECT_EQ(Levels, C.Levels);
        }
    }
}

// A node holding another keeps the inner node's rows at their own level
// when its span changes: only the rows it takes in or leaves move by one,
// and the inner node still finds it as its parent.
TEST_F(Nodes, ANewSpanOfAnOuterNodeLeavesTheInnerNodesLevels)
{
    const struct {
        const char* Name;
        int OuterSpan;  // the node of r1 around the node of r2 (span 2)
        bool Contract;  // the node of r1 is contracted when its span changes
        bool ByUpdate;  // UpdateNodeSpan by the difference, else SetNodeSpan
        int Span;       // the outer node's new span
        std::vector<int> Levels; // of r1..r6 afterwards
    } Cases[] = {
        { "shorter", 4, false, false, 3, { 1, 2, 2, 0, 0, 0 } },
        { "longer", 3, false, false, 5, { 1, 2, 2, 1, 1, 0 } },
        { "longer by update", 3, false, true, 4, { 1, 2, 2, 1, 0, 0 } },
        { "longer, contracted", 3, true, false, 5, { 1, 2, 2, 1, 1, 0 } },
        { "shorter by update, contracted", 5, true, true, 3, { 1, 2, 2, 0, 0, 0 } },
    };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Type == ftHide ? ", hiding" : ", suppressing"));
            SetUp();
            G.SetFilterType(Type);
            G.AddNode(1, C.OuterSpan);
            G.AddNode(2, 2);
            if (C.Contract)
                G.ContractNode(1);
            if (C.ByUpdate)
                G.UpdateNodeSpan(1, C.Span - C.OuterSpan);
            else
                G.SetNodeSpan(1, C.Span);
            G.ExpandAll();
            std::vector<int> Levels;
            for (int r = 1; r <= 6; ++r)
                Levels.push_back(G.HasCellProperties(0, r) ? G.GetCellProperties(0, r)->GetNodeLevel() : 0);
            EXPECT_EQ(Levels, C.Levels);
            EXPECT_EQ(G.GetNodeLevel(2), 2);
            EXPECT_EQ(G.GetParentRow(2), 1);
            EXPECT_EQ(G.GetParentRow(3), 2);
            G.RemoveAllNodes();
            G.SetFilterType(ftHide);
        }
}

// Nodes nest, and a new span nests as a new node's does: it ends where the
// node around it ends and takes whole every node it reaches into. A span
// crossing another's end would leave part of a node in view when the outer
// one contracts.
TEST_F(Nodes, ANewSpanNestsAsANewNodesDoes)
{
    const struct {
        const char* Name;
        std::vector<std::pair<int, int>> Nodes; // row and span, added in order
        int Row, Span;                          // SetNodeSpan(Row, Span)
        bool Contract;                          // the node of Row contracted first
        int WantSpan;
        std::vector<int> Levels; // of r1..r6 afterwards
        TTexts Outside;          // in view with the node of r1 contracted
    } Cases[] = {
        { "inside, within", { { 1, 4 }, { 2, 2 } }, 2, 3, false, 3, { 1, 2, 2, 2, 0, 0 }, { u"r1", u"r5", u"r6" } },
        { "inside, past the outer end", { { 1, 4 }, { 2, 2 } }, 2, 5, false, 3, { 1, 2, 2, 2, 0, 0 },
            { u"r1", u"r5", u"r6" } },
        { "inside, past the outer end, contracted", { { 1, 4 }, { 2, 2 } }, 2, 5, true, 3, { 1, 2, 2, 2, 0, 0 },
            { u"r1", u"r5", u"r6" } },
        { "outer, shorter than the inner", { { 1, 4 }, { 2, 2 } }, 1, 2, false, 3, { 1, 2, 2, 0, 0, 0 },
            { u"r1", u"r4", u"r5", u"r6" } },
        { "outer, into a node below", { { 1, 2 }, { 3, 3 } }, 1, 3, false, 5, { 1, 1, 2, 2, 2, 0 }, { u"r1", u"r6" } },
        { "outer, into a node below, contracted", { { 1, 2 }, { 3, 3 } }, 1, 3, true, 5, { 1, 1, 2, 2, 2, 0 },
            { u"r1", u"r6" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetUp();
        for (const auto& [Row, Span] : C.Nodes)
            G.AddNode(Row, Span);
        if (C.Contract)
            G.ContractNode(C.Row);
        G.SetNodeSpan(C.Row, C.Span);
        G.ExpandAll();
        EXPECT_EQ(G.GetNodeSpan(C.Row), C.WantSpan);
        std::vector<int> Levels;
        for (int r = 1; r <= 6; ++r)
            Levels.push_back(G.HasCellProperties(0, r) ? G.GetCellProperties(0, r)->GetNodeLevel() : 0);
        EXPECT_EQ(Levels, C.Levels);
        G.ContractNode(1);
        EXPECT_EQ(Shown(), C.Outside);
        G.RemoveAllNodes();
    }
}

TEST_F(Nodes, FilterPassesLeaveNodeRowsAndClearingKeepsAContractedSpan)
{
    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(int(Type));
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(1, 3);
        G.SetCellEx(1, 2, u"keep");
        G.GetFilter()->Add(1, u"keep", foNONE);
        G.SetFilterActive(true);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"keep" }));
        G.SetFilterActive(false);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"keep", u"r3", u"r4", u"r5", u"r6" }));
        G.GetFilter()->Clear();
        G.RemoveAllNodes();
    }
    // Clearing a narrow-down leaves a contracted node's rows out of view.
    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(int(Type));
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(1, 3);
        G.ContractNode(1);
        G.NarrowDown(u"r", 1);
        G.NarrowDown(u"r5", 1);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r5" }));
        G.NarrowDown(u"", 1);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
        G.ExpandNode(1);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
        G.RemoveAllNodes();
    }
}

} // namespace

#include "platform/rtl/FileUtils.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/support/Fixtures.h"

namespace {

// Under a suppressing filter a node opened again keeps out the row the
// filter took, also after rows above it moved.
TEST_F(Nodes, ASuppressedRowStaysOutWhenItsNodeOpensAfterRowsAboveMoved)
{
    struct Case {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Move;
    } const Cases[] = {
        { "a row above hidden", [](TDedOzovedUrad& G) { G.HideRow(1); } },
        { "a row inserted above", [](TDedOzovedUrad& G) {
             G.InsertRows(1, 1);
             G.SetCellEx(1, 1, u"new");
         } },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.UnHideRowsAll();
        G.RemoveAllNodes();
        G.GetFilter()->Clear();
        SetUp();
        G.SetFilterType(ftSuppress);
        G.AddNode(4, 3);
        G.GetFilter()->Add(1, u"!r5", foNONE);
        G.SetFilterActive(true);
        ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r6" }));
        C.Move(G);
        const TTexts Before = Shown();
        const int Node = G.DisplayToRealRow(TDisplayRow(G.GetRowCount() - 3)).Value;
        ASSERT_TRUE(G.IsNode(G.GetRowCount() - 3));
        G.ContractNode(Node);
        G.ExpandNode(Node);
        EXPECT_EQ(Shown(), Before);
        G.SetFilterActive(false);
    }
}

// A row the filter suppressed and the program then hid and showed again is
// the program's row: a node over it gives it back when it opens.
TEST_F(Nodes, ARowTheProgramShowedAgainComesBackWhenItsNodeOpens)
{
    G.SetFilterType(ftSuppress);
    G.GetFilter()->Add(1, u"!r5", foNONE);
    G.SetFilterActive(true);
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r6" }));
    G.HideRow(5);
    G.UnHideRowsAll();
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    G.AddNode(4, 3);
    G.ContractNode(4);
    ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4" }));
    G.ExpandNode(4);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    G.SetFilterActive(false);
}

// A node's span counts stored rows: contracted while a filter has taken
// one of its rows out, it takes the rest of its own rows and no row of the
// next node, and the filtered row stays under it when the filter goes; a
// CSV save with the hidden cells leaves all of that as it was.
TEST_F(Nodes, AContractedNodeKeepsTheRowAFilterTookFromIt)
{
    testsupport::TempDir Dir;
    G.AddNode(1, 3);
    G.AddNode(4, 3);
    G.GetFilter()->Add(1, u"!r2", foNONE);
    G.SetFilterActive(true);
    G.ContractNode(1);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
    G.SetSaveHiddenCells(true);
    G.SaveToCSV(gridfiletest::P(Dir.path() / "all.csv"), false);
    EXPECT_EQ(gridfiletest::ReadBytes(Dir.path() / "all.csv"),
        "H0,H1\r\n\"\",r1\r\n\"\",r3\r\n\"\",r4\r\n\"\",r5\r\n\"\",r6\r\n");
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
    G.ExpandNode(1);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
}

// A node's levels go on its own stored rows, also on the one a filter has
// out meanwhile: a node added or removed then leaves the next node's row at
// its level (where its glyph is pressed), and the filtered row comes back
// at its node's level.
TEST_F(Nodes, ANodeLevelsItsOwnStoredRowsWhileAFilterHasOneOut)
{
    const struct {
        const char* Name;
        bool Before; // the node over r1..r3 is there before the filter
        std::function<void(TDedOzovedUrad&)> Act;
        std::vector<int> Levels; // of r1..r6 afterwards
    } Cases[] = {
        { "added", false, [](TDedOzovedUrad& H) { H.AddNode(1, 3); }, { 1, 1, 1, 1, 1, 1 } },
        { "removed", true, [](TDedOzovedUrad& H) { H.RemoveNode(1); }, { 0, 0, 0, 1, 1, 1 } },
        { "all removed", true, [](TDedOzovedUrad& H) { H.RemoveAllNodes(); }, { 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // r1..r6 in column 1 below a fixed row, each case on a grid of its own.
        TDedOzovedUrad H { nullptr };
        H.SetColCount(2);
        H.SetRowCount(7);
        H.SetFixedRows(1);
        H.SetFixedCols(0);
        for (int r = 1; r <= 6; ++r)
            H.SetCellEx(1, r, u"r" + IntToStr(r));
        H.AddNode(4, 3);
        if (C.Before)
            H.AddNode(1, 3);
        H.GetFilter()->Add(1, u"!r2", foNONE);
        H.SetFilterActive(true);
        ASSERT_EQ(H.NumHiddenRows(), 1);
        C.Act(H);
        H.SetFilterActive(false);
        ASSERT_EQ(H.GetGridCell(1, 2), u"r2");
        std::vector<int> Levels;
        for (int r = 1; r <= 6; ++r)
            Levels.push_back(H.HasCellProperties(0, r) ? H.GetCellProperties(0, r)->GetNodeLevel() : 0);
        EXPECT_EQ(Levels, C.Levels);
    }
}

// A node over rows out of view gives each of them its level in properties
// of their own cell. They start from the grid's own look, as a cell of the
// span in view does: not from the row standing in view at their place, whose
// colour would come along and show on them once they are back.
TEST_F(Nodes, ANodeOverRowsOutOfViewGivesThemNoOtherRowsLook)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Out, Back; // r2 and r3
    } Cases[] = {
        { "HideRows, UnHideRows", [](TDedOzovedUrad& H) { H.HideRows(2, 3); },
            [](TDedOzovedUrad& H) { H.UnHideRows(2, 3); } },
        { "HideRowsEx, UnHideRow",  [](TDedOzovedUrad& H) { H.HideRowsEx(2, 3); },
            [](TDedOzovedUrad& H) {
                H.UnHideRow(2);
                H.UnHideRow(3);
            } },
        { "a filter, switched off",
            [](TDedOzovedUrad& H) {
                H.GetFilter()->Add(1, u"!r2 & !r3", foNONE);
                H.SetFilterActive(true);
            },
            [](TDedOzovedUrad& H) { H.SetFilterActive(false); } },
    };
    for (const bool Turned : { false, true })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Turned ? ", the node contracted and expanded" : ""));
            SetUp();
            G.SetColors(0, 4, clYellow); // r4 stands at the place of r2 and r3 while they are out
            C.Out(G);
            ASSERT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
            G.AddNode(1, 5);
            if (Turned) {
                G.ContractNode(1);
                G.ExpandNode(1);
            }
            C.Back(G);
            ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            EXPECT_EQ(G.GetColors(0, 4), clYellow);
            // r5 was in view when the node came: the look a cell of the span starts from.
            EXPECT_NE(G.GetColors(0, 5), clYellow);
            for (int r : { 2, 3 }) {
                EXPECT_EQ(G.GetColors(0, r), G.GetColors(0, 5)) << "row " << r;
                EXPECT_EQ(G.GetCellProperties(0, r)->GetNodeLevel(), 1) << "row " << r;
            }
            G.RemoveAllNodes();
        }
}

// A span counts stored rows: rows the program inserts or removes inside it
// make it grow or shrink, so its last row stays in the node and the row
// after it stays out. An open node's row goes as any row: its rows stay,
// outside it.
TEST_F(Nodes, InsertedAndRemovedRowsGrowAndShrinkTheSpansHoldingThem)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Act;
        int Outer, Inner; // the spans of the nodes of r1 and r2 afterwards
        TTexts Rows;      // column 1 afterwards
        int NewLevel;     // the inserted row's level
    } Cases[] = {
        { "insert in the inner span", [](TDedOzovedUrad& H) { H.InsertRows(3, 1); }, 5, 3,
            { u"r1", u"r2", u"", u"r3", u"r4", u"r5", u"r6" }, 2 },
        { "insert in the outer span", [](TDedOzovedUrad& H) { H.InsertRows(4, 1); }, 5, 2,
            { u"r1", u"r2", u"r3", u"", u"r4", u"r5", u"r6" }, 1 },
        { "insert after the spans", [](TDedOzovedUrad& H) { H.InsertRows(5, 1); }, 4, 2,
            { u"r1", u"r2", u"r3", u"r4", u"", u"r5", u"r6" }, 0 },
        { "insert before the nodes", [](TDedOzovedUrad& H) { H.InsertRows(1, 2); }, 4, 2,
            { u"", u"", u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }, 0 },
        { "remove a row of the inner span", [](TDedOzovedUrad& H) { H.RemoveRows(3, 1); }, 3, 1,
            { u"r1", u"r2", u"r4", u"r5", u"r6" }, -1 },
        { "remove across the outer span's end", [](TDedOzovedUrad& H) { H.RemoveRows(4, 2); }, 3, 2,
            { u"r1", u"r2", u"r3", u"r6" }, -1 },
        { "remove the inner node with its row", [](TDedOzovedUrad& H) { H.RemoveRows(2, 2); }, 2, -1,
            { u"r1", u"r4", u"r5", u"r6" }, -1 },
        { "an open node row without its rows", [](TDedOzovedUrad& H) { H.RemoveRows(2, 1); }, 3, -1,
            { u"r1", u"r3", u"r4", u"r5", u"r6" }, -1 },
        { "the outer node with part of its span", [](TDedOzovedUrad& H) { H.RemoveRows(1, 3); }, -1, -1,
            { u"r4", u"r5", u"r6" }, -1 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // r1 [r2 [r3] r4] r5 r6: a node over r1..r4 holding one over r2..r3.
        G.RemoveAllNodes();
        SetUp();
        G.AddNode(1, 4);
        G.AddNode(2, 2);
        C.Act(G);
        EXPECT_EQ(Col(1), C.Rows);
        const auto RowOf = [&](const String& Text) {
            const TTexts Rows = Col(1);
            const auto At = std::find(Rows.begin(), Rows.end(), Text);
            return At == Rows.end() ? -1 : int(At - Rows.begin()) + G.GetFixedRows();
        };
        EXPECT_EQ(G.GetNodeSpan(RowOf(u"r1")), C.Outer);
        EXPECT_EQ(RowOf(u"r2") < 0 ? -1 : G.GetNodeSpan(RowOf(u"r2")), C.Inner);
        EXPECT_EQ(G.GetNodeCount(), int(C.Outer > 0) + int(C.Inner > 0));
        if (C.NewLevel >= 0) {
            const int New = RowOf(String());
            EXPECT_EQ(G.HasCellProperties(0, New) ? G.GetCellProperties(0, New)->GetNodeLevel() : 0, C.NewLevel);
            EXPECT_EQ(G.GetParentRow(New), C.NewLevel == 0 ? -1 : C.NewLevel == 1 ? RowOf(u"r1") : RowOf(u"r2"));
        }
        // The row after the outer span is no row of it.
        EXPECT_EQ(G.GetParentRow(RowOf(u"r6")), -1);
    }
}

// A program's clear over a node's row empties its cells and keeps the node,
// as Delete and a cut do: the node is the row's place among the others, so
// the count stays, and a contracted node's rows come back when it opens.
TEST_F(Nodes, AClearOverANodeRowKeepsTheNode)
{
    const TTexts Emptied { String(), u"r2", u"r3", u"r4", u"r5", u"r6" };
    const TTexts Whole { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" };
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Clear; // shown row 1, the node's
        TTexts After;                               // column 1 once it opens
    } Cases[] = {
        { "ClearRows", [](TDedOzovedUrad& H) { H.ClearRows(1, 1); }, Emptied },
        { "ClearRect", [](TDedOzovedUrad& H) { H.ClearRect(0, 1, 1, 1); }, Emptied },
        { "ClearNormalRows", [](TDedOzovedUrad& H) { H.ClearNormalRows(1, 1); }, Emptied },
        { "ClearCols of the node column", [](TDedOzovedUrad& H) { H.ClearCols(0, 1); }, Whole },
        { "ClearSelection, a range",
            [](TDedOzovedUrad& H) {
                H.SetSelection(TGridRect { 0, 1, 1, 1 });
                H.ClearSelection();
            },
            Emptied },
        { "ClearSelection, disjunct rows",
            [](TDedOzovedUrad& H) {
                H.GetMouseActions()->SetDisjunctRowSelect(true);
                H.SetRowSelect(1, true);
                H.ClearSelection();
                H.GetMouseActions()->SetDisjunctRowSelect(false);
            },
            Emptied },
    };
    for (const TGridFilterType Type : { ftHide, ftSuppress })
        for (const bool Contracted : { false, true })
            for (const auto& C : Cases) {
                SCOPED_TRACE(std::string(C.Name) + (Type == ftHide ? ", hiding" : ", suppressing")
                    + (Contracted ? ", contracted" : ", open"));
                G.SetFilterType(Type);
                Remake({ { 1, 3 } });
                if (Contracted)
                    G.ContractNode(1);
                C.Clear(G);
                EXPECT_TRUE(G.IsNode(1));
                EXPECT_EQ(G.GetNodeCount(), 1);
                EXPECT_EQ(G.GetNodeSpan(1), 3);
                EXPECT_EQ(G.GetNodeState(1), Contracted);
                G.ExpandNode(1);
                EXPECT_EQ(Shown(), C.After);
                EXPECT_EQ(G.GetParentRow(3), 1);
            }
}

// An area over a node's cell and the rows below it goes with a clear that
// holds it whole in view, as any area does. While the node is contracted the
// area reads as the node row alone, but it still holds the rows out of view:
// a clear of that row keeps the merge (its text emptied) and the node opens
// onto the area whole, the row below keeping its own cells.
TEST_F(Nodes, AClearOfANodeRowFreesItsAreaOnlyWhenTheAreaIsWhollyInView)
{
    const struct {
        const char* Name;
        bool Contracted;
        std::function<void(TDedOzovedUrad&)> Clear;
        bool Kept;
    } Cases[] = {
        { "open, both rows selected", false,
            [](TDedOzovedUrad& H) {
                H.SetRowSelect(1, true);
                H.SetRowSelect(2, true);
                H.ClearSelection();
            },
            false },
        { "open, a rectangle over both rows", false, [](TDedOzovedUrad& H) { H.ClearRect(0, 1, 1, 2); }, false },
        { "contracted, the node row selected", true,
            [](TDedOzovedUrad& H) {
                H.SetRowSelect(1, true);
                H.ClearSelection();
            },
            true },
        { "contracted, a rectangle over the node row", true, [](TDedOzovedUrad& H) { H.ClearRect(0, 1, 1, 1); },
            true },
        { "contracted, the node row cleared", true, [](TDedOzovedUrad& H) { H.ClearRows(1, 1); }, true },
    };
    for (const TGridFilterType Type : { ftHide, ftSuppress })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Type == ftHide ? ", hiding" : ", suppressing"));
            G.SplitAllCells();
            G.SetFilterType(Type);
            Remake({ { 1, 3 } });
            G.SetCells(0, 2, u"n2");
            G.GetMouseActions()->SetDisjunctRowSelect(true);
            G.MergeCells(0, 1, 2, 2);
            G.SetCells(0, 1, u"area");
            if (C.Contracted)
                G.ContractNode(1);
            C.Clear(G);
            G.GetMouseActions()->SetDisjunctRowSelect(false);
            EXPECT_TRUE(G.IsNode(1));
            G.ExpandNode(1);
            EXPECT_EQ(G.GetGridCell(0, 1), u"");
            for (int r = 1; r <= 2; ++r)
                for (int c = 0; c <= 1; ++c)
                    EXPECT_EQ(G.IsMergedCell(c, r), C.Kept) << c << "," << r;
            EXPECT_EQ(G.CellSpan(0, 1), C.Kept ? TPoint(1, 1) : TPoint(0, 0));
            // The row below keeps its own text (covered while the area stands).
            EXPECT_EQ(G.GetGridCell(1, 2), C.Kept ? u"r2" : u"");
            EXPECT_EQ(G.GetGridCell(0, 2), C.Kept ? u"n2" : u"");
            G.SetFilterType(ftHide);
        }
}

// Every bulk removal takes an open node's row as any row: the rows of its
// span that stay stand in one node less (here outside every node), and the
// plain rows named go with it. A contracted node keeps its rows out of
// view with nothing else to open them: a run a program names holding it
// without them goes not at all; from a list, or from the rows a user
// selected (or left unselected) in a range, it alone stays.
TEST_F(Nodes, BulkRemovalsTakeAnOpenNodesRowAloneAndKeepAContractedOne)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Remove; // shown rows 1 and 2
        bool Run;                                    // one run, not a list of rows
    } Cases[] = {
        { "RemoveRows", [](TDedOzovedUrad& H) { H.RemoveRows(1, 2); }, true },
        { "RemoveRows under a filter",
            [](TDedOzovedUrad& H) {
                H.GetFilter()->Add(1, u"!r6", foNONE);
                H.SetFilterActive(true);
                H.RemoveRows(1, 2);
                H.SetFilterActive(false);
            },
            true },
        { "DeleteRowsCore", [](TDedOzovedUrad& H) { H.DeleteRowsCore(1, 2); }, true },
        { "RemoveRowsEx", [](TDedOzovedUrad& H) { H.RemoveRowsEx(1, 2); }, true },
        { "DeleteDisplayRows", [](TDedOzovedUrad& H) { H.DeleteDisplayRows(1, 2); }, true },
        { "RemoveSelectedRows, a range",
            [](TDedOzovedUrad& H) {
                H.SetSelection(TGridRect { 1, 1, 1, 2 });
                H.RemoveSelectedRows();
            },
            false },
        { "RemoveUnSelectedRows, a range",
            [](TDedOzovedUrad& H) {
                H.SetSelection(TGridRect { 1, 3, 1, H.GetRowCount() - 1 });
                H.RemoveUnSelectedRows();
            },
            false },
        { "RemoveUnSelectedRows, a range under a filter",
            [](TDedOzovedUrad& H) {
                H.GetFilter()->Add(1, u"!r6", foNONE);
                H.SetFilterActive(true);
                H.SetSelection(TGridRect { 1, 3, 1, H.GetRowCount() - 1 });
                H.RemoveUnSelectedRows();
                H.SetFilterActive(false);
            },
            false },
        { "RemoveSelectedRows, disjunct rows",
            [](TDedOzovedUrad& H) {
                H.GetMouseActions()->SetDisjunctRowSelect(true);
                H.SetRowSelect(1, true);
                H.SetRowSelect(2, true);
                H.RemoveSelectedRows();
                H.GetMouseActions()->SetDisjunctRowSelect(false);
            },
            false },
        { "RemoveRowList",
            [](TDedOzovedUrad& H) {
                TIntList L;
                L.Add(1);
                L.Add(2);
                H.RemoveRowList(&L);
            },
            false },
    };
    // A row's level: the spans covering it.
    const auto Level = [&](int r) { return G.HasCellProperties(0, r) ? G.GetCellProperties(0, r)->GetNodeLevel() : 0; };
    // The inner node open, contracted, or open with its row r3 hidden by the
    // program (which stays hidden, in no node).
    enum TInner { kOpen, kContracted, kRowHidden };
    for (const TInner Inner : { kOpen, kContracted, kRowHidden })
        for (const auto& C : Cases) {
            const bool Contracted = Inner == kContracted;
            SCOPED_TRACE(std::string(C.Name)
                + (Contracted ? ", the inner node contracted" : Inner == kRowHidden ? ", r3 hidden" : ""));
            // r1 [r2 [r3] r4] r5 r6: a node over r1..r4 holding one over r2..r3.
            Remake({ { 1, 4 }, { 2, 2 } });
            if (Contracted)
                G.ContractNode(2);
            if (Inner == kRowHidden)
                G.HideRow(3);
            C.Remove(G);
            if (!Contracted) {
                if (Inner == kRowHidden) {
                    EXPECT_EQ(Col(1), (TTexts { u"r4", u"r5", u"r6" }));
                    G.UnHideRowsAll();
                }
                EXPECT_EQ(Col(1), (TTexts { u"r3", u"r4", u"r5", u"r6" }));
                EXPECT_EQ(G.GetNodeCount(), 0);
                for (int r = 1; r <= 4; ++r) {
                    EXPECT_EQ(Level(r), 0) << r;
                    EXPECT_EQ(G.GetParentRow(r), -1) << r;
                }
                continue;
            }
            if (C.Run) {
                EXPECT_EQ(Col(1), (TTexts { u"r1", u"r2", u"r4", u"r5", u"r6" }));
                EXPECT_EQ(G.GetNodeCount(), 2);
                EXPECT_EQ(G.GetNodeSpan(1), 4);
                continue;
            }
            // r1 went; r2 stays contracted with r3, now the outer node.
            EXPECT_EQ(Col(1), (TTexts { u"r2", u"r4", u"r5", u"r6" }));
            EXPECT_EQ(G.GetNodeCount(), 1);
            EXPECT_TRUE(G.GetNodeState(1));
            EXPECT_EQ(G.GetNodeLevel(1), 1);
            EXPECT_EQ(Level(2), 0);
            G.ExpandNode(1);
            EXPECT_EQ(Col(1), (TTexts { u"r2", u"r3", u"r4", u"r5", u"r6" }));
            EXPECT_EQ(Level(2), 1);
            EXPECT_EQ(G.GetParentRow(2), 1);
            EXPECT_EQ(G.GetParentRow(3), -1);
        }
}

// Rows out of view count in a span: a row inserted among the suppressed
// rows of a contracted node is suppressed with them and shows when the node
// opens; a row removed beside a row the program hid shrinks the span by
// itself only, and the row after the span is no row of the node.
TEST_F(Nodes, SpansKeepTheirRowsOutOfViewThroughInsertsAndRemovals)
{
    G.SetFilterType(ftSuppress);
    G.AddNode(1, 3);
    G.ContractNode(1);
    G.InsertRows(3, 1);
    EXPECT_EQ(G.GetNodeSpan(1), 4);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6" }));
    G.ExpandNode(1);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"", u"r3", u"r4", u"r5", u"r6" }));

    G.RemoveAllNodes();
    SetUp();
    G.SetFilterType(ftHide);
    G.AddNode(1, 4);
    G.HideRow(2);
    ASSERT_EQ(Col(1), (TTexts { u"r1", u"r3", u"r4", u"r5", u"r6" }));
    EXPECT_EQ(G.GetParentRow(4), -1) << "r5 lies after the span";
    EXPECT_EQ(G.GetParentRow(3), 1) << "r4 lies in the span";
    G.RemoveRows(2, 1);
    EXPECT_EQ(G.GetNodeSpan(1), 3);
    EXPECT_EQ(G.GetParentRow(3), -1) << "r5 lies after the span";
    G.UnHideRowsAll();
    EXPECT_EQ(Col(1), (TTexts { u"r1", u"r2", u"r4", u"r5", u"r6" }));
    G.ContractNode(1);
    EXPECT_EQ(Col(1), (TTexts { u"r1", u"r5", u"r6" }));
}

// A lower row count takes the last rows in view out as a removal does: the
// spans holding cut rows count only the rows that stay, and a node row cut
// takes every row of its span along, rows out of view too (left behind,
// they would belong to no node). Rows out of view in no cut span stay.
TEST_F(Nodes, ALowerRowCountCutsSpansAndTakesACutNodesRowsAlong)
{
    const struct {
        const char* Name;
        TGridFilterType Type;
        std::function<void(TDedOzovedUrad&)> Before;
        int Count;
        TTexts Rows;      // column 1 afterwards, every row back in view
        int Outer, Inner; // the spans of the nodes of r1 and r2, -1 gone
    } Cases[] = {
        { "rows after the spans", ftHide, [](TDedOzovedUrad&) {}, 5, { u"r1", u"r2", u"r3", u"r4" }, 4, 2 },
        { "through the outer span", ftHide, [](TDedOzovedUrad&) {}, 4, { u"r1", u"r2", u"r3" }, 3, 2 },
        { "through the inner span", ftHide, [](TDedOzovedUrad&) {}, 3, { u"r1", u"r2" }, 2, 1 },
        { "the inner node with its rows", ftHide, [](TDedOzovedUrad&) {}, 2, { u"r1" }, 1, -1 },
        { "after a contracted node", ftHide, [](TDedOzovedUrad& H) { H.ContractNode(2); }, 3,
            { u"r1", u"r2", u"r3" }, 3, 2 },
        { "a contracted node", ftHide, [](TDedOzovedUrad& H) { H.ContractNode(2); }, 2, { u"r1" }, 1, -1 },
        { "a contracted node, suppressed", ftSuppress, [](TDedOzovedUrad& H) { H.ContractNode(2); }, 2, { u"r1" },
            1, -1 },
        { "a node with a row the program hid", ftHide, [](TDedOzovedUrad& H) { H.HideRow(3); }, 2, { u"r1" }, 1,
            -1 },
        { "a hidden row after the cut, in no cut span", ftHide, [](TDedOzovedUrad& H) { H.HideRow(5); }, 3,
            { u"r1", u"r2", u"r5" }, 2, 1 },
        // The narrow-down keeps the node rows and takes r3 to r6 out.
        { "a node with a row a filter pass took", ftHide, [](TDedOzovedUrad& H) { H.NarrowDown(u"r1", 1); }, 2,
            { u"r1", u"r4", u"r5", u"r6" }, 2, -1 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // r1 [r2 [r3] r4] r5 r6: a node over r1..r4 holding one over r2..r3.
        G.RemoveAllNodes();
        G.UnHideRowsAll();
        SetUp();
        G.SetFilterType(C.Type);
        G.AddNode(1, 4);
        G.AddNode(2, 2);
        C.Before(G);
        G.SetRowCount(C.Count);
        EXPECT_EQ(G.GetRowCount(), C.Count);
        G.NarrowDown(u"", 1);
        G.ExpandAll();
        G.UnHideRowsAll();
        EXPECT_EQ(Col(1), C.Rows);
        EXPECT_EQ(G.GetNodeSpan(1), C.Outer);
        EXPECT_EQ(C.Inner < 0 ? -1 : G.GetNodeSpan(2), C.Inner);
        EXPECT_EQ(G.GetNodeCount(), int(C.Outer > 0) + int(C.Inner > 0));
    }
}

// A lower row count is announced once, (count, new count), before any row
// changes, whichever road the cut takes: through nodes (a contracted
// node's rows come into view on the way, a count nobody asked for) or
// before rows out of view (the cut rows emptied before the count went
// down). The handler reads the last row as it was.
TEST_F(Nodes, ALowerRowCountIsAnnouncedOnceBeforeAnyRowChanges)
{
    const struct {
        const char* Name;
        TGridFilterType Type;
        std::function<void(TDedOzovedUrad&)> Before;
        int Count;
    } Cases[] = {
        { "no node, no row out of view", ftHide, [](TDedOzovedUrad&) {}, 5 },
        { "a row hidden after the cut", ftHide, [](TDedOzovedUrad& H) { H.HideRow(6); }, 4 },
        { "a contracted node in the cut", ftHide,
            [](TDedOzovedUrad& H) {
                H.AddNode(5, 2);
                H.ContractNode(5);
            },
            5 },
        { "a contracted node in the cut, suppressed", ftSuppress,
            [](TDedOzovedUrad& H) {
                H.AddNode(5, 2);
                H.ContractNode(5);
            },
            5 },
        { "an open node through the cut", ftHide, [](TDedOzovedUrad& H) { H.AddNode(4, 3); }, 5 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.OnRowCountChange = nullptr;
        G.RemoveAllNodes();
        G.UnHideRowsAll();
        SetUp();
        G.SetFilterType(C.Type);
        C.Before(G);
        const int Was = G.GetRowCount();
        const String Last = G.GetGridCell(1, Was - 1);
        ASSERT_FALSE(Last.empty());
        std::vector<std::string> Calls;
        G.OnRowCountChange = [&](TObject*, int From, int To) {
            Calls.push_back(std::to_string(From) + ">" + std::to_string(To) + " at " + std::to_string(G.GetRowCount())
                + " " + StringToUtf8(G.GetGridCell(1, G.GetRowCount() - 1)));
        };
        G.SetRowCount(C.Count);
        EXPECT_EQ(G.GetRowCount(), C.Count);
        EXPECT_EQ(Calls, std::vector<std::string>({ std::to_string(Was) + ">" + std::to_string(C.Count) + " at "
                             + std::to_string(Was) + " " + StringToUtf8(Last) }));
    }
    G.OnRowCountChange = nullptr;
}

// Rows added after a span's last row, before the next node row or after
// the last row, belong where that row belongs (a group's rows are those
// down to the next header), as far as its nodes are open: below a
// contracted node they stay in view, outside it.
TEST_F(Nodes, RowsAddedAfterTheLastRowJoinItsOpenNodes)
{
    G.AddNode(1, 2);
    G.AddNode(3, 2);
    G.InsertRows(3, 1);
    EXPECT_EQ(G.GetNodeSpan(1), 3);
    EXPECT_EQ(G.GetNodeSpan(4), 2);
    EXPECT_EQ(G.GetParentRow(3), 1);
    G.ContractNode(1);
    G.InsertRows(2, 1);
    EXPECT_EQ(G.GetNodeSpan(1), 3);
    EXPECT_EQ(G.GetParentRow(2), -1);

    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(int(Type));
        G.RemoveAllNodes();
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(4, 3);
        G.AddNode(5, 2);
        G.InsertRows(7, 1);
        EXPECT_EQ(G.GetNodeSpan(4), 4);
        EXPECT_EQ(G.GetNodeSpan(5), 3);
        EXPECT_EQ(G.GetParentRow(7), 5);
        G.ContractNode(5);
        G.InsertRows(G.GetRowCount(), 1);
        EXPECT_EQ(G.GetNodeSpan(4), 5);
        EXPECT_EQ(G.GetNodeSpan(5), 3);
        G.ContractNode(4);
        G.InsertRows(G.GetRowCount(), 1);
        EXPECT_EQ(G.GetNodeSpan(4), 5);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"" }));
        G.ExpandNode(4);
        G.ExpandNode(5);
        EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6", u"", u"", u"" }));
    }
}

// With the hidden cells the file holds the hidden columns and the rows of
// contracted nodes, but not the rows the filter passes took out; the view
// is the same afterwards.
struct NodesSavedWithHiddenCells : Nodes, ::testing::WithParamInterface<TGridFilterType> { };

TEST_P(NodesSavedWithHiddenCells, TheCsvWriterLeavesFilteredRowsOutAndTheViewAsItWas)
{
    testsupport::TempDir Dir;
    G.SetFilterType(GetParam());
    std::vector<TTexts> Rows;
    for (int r = 1; r <= 8; ++r)
        Rows.push_back({ String(), u"r" + IntToStr(r), u"h" + IntToStr(r) });
    Fill(Rows);
    G.HideColumn(2);
    G.SetSaveHiddenCells(true);
    G.AddNode(1, 3);
    G.AddNode(4, 3);
    G.ContractNode(1);
    // Two passes: r5 inside the open node, then r7 below the nodes.
    G.GetFilter()->Add(1, u"!r5", foNONE);
    G.SetFilterActive(true);
    G.GetFilter()->Add(1, u"!r7", foAND);
    G.ApplyFilter();
    const TTexts Before = Shown();
    ASSERT_EQ(Before, (TTexts { u"r1", u"r4", u"r6", u"r8" }));
    const int Level = G.GetFilterLevel();

    G.SaveToCSV(gridfiletest::P(Dir.path() / "all.csv"), false);
    const std::string File = gridfiletest::ReadBytes(Dir.path() / "all.csv");
    EXPECT_EQ(File,
        "H0,H1,H2\r\n\"\",r1,h1\r\n\"\",r2,h2\r\n\"\",r3,h3\r\n\"\",r4,h4\r\n\"\",r6,h6\r\n"
        "\"\",r8,h8\r\n");

    EXPECT_EQ(Shown(), Before);
    EXPECT_TRUE(G.GetNodeState(1));
    EXPECT_EQ(G.GetFilterLevel(), Level);
    EXPECT_EQ(G.GetColCount(), 2);
    // Both ways back still work: the filters' rows, then the node's.
    G.SetFilterActive(false);
    G.RemoveAllFilters();
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r4", u"r5", u"r6", u"r7", u"r8" }));
    G.ExpandNode(1);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6", u"r7", u"r8" }));
}

// A row the program hid itself is written with the hidden cells and stays
// hidden afterwards, and the filter keeps out exactly the row it kept out:
// the view is as it was before the save, whether the filter hides or
// suppresses rows.
TEST_P(NodesSavedWithHiddenCells, RowsTheProgramHidAreWrittenAndStayHidden)
{
    testsupport::TempDir Dir;
    G.SetFilterType(GetParam());
    G.SetSaveHiddenCells(true);
    G.HideRow(2);
    G.GetFilter()->Add(1, u"!r5", foNONE);
    G.SetFilterActive(true);
    const TTexts Before = Shown();
    ASSERT_EQ(Before, (TTexts { u"r1", u"r3", u"r4", u"r6" }));
    G.SaveToCSV(gridfiletest::P(Dir.path() / "all.csv"), false);
    EXPECT_EQ(gridfiletest::ReadBytes(Dir.path() / "all.csv"),
        "H0,H1\r\n\"\",r1\r\n\"\",r2\r\n\"\",r3\r\n\"\",r4\r\n\"\",r6\r\n");
    EXPECT_EQ(Shown(), Before);
    G.SetFilterActive(false);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4", u"r5", u"r6" }));
    G.UnHideRow(2);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
}

// The file a save with the hidden cells writes loads back into the rows it
// came from: the rows of a contracted node and a row the program hid take
// their own records (not the rows in view after them), a filter's row,
// which the file leaves out, keeps its texts, and the view is as it was.
TEST_P(NodesSavedWithHiddenCells, ItsOwnFileLoadsBackIntoTheRowsItCameFrom)
{
    testsupport::TempDir Dir;
    G.SetFilterType(GetParam());
    std::vector<TTexts> Rows;
    for (int r = 1; r <= 8; ++r)
        Rows.push_back({ String(), u"r" + IntToStr(r), u"h" + IntToStr(r) });
    Fill(Rows);
    G.HideColumn(2);
    G.SetSaveHiddenCells(true);
    G.AddNode(4, 3);
    G.ContractNode(4);
    G.HideRow(2);
    G.GetFilter()->Add(1, u"!r7", foNONE);
    G.SetFilterActive(true);
    const TTexts Before = Shown();
    ASSERT_EQ(Before, (TTexts { u"r1", u"r3", u"r4", u"r8" }));
    const String File = gridfiletest::P(Dir.path() / "all.csv");
    G.SaveToCSV(File, false);
    G.LoadFromCSV(File);
    EXPECT_EQ(Shown(), Before);
    EXPECT_TRUE(G.GetNodeState(3)); // row 2 out of view above it
    G.SetFilterActive(false);
    G.UnHideRow(2);
    G.ExpandNode(4);
    G.UnHideColumn(2);
    ASSERT_EQ(G.GetRowCount(), 9);
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(G.GetGridCell(1, r), u"r" + IntToStr(r)) << r;
        EXPECT_EQ(G.GetGridCell(2, r), u"h" + IntToStr(r)) << r;
    }
}

// The rows that come into view for a save with the hidden cells do not
// count into the last-row footer's sums when the footer leaves hidden rows
// out: the file holds the sums the grid shows, before and after.
TEST_F(Nodes, TheFooterIsWrittenAsShownWhileHiddenRowsComeIntoView)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Hide;
        String Sum;
    } Cases[] = {
        { "a row the program hid", [](TDedOzovedUrad& G) { G.HideRow(2); }, u"13.00" },
        { "a contracted node", [](TDedOzovedUrad& G) { G.AddNode(1, 3); G.ContractNode(1); }, u"10.00" },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        testsupport::TempDir Dir;
        G.UnHideRowsAll();
        G.GetFloatingFooter()->SetVisible(false);
        std::vector<TTexts> Rows;
        for (int r = 1; r <= 6; ++r)
            Rows.push_back({ String(), u"r" + IntToStr(r), IntToStr(r) });
        Fill(Rows);
        TFloatingFooter& F = *G.GetFloatingFooter();
        F.SetFooterStyle(fsFixedLastRow);
        F.SetVisible(true);
        F.SetCalculateHiddenRows(false);
        F.SetColumnCalc(2, acSUM);
        Case.Hide(G);
        G.CalcFooter(-1);
        const int Footer = G.GetRowCount() - 1;
        ASSERT_EQ(G.GetCells(2, Footer), Case.Sum);
        G.SetSaveHiddenCells(true);
        G.SaveToCSV(gridfiletest::P(Dir.path() / "all.csv"), false);
        const std::string File = gridfiletest::ReadBytes(Dir.path() / "all.csv");
        EXPECT_TRUE(File.ends_with("," + StringToUtf8(Case.Sum) + "\r\n")) << File;
        EXPECT_EQ(G.GetCells(2, Footer), Case.Sum);
    }
}

INSTANTIATE_TEST_SUITE_P(FilterTypes, NodesSavedWithHiddenCells, ::testing::Values(ftHide, ftSuppress));

} // namespace

// A grid that goes frees the objects it owns in every stored cell, also
// with node rows while a row and a column are hidden.
TEST(GridNodesLifetime, AGridWithNodesFreesItsObjectsInHiddenLines)
{
    struct TCounted : TObject {
        int* Freed;
        explicit TCounted(int* F) : Freed(F) { }
        ~TCounted() override { ++*Freed; }
    };
    int Freed = 0, Made = 0;
    {
        TDedOzovedUrad G(nullptr);
        G.SetColCount(4);
        G.SetRowCount(6);
        G.SetFixedRows(1);
        G.SetOwnsObjects(true);
        G.AddNode(1, 2);
        for (int r = 1; r < 6; ++r)
            for (int c = 1; c < 4; ++c, ++Made)
                G.SetObjects(c, r, new TCounted(&Freed));
        G.HideColumn(2);
        G.HideRow(4);
    }
    EXPECT_EQ(Freed, Made);
}

// The nodes live in the node column's cells: when that column goes (a
// lower column count or its removal) they go as RemoveAllNodes takes them,
// each opened first, so no row stays out of view inside a node nobody can
// open any more. Rows the program hid stay hidden; the column raised again
// is a new, empty one, and nodes can be added there.
TEST_F(Nodes, TheNodeColumnGoingTakesTheNodesAndShowsTheirRows)
{
    const struct {
        const char* Name;
        TGridFilterType Type;
        std::function<void(TDedOzovedUrad&)> Cut;
    } Cases[] = {
        { "a lower column count", ftHide, [](TDedOzovedUrad& H) { H.SetColCount(2); } },
        { "a lower column count, suppressed", ftSuppress, [](TDedOzovedUrad& H) { H.SetColCount(2); } },
        { "the count down to the node column alone", ftHide, [](TDedOzovedUrad& H) { H.SetColCount(1); } },
        { "the node column removed", ftHide, [](TDedOzovedUrad& H) { H.RemoveCols(2, 1); } },
        { "the node column removed, suppressed", ftSuppress, [](TDedOzovedUrad& H) { H.RemoveCols(2, 1); } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad H { nullptr };
        H.SetFilterType(C.Type);
        H.SetColCount(4);
        H.SetRowCount(7);
        H.SetFixedRows(1);
        for (int r = 1; r <= 6; ++r) {
            H.SetCellEx(0, r, u"k" + IntToStr(r));
            H.SetCellEx(1, r, u"r" + IntToStr(r));
        }
        H.GetCellNode()->SetNodeColumn(2);
        // r1 [r2 [r3] r4] r5 [r6], r5 hidden by the program, all contracted.
        H.AddNode(1, 4);
        H.AddNode(2, 2);
        H.AddNode(6, 1);
        H.HideRow(5);
        H.ContractNode(2);
        H.ContractNode(1);
        ASSERT_EQ(H.GetNodeCount(), 3);
        C.Cut(H);
        EXPECT_EQ(H.GetNodeCount(), 0);
        TTexts InView;
        for (int i = H.GetFixedRows(); i < H.GetRowCount(); ++i)
            if (H.GetRowHeights(i) > 0)
                InView.push_back(H.GetCellEx(0, i));
        EXPECT_EQ(InView, (TTexts { u"k1", u"k2", u"k3", u"k4", u"k6" }));
        for (int i = H.GetFixedRows(); i < H.GetRowCount(); ++i)
            EXPECT_FALSE(H.IsNode(i)) << "row " << i;
        H.UnHideRowsAll();
        ASSERT_EQ(H.GetRowCount(), 7);
        // With no node column in the grid a node has nowhere to stand: none
        // is made (it was counted, and its graphic put past the row's cells).
        if (H.GetAllColCount() <= 2) {
            H.AddNode(2, 3);
            EXPECT_EQ(H.GetNodeCount(), 0);
            EXPECT_FALSE(H.IsNode(2));
        }
        H.SetColCount(4);
        for (int i = H.GetFixedRows(); i < H.GetRowCount(); ++i)
            EXPECT_EQ(H.GetCellType(2, i), ctEmpty) << "row " << i;
        H.AddNode(2, 3);
        H.ContractNode(2);
        EXPECT_EQ(H.GetNodeCount(), 1);
        EXPECT_EQ(H.GetRowCount(), C.Type == ftHide ? 5 : 7);
    }
}

// An area based on a node row reads as that row alone while the node is
// contracted, but it still holds the rows below: taken apart then, from
// its base or from a covered cell a suppressing filter keeps in view, it
// comes apart whole. The rows read their own texts when the node opens
// again, and a write there lands in its own row.
TEST_F(Nodes, AnAreaSplitWhileItsNodeIsContractedComesApartWhole)
{
    struct TCase {
        const char* Name;
        TGridFilterType Type;
        int Wide;
        std::function<void(TDedOzovedUrad&)> Split;
    } const Cases[] = {
        { "hidden rows, one column, split at the base", ftHide, 1, [](TDedOzovedUrad& G) { G.SplitCells(1, 1); } },
        { "hidden rows, two columns, split at the base", ftHide, 2, [](TDedOzovedUrad& G) { G.SplitCells(1, 1); } },
        { "suppressed rows, one column, split at the base", ftSuppress, 1, [](TDedOzovedUrad& G) { G.SplitCells(1, 1); } },
        { "suppressed rows, two columns, split at a covered cell", ftSuppress, 2,
            [](TDedOzovedUrad& G) { G.SplitCells(1, 3); } },
        { "hidden rows, the column's areas split", ftHide, 1, [](TDedOzovedUrad& G) { G.SplitColumnCells(1); } },
        { "suppressed rows, the column's areas split", ftSuppress, 2, [](TDedOzovedUrad& G) { G.SplitColumnCells(1); } },
        { "hidden rows, the node row's areas split", ftHide, 1, [](TDedOzovedUrad& G) { G.SplitRowCells(1); } },
        { "hidden rows, every area split", ftHide, 1, [](TDedOzovedUrad& G) { G.SplitAllCells(); } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        G.SplitAllCells();
        SetUp();
        G.SetColCount(3);
        for (int r = 1; r <= 6; ++r)
            G.SetCells(2, r, u"s" + IntToStr(r));
        G.SetFilterType(C.Type);
        G.AddNode(1, 3);
        G.MergeCells(1, 1, C.Wide, 3);
        G.ContractNode(1);
        C.Split(G);
        G.ExpandNode(1);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 2; ++c) {
                EXPECT_FALSE(G.IsMergedCell(c, r)) << "cell " << c << "," << r;
                EXPECT_EQ(G.GetCells(c, r), (c == 1 ? u"r" : u"s") + IntToStr(r)) << "cell " << c << "," << r;
            }
        G.SetCells(1, 2, u"x");
        EXPECT_EQ(G.GetGridCell(1, 2), u"x");
        EXPECT_EQ(G.GetGridCell(1, 1), u"r1");
        G.RemoveAllNodes();
        G.SetFilterType(ftHide);
    }
}

// A cell of a node row keeps a collapse mark from the node's contraction
// (here the cell had properties then); an area merged over it while the
// node is contracted is a new one and shows over every row of it in view:
// the node row and, past the node's rows, row 3 (display row 2).
TEST_F(Nodes, AnAreaMergedOverAContractedNodeRowShowsWhole)
{
    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(int(Type));
        G.SplitAllCells();
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(1, 2);
        G.GetCellProperties(1, 1)->SetBrushColor(clRed);
        G.ContractNode(1);
        const int Row3 = G.DisplRowIndex(StoredRowOf(3)).Value;
        G.MergeCells(1, 1, 1, Row3);
        EXPECT_TRUE(G.IsMergedCell(1, 1));
        EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, Row3 - 1));
        EXPECT_EQ(G.GetCells(1, Row3), u"r1");
        G.ExpandNode(1);
        EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 2));
        G.RemoveAllNodes();
        G.SetFilterType(ftHide);
    }
}

// A save with the hidden cells opens the contracted nodes for the file and
// closes them again: an area on a node row reads afterwards as before, one
// merged while the node was contracted whole, one merged before collapsed
// onto the node row. The next contraction by hand collapses both.
TEST_F(Nodes, ASaveWithHiddenCellsLeavesTheAreasOnAContractedNodeRowAsTheyRead)
{
    testsupport::TempDir Dir;
    const struct {
        bool MergedClosed;
        bool Whole; // read whole after the save
    } Cases[] = { { true, true }, { false, false } };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << int(Type) << " merged while contracted " << C.MergedClosed);
            G.SplitAllCells();
            SetUp();
            G.SetFilterType(Type);
            G.SetSaveHiddenCells(true);
            G.AddNode(1, 2);
            if (!C.MergedClosed)
                G.MergeCells(1, 1, 1, 3);
            G.ContractNode(1);
            const int Row3 = G.DisplRowIndex(StoredRowOf(3)).Value;
            if (C.MergedClosed)
                G.MergeCells(1, 1, 1, Row3);
            const TPoint Before = G.CellSpan(1, 1);
            ASSERT_EQ(Before, C.Whole ? TPoint(0, Row3 - 1) : TPoint(0, 0));

            G.SaveToCSV(gridfiletest::P(Dir.path() / "all.csv"), false);
            EXPECT_TRUE(G.GetNodeState(1));
            EXPECT_EQ(G.CellSpan(1, 1), Before);
            EXPECT_EQ(G.GetCells(1, Row3), u"r1"); // covered, whole or collapsed

            G.ExpandNode(1);
            EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 2));
            G.ContractNode(1);
            EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 0));
            G.RemoveAllNodes();
            G.SetSaveHiddenCells(false);
            G.SetFilterType(ftHide);
        }
}

// ContractAll closes the nodes that are open: a node contracted already
// stays as it was, and so do the areas on its row (one merged while it was
// contracted whole, one merged before collapsed onto it), whether the grid
// hides the rows or suppresses them, though a hiding grid opens every node
// to close them in order. The next contraction by hand collapses both.
TEST_F(Nodes, ContractAllLeavesTheAreasOnAContractedNodeRowAsTheyRead)
{
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const bool MergedClosed : { true, false }) {
            SCOPED_TRACE(testing::Message() << int(Type) << " merged while contracted " << MergedClosed);
            G.SplitAllCells();
            SetUp();
            G.SetFilterType(Type);
            // r1 [r2] r3 r4 [r5] r6: the node of r4 is open, so ContractAll
            // has work to do.
            G.AddNode(1, 2);
            G.AddNode(4, 2);
            if (!MergedClosed)
                G.MergeCells(1, 1, 1, 3);
            G.ContractNode(1);
            const int Row3 = G.DisplRowIndex(StoredRowOf(3)).Value;
            if (MergedClosed)
                G.MergeCells(1, 1, 1, Row3);
            const TPoint Before = G.CellSpan(1, 1);
            ASSERT_EQ(Before, MergedClosed ? TPoint(0, Row3 - 1) : TPoint(0, 0));

            G.ContractAll();
            ASSERT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4", u"r6" }));
            EXPECT_TRUE(G.GetNodeState(1));
            EXPECT_EQ(G.CellSpan(1, 1), Before);
            EXPECT_EQ(G.IsMergedCell(1, 1), MergedClosed);
            EXPECT_EQ(G.GetCells(1, Row3), u"r1"); // covered, whole or collapsed

            G.ExpandNode(1);
            EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 2));
            G.ContractNode(1);
            EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 0));
            G.RemoveAllNodes();
            G.SetFilterType(ftHide);
        }
}

// The base of an area collapsed onto its contracted node's row cleared
// alone: the area holds the rows below too, so it stays with its text
// emptied, as an area reaching out of the cleared cells does; the rows
// below stay bound to it and read their own texts once it is split.
TEST_F(Nodes, ClearingTheBaseOfACollapsedAreaKeepsTheArea)
{
    for (TGridFilterType Type : { ftHide, ftSuppress }) {
        SCOPED_TRACE(int(Type));
        G.SplitAllCells();
        SetUp();
        G.SetFilterType(Type);
        G.AddNode(1, 3);
        G.MergeCells(1, 1, 1, 3);
        G.ContractNode(1);
        G.ClearRect(1, 1, 1, 1);
        G.ExpandNode(1);
        EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 2));
        EXPECT_EQ(G.GetCells(1, 3), u"");
        G.SplitCells(1, 1);
        EXPECT_EQ((TTexts { G.GetCells(1, 1), G.GetCells(1, 2), G.GetCells(1, 3) }), (TTexts { u"", u"r2", u"r3" }));
        EXPECT_FALSE(G.IsMergedCell(1, 2));
        G.RemoveAllNodes();
        G.SetFilterType(ftHide);
    }
}

// The program's hiding and a contracted node are two reasons for a row to
// be out of view, and each member takes back only its own: a row the
// program shows again inside a contracted node stays out until the node
// opens, the node's rows stay with it through UnHideRowsAll, and a row the
// program hid stays hidden when a node opens over it. r2 heads r3 to r5.
TEST_F(Nodes, TheProgramsHidingAndAContractedNodeEachKeepTheirOwnRows)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Before; // before the node contracts
        std::function<void(TDedOzovedUrad&)> While;  // while it is contracted
        TTexts Contracted, Expanded;
    } Cases[] = {
        { "UnHideRow inside the node", [](TDedOzovedUrad& g) { g.HideRow(4); },
            [](TDedOzovedUrad& g) { g.UnHideRow(4); }, { u"r1", u"r2", u"r6" },
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" } },
        { "UnHideRows over the node's rows and one after", [](TDedOzovedUrad& g) { g.HideRows(4, 6); },
            [](TDedOzovedUrad& g) { g.UnHideRows(4, 6); }, { u"r1", u"r2", u"r6" },
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" } },
        { "UnHideRowsAll with a row hidden inside and one outside",
            [](TDedOzovedUrad& g) {
                g.HideRow(4);
                g.HideRow(6);
            },
            [](TDedOzovedUrad& g) { g.UnHideRowsAll(); }, { u"r1", u"r2", u"r6" },
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" } },
        { "UnHideRowsAll with nothing the program hid", [](TDedOzovedUrad&) {},
            [](TDedOzovedUrad& g) { g.UnHideRowsAll(); }, { u"r1", u"r2", u"r6" },
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" } },
        { "HideRow of a row after the node", [](TDedOzovedUrad&) {}, [](TDedOzovedUrad& g) { g.HideRow(6); },
            { u"r1", u"r2" }, { u"r1", u"r2", u"r3", u"r4", u"r5" } },
        { "HideRowsEx of rows after the node", [](TDedOzovedUrad&) {},
            [](TDedOzovedUrad& g) { g.HideRowsEx(1, 1); }, { u"r2", u"r6" },
            { u"r2", u"r3", u"r4", u"r5", u"r6" } },
    };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(C.Name) + (Type == ftHide ? ", hiding" : ", suppressing"));
            SetUp();
            G.SetFilterType(Type);
            G.AddNode(2, 4);
            C.Before(G);
            G.ContractNode(2);
            C.While(G);
            EXPECT_EQ(Shown(), C.Contracted);
            EXPECT_TRUE(G.GetNodeState(G.DisplRowIndex(StoredRowOf(2))));
            G.ExpandNode(2);
            EXPECT_EQ(Shown(), C.Expanded);
            G.ContractNode(2);
            EXPECT_EQ(Shown(), C.Contracted);
            G.RemoveAllNodes();
            G.UnHideRowsAll();
            EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            G.SetFilterType(ftHide);
        }
}

// In a suppressing grid a contracted node's rows stay in view at height 0:
// one the program hides there stays hidden when the node opens, and shown
// again while the node is contracted it stays without height.
TEST_F(Nodes, ARowTheProgramHidInsideASuppressedNodeStaysOutWhenItOpens)
{
    G.SetFilterType(ftSuppress);
    G.AddNode(2, 4);
    G.ContractNode(2);
    G.HideRow(4);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r6" }));
    G.ExpandNode(2);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r5", u"r6" }));
    G.ContractNode(2);
    G.UnHideRow(4);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r6" }));
    G.ExpandNode(2);
    EXPECT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
    G.RemoveAllNodes();
    G.SetFilterType(ftHide);
}

// A node contracted inside another shows as expanded once the outer node
// closes over it (or opens again, or every node opens): an area based on
// its row then shows whole over the rows in view, as on any expanded
// node. A collapse kept from its own contraction would leave the covered
// cell of the row below outside its area's rectangle, and the node's own
// expansion, a no-op for a node that shows expanded, would never end it.
TEST_F(Nodes, AnAreaOnAnInnerNodeRowShowsWholeOnceTheInnerNodeShowsExpanded)
{
    testsupport::TempDir Dir;
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Open;
    } const Cases[] = {
        { "the outer node opened", [](TDedOzovedUrad& H) { H.ExpandNode(1); } },
        { "every node opened", [](TDedOzovedUrad& H) { H.ExpandAll(); } },
        { "the nodes removed", [](TDedOzovedUrad& H) { H.RemoveAllNodes(); } },
    };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const TCase& C : Cases) {
            SCOPED_TRACE(testing::Message() << int(Type) << " " << C.Name);
            G.SplitAllCells();
            SetUp();
            G.SetFilterType(Type);
            // r1 [r2 [r3] r4]: the area on column 1 of r2 and r3.
            G.AddNode(1, 4);
            G.AddNode(2, 2);
            G.MergeCells(1, 2, 1, 2);
            G.ContractNode(2);
            ASSERT_EQ(G.CellSpan(1, 2), TPoint(0, 0));
            G.ContractNode(1);
            C.Open(G);
            G.ExpandNode(2);
            ASSERT_EQ(Shown(), (TTexts { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
            EXPECT_EQ(G.CellSpan(1, 2), TPoint(0, 1));
            EXPECT_EQ(G.CellSpan(1, 3), TPoint(0, 1));
            EXPECT_EQ(G.BaseCell(1, 3), TPoint(1, 2));
            // Writes through the covered cell reach the base; the row below
            // takes its own.
            G.SetCells(1, 3, u"x");
            G.SetCells(1, 4, u"y");
            EXPECT_EQ(G.GetCells(1, 2), u"x");
            G.SaveToCSV(gridfiletest::P(Dir.path() / "all.csv"), false);
            EXPECT_EQ(gridfiletest::ReadBytes(Dir.path() / "all.csv"),
                "H0,H1\r\n\"\",r1\r\n\"\",x\r\n\"\",x\r\n\"\",y\r\n\"\",r5\r\n\"\",r6\r\n");
            // The inner node contracted again collapses the area once more.
            if (G.IsNode(2)) {
                G.ContractNode(2);
                EXPECT_EQ(G.CellSpan(1, 2), TPoint(0, 0));
                G.ExpandNode(2);
                EXPECT_EQ(G.CellSpan(1, 2), TPoint(0, 1));
            }
            G.SplitCells(1, 2);
            EXPECT_EQ(G.GetCells(1, 3), u"r3");
            G.RemoveAllNodes();
            G.SetFilterType(ftHide);
        }
}

// A contracted node given a new span by the program opens over its old
// span and closes over the new one for that work alone: an area merged
// while it was contracted still shows whole afterwards (over the row the
// node let go too), one merged before stays collapsed onto the node row.
// The next contraction by hand collapses both.
TEST_F(Nodes, ANewSpanLeavesTheAreasOnAContractedNodeRowAsTheyRead)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Respan;
    } const Ways[] = {
        { "SetNodeSpan", [](TDedOzovedUrad& H) { H.SetNodeSpan(1, 2); } },
        { "UpdateNodeSpan", [](TDedOzovedUrad& H) { H.UpdateNodeSpan(1, -1); } },
    };
    for (TGridFilterType Type : { ftHide, ftSuppress })
        for (const TCase& W : Ways)
            for (const bool MergedClosed : { true, false }) {
                SCOPED_TRACE(testing::Message() << int(Type) << " " << W.Name << " merged while contracted "
                                                << MergedClosed);
                G.SplitAllCells();
                SetUp();
                G.SetFilterType(Type);
                G.AddNode(1, 3);
                if (!MergedClosed)
                    G.MergeCells(1, 1, 1, 4);
                G.ContractNode(1);
                if (MergedClosed)
                    G.MergeCells(1, 1, 1, G.DisplRowIndex(StoredRowOf(4)).Value);
                W.Respan(G);
                ASSERT_EQ(G.GetNodeSpan(1), 2);
                ASSERT_TRUE(G.GetNodeState(1));
                EXPECT_EQ(Shown(), (TTexts { u"r1", u"r3", u"r4", u"r5", u"r6" }));
                const int Row4 = G.DisplRowIndex(StoredRowOf(4)).Value;
                EXPECT_EQ(G.CellSpan(1, 1), MergedClosed ? TPoint(0, Row4 - 1) : TPoint(0, 0));
                EXPECT_EQ(G.GetCells(1, Row4), u"r1");
                G.ExpandNode(1);
                EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 3));
                G.ContractNode(1);
                EXPECT_EQ(G.CellSpan(1, 1), TPoint(0, 0));
                G.RemoveAllNodes();
                G.SetFilterType(ftHide);
            }
}

// Every clear by program that can reach an area collapsed onto its
// contracted node's row empties texts and looks and leaves the area alone:
// it holds the node's rows out of view, so it stays collapsed while the node
// is contracted, the rows below still bound to it, and shows whole once the
// node opens. Column 0 is a fixed column holding the node, so the clears of
// the normal cells leave the node in place; the rows cleared alone are the
// node's suppressed ones (none is in view when the node hides its rows).
TEST_F(Nodes, AClearLeavesAnAreaCollapsedOntoAContractedNodeRowWhole)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&, int Wide, int LastInSpan)> Clear;
        bool BelowOnly = false; // clears the node's rows below its row alone
    } const Cases[] = {
        { "ClearCols", [](TDedOzovedUrad& G, int W, int) { G.ClearCols(1, W); } },
        { "ClearNormalCols", [](TDedOzovedUrad& G, int W, int) { G.ClearNormalCols(1, W); } },
        { "ClearRect over the span", [](TDedOzovedUrad& G, int W, int L) { G.ClearRect(1, 1, W, L); } },
        { "ClearRect over every row", [](TDedOzovedUrad& G, int W, int) { G.ClearRect(1, 0, W, G.GetRowCount() - 1); } },
        { "ClearRect of the base", [](TDedOzovedUrad& G, int, int) { G.ClearRect(1, 1, 1, 1); } },
        { "ClearRect of a covered row", [](TDedOzovedUrad& G, int W, int L) { G.ClearRect(1, L, W, L); } },
        { "ClearNormalRows over the span", [](TDedOzovedUrad& G, int, int L) { G.ClearNormalRows(1, L); } },
        { "ClearNormalCells", [](TDedOzovedUrad& G, int, int) { G.ClearNormalCells(); } },
        { "ClearRows of the rows below the node row",
            [](TDedOzovedUrad& G, int, int L) {
                if (L > 1)
                    G.ClearRows(2, L - 1);
            },
            true },
        { "ClearSelection of a range",
            [](TDedOzovedUrad& G, int W, int L) {
                G.SetSelection(TGridRect { 1, 1, W, L });
                G.ClearSelection();
            } },
        { "ClearSelection of the rows below the node row",
            [](TDedOzovedUrad& G, int, int L) {
                G.GetMouseActions()->SetDisjunctRowSelect(true);
                for (int r = 2; r <= L; ++r)
                    G.SetRowSelect(r, true);
                G.ClearSelection();
                G.GetMouseActions()->SetDisjunctRowSelect(false);
            },
            true },
        { "ClearSelection of the columns",
            [](TDedOzovedUrad& G, int W, int) {
                G.GetMouseActions()->SetDisjunctColSelect(true);
                for (int c = 1; c <= W; ++c)
                    G.SetColSelect(c, true);
                G.ClearSelection();
                G.GetMouseActions()->SetDisjunctColSelect(false);
            } },
    };
    for (const TCase& C : Cases)
        for (TGridFilterType Type : { ftHide, ftSuppress })
            for (int Wide : { 1, 2 }) {
                SCOPED_TRACE(testing::Message() << C.Name << ", filter type " << int(Type) << ", " << Wide << " wide");
                G.RemoveAllNodes();
                G.SplitAllCells();
                SetUp();
                G.SetColCount(4);
                G.SetFixedCols(1);
                for (int r = 1; r <= 6; ++r)
                    G.SetCells(2, r, u"s" + IntToStr(r));
                G.SetFilterType(Type);
                G.AddNode(1, 3);
                G.MergeCells(1, 1, Wide, 3);
                G.SetColors(1, 1, clRed);
                G.ContractNode(1);
                const int LastInSpan = G.DisplRowIndex(StoredRowOf(4)).Value - 1;
                C.Clear(G, Wide, LastInSpan);

                ASSERT_TRUE(G.IsNode(1));
                EXPECT_TRUE(G.GetNodeState(1));
                EXPECT_EQ(G.CellSpan(1, 1), TPoint(Wide - 1, 0));
                EXPECT_EQ(G.IsMergedCell(1, 1), Wide > 1);
                for (int r = 2; r <= LastInSpan; ++r) {
                    EXPECT_FALSE(G.IsBaseCell(1, r)) << "row " << r;
                    EXPECT_EQ(G.CellSpan(1, r), TPoint(Wide - 1, 0)) << "row " << r;
                }
                // A covered row cleared empties its area's base.
                const String Text = C.BelowOnly && LastInSpan == 1 ? u"r1" : u"";
                EXPECT_EQ(G.GetCells(1, 1), Text);

                G.ExpandNode(1);
                EXPECT_EQ(G.CellSpan(1, 1), TPoint(Wide - 1, 2));
                for (int r = 1; r <= 3; ++r)
                    for (int c = 1; c <= Wide; ++c) {
                        EXPECT_TRUE(G.IsMergedCell(c, r)) << "cell " << c << "," << r;
                        EXPECT_EQ(G.GetCells(c, r), Text) << "cell " << c << "," << r;
                    }
                // The area comes apart whole.
                G.SplitCells(1, 1);
                EXPECT_FALSE(G.IsMergedCell(1, 3));
                G.SetFilterType(ftHide);
                G.SetFixedCols(0);
            }
}

// A row colour reset frees the properties left holding nothing but
// defaults; a cell of an area collapsed onto its contracted node's row, or
// bound to one from the node's rows below, holds its part in the area: the
// reset leaves it, and the area shows whole once the node opens.
TEST_F(Nodes, ResettingARowColourLeavesAnAreaCollapsedOntoAContractedNodeRow)
{
    using TReset = void (TDedOzovedUrad::*)(int, TColor);
    struct TCase {
        const char* Name;
        TReset Set;
    } const Cases[] = {
        { "RowColor", &TDedOzovedUrad::SetRowColor },
        { "RowColorTo", &TDedOzovedUrad::SetRowColorTo },
        { "RowFontColor", &TDedOzovedUrad::SetRowFontColor },
    };
    for (const TCase& C : Cases)
        for (TGridFilterType Type : { ftHide, ftSuppress })
            for (int Wide : { 1, 2 }) {
                SCOPED_TRACE(testing::Message() << C.Name << ", filter type " << int(Type) << ", " << Wide << " wide");
                G.RemoveAllNodes();
                G.SplitAllCells();
                SetUp();
                G.SetColCount(4);
                G.SetFilterType(Type);
                G.AddNode(1, 3);
                G.MergeCells(1, 1, Wide, 3);
                G.ContractNode(1);
                const int LastInSpan = G.DisplRowIndex(StoredRowOf(4)).Value - 1;
                for (int r = 1; r <= LastInSpan; ++r) {
                    (G.*C.Set)(r, clRed);
                    (G.*C.Set)(r, clNone);
                }
                EXPECT_EQ(G.CellSpan(1, 1), TPoint(Wide - 1, 0));
                for (int r = 2; r <= LastInSpan; ++r)
                    EXPECT_FALSE(G.IsBaseCell(1, r)) << "row " << r;
                G.ExpandNode(1);
                EXPECT_EQ(G.CellSpan(1, 1), TPoint(Wide - 1, 2));
                for (int r = 1; r <= 3; ++r)
                    for (int c = 1; c <= Wide; ++c) {
                        EXPECT_TRUE(G.IsMergedCell(c, r)) << "cell " << c << "," << r;
                        EXPECT_EQ(G.GetCells(c, r), u"r1") << "cell " << c << "," << r;
                    }
                G.SetFilterType(ftHide);
            }
}

namespace {

// A row's level is its place in the outline, not a look of its node-column
// cell: two cells exchanged leave every row's level, parent and node where
// they were, and the grid's whole cell stream still gives the node the span
// of its rows. Node column 0, r1 over r2 and r3, r2 over r3.
TEST_F(Nodes, SwappedCellsLeaveTheRowsLevelsWhereTheyStand)
{
    struct {
        const char* Name;
        TGridCoord From, To;
    } const Cases[] = {
        { "a child's node cell with another column's cell past the node", { 0, 3 }, { 1, 5 } },
        { "a child's node cell with a node cell past the node", { 0, 3 }, { 0, 5 } },
        { "an inner child's node cell with an outer child's", { 0, 3 }, { 0, 4 } },
        { "a child's node cell with its own row's other cell", { 1, 4 }, { 0, 4 } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetUp();
        G.RemoveAllNodes();
        G.AddNode(1, 4); // r1 over r2 to r4
        G.AddNode(2, 2); // r2 over r3
        std::vector<std::pair<int, int>> Outline;
        for (int r = 1; r <= 6; ++r)
            Outline.push_back({ G.GetCellProperties(0, r)->GetNodeLevel(), G.GetParentRow(r) });
        const String From = G.GetGridCell(Case.From.X, Case.From.Y), To = G.GetGridCell(Case.To.X, Case.To.Y);
        G.SwapCells(Case.From, Case.To);
        EXPECT_EQ(G.GetGridCell(Case.From.X, Case.From.Y), To);
        EXPECT_EQ(G.GetGridCell(Case.To.X, Case.To.Y), From);
        for (int r = 1; r <= 6; ++r) {
            EXPECT_EQ(G.GetCellProperties(0, r)->GetNodeLevel(), Outline[std::size_t(r - 1)].first) << r;
            EXPECT_EQ(G.GetParentRow(r), Outline[std::size_t(r - 1)].second) << r;
        }
        EXPECT_EQ(G.GetNodeSpan(1), 4);
        EXPECT_EQ(G.GetNodeSpan(2), 2);
        TMemoryStream M;
        G.SaveToBinStream(M);
        M.SetPosition(0);
        TDedOzovedUrad H { nullptr };
        H.LoadFromBinStream(M);
        ASSERT_EQ(H.GetNodeCount(), 2);
        EXPECT_EQ(H.GetNodeSpan(1), 4);
        EXPECT_EQ(H.GetNodeSpan(2), 2);
    }
}

} // namespace
