#include <gtest/gtest.h>

#include <algorithm>

#include "tests/grid/views/GridViewsTest.h"

using namespace gridviewstest;

namespace {

using TCells = std::vector<TPoint>;

// A grid that records the search notifications (not the per-row ones).
class THookGrid : public TDedOzovedUrad {
public:
    using TDedOzovedUrad::TDedOzovedUrad;
    void ExportNotification(TGridExportState AState, int) override
    {
        if (AState != esExportFindRow)
            States.push_back(AState);
    }
    std::vector<TGridExportState> States;
};

struct Find : TViewsGrid {
    // Every match in walking order: FindFirst, then FindNext until it fails
    // or, past the range's end, comes round to a match met before.
    TCells Walk(const String& s, TFindParams P)
    {
        TCells r;
        for (TPoint p = G.FindFirst(s, P); p.X != -1 && r.size() < 20; p = G.FindNext()) {
            if (std::find(r.begin(), r.end(), p) != r.end())
                break;
            r.push_back(p);
        }
        return r;
    }
    // "k" in (0,1), (2,1), (1,2), (0,3).
    void FillK() { Fill({ { u"k", u".", u"k" }, { u".", u"k", u"." }, { u"k", u".", u"." } }); }
};

TEST_F(Find, TheFourWalkingOrdersVisitEveryMatchOnce)
{
    FillK();
    struct {
        const char* Name;
        TFindParams P;
        TCells Expected;
    } const Cases[] = {
        { "down the columns", {}, { { 0, 1 }, { 0, 3 }, { 1, 2 }, { 2, 1 } } },
        { "along the rows", { fnDirectionLeftRight }, { { 0, 1 }, { 2, 1 }, { 1, 2 }, { 0, 3 } } },
        { "up the columns", { fnBackward }, { { 2, 1 }, { 1, 2 }, { 0, 3 }, { 0, 1 } } },
        { "back along the rows", { fnBackward, fnDirectionLeftRight }, { { 0, 3 }, { 1, 2 }, { 2, 1 }, { 0, 1 } } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Walk(u"k", Case.P), Case.Expected);
    }
}

TEST_F(Find, ParametersDecideWhatMatches)
{
    Fill({ { u"Apple", u"pineapple", u"<b>Ap</b>ple" }, { u"apple pie", u"\u00C9t\u00E9", u"ap" } });
    struct {
        const char* Name;
        String Text;
        TFindParams P;
        TPoint Expected;
        int FindCol { 0 };
        int FindRow { 0 };
    } const Cases[] = {
        { "case ignored", u"apple", {}, { 0, 1 } },
        { "match case", u"apple", { fnMatchCase }, { 0, 2 } },
        { "whole text", u"apple", { fnMatchFull }, { 0, 1 } },
        { "whole text and case", u"apple", { fnMatchFull, fnMatchCase }, { -1, -1 } },
        { "at the start", u"app", { fnMatchStart, fnMatchCase }, { 0, 2 } },
        { "not at the start", u"pie", { fnMatchStart }, { -1, -1 } },
        { "expression", u"ap*e", { fnMatchRegular }, { 0, 1 } },
        { "accents kept", u"ete", {}, { -1, -1 } },
        { "accents ignored", u"ete", { fnIgnoreAccents }, { 1, 2 } },
        { "markup counts", u"apple", { fnFindInPresetCol }, { -1, -1 }, 2 },
        { "markup ignored", u"apple", { fnFindInPresetCol, fnIgnoreHTMLTags }, { 2, 1 }, 2 },
        { "fixed row left out", u"h1", {}, { -1, -1 } },
        { "fixed row searched", u"h1", { fnIncludeFixed }, { 1, 0 } },
        { "one row", u"ap", { fnFindInPresetRow, fnMatchFull }, { 2, 2 }, 0, 2 },
        { "preset column outside", u"ap", { fnFindInPresetCol }, { -1, -1 }, 7 },
        { "preset row outside", u"ap", { fnFindInPresetRow }, { -1, -1 }, 0, -1 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.SetFindCol(Case.FindCol);
        G.SetFindRow(Case.FindRow);
        EXPECT_EQ(G.FindFirst(Case.Text, Case.P), Case.Expected);
    }
    // Only the selected block.
    G.SelectCells(1, 1, 2, 2);
    EXPECT_EQ(G.FindFirst(u"apple", { fnSelectedCells }), (TPoint { 1, 1 }));
    // Ignored columns are passed over along the rows; down the columns
    // every column is tested.
    G.GetIgnoreColumns()->Add(0);
    EXPECT_EQ(G.FindFirst(u"apple", { fnDirectionLeftRight }), (TPoint { 1, 1 }));
    EXPECT_EQ(G.FindFirst(u"apple", {}), (TPoint { 0, 1 }));
    // Kept to one row, as asked: down the columns, so every column.
    G.SetFindRow(1);
    EXPECT_EQ(G.FindFirst(u"apple", { fnFindInPresetRow }), (TPoint { 0, 1 }));
    EXPECT_EQ(G.FindFirst(u"apple", { fnFindInPresetRow, fnDirectionLeftRight }), (TPoint { 1, 1 }));
    // The list holds stored columns: with column 0 hidden, the ignored
    // stored column 1 is shown column 0.
    G.GetIgnoreColumns()->Clear();
    G.GetIgnoreColumns()->Add(1);
    G.HideColumn(0);
    EXPECT_EQ(G.FindFirst(u"apple", { fnDirectionLeftRight }), (TPoint { -1, -1 }));
}

// Past a hidden column: an ignored column is a stored one, a search over
// hidden columns counts stored columns, and the focus goes to the found
// cell's shown column (for a found hidden column, the shown column at its
// place).
TEST_F(Find, AHiddenColumnLeavesIgnoredAndFoundColumnsWhereTheyAre)
{
    Fill({ { u".", u".", u"n", u"x", u"x", u"." }, { u".", u"h", u".", u"n", u".", u"." } });
    G.HideColumn(1);
    G.GetIgnoreColumns()->Add(3);
    struct {
        const char* Name;
        String Text;
        TFindParams P;
        TPoint Expected;
        int FocusCol;
    } const Cases[] = {
        { "ignored column", u"x", { fnDirectionLeftRight, fnMatchFull }, { 3, 1 }, 2 },
        { "ignored column, hidden included", u"x", { fnDirectionLeftRight, fnMatchFull, fnIncludeHiddenColumns },
            { 4, 1 }, 2 },
        { "go to the found column", u"n", { fnIncludeHiddenColumns, fnAutoGoto }, { 2, 1 }, 1 },
        { "go to a hidden found column", u"h", { fnIncludeHiddenColumns, fnAutoGoto }, { 1, 2 }, 1 },
        // The focus column is stored column 3, which is ignored; read as
        // stored column 2 it would find the "n" there.
        { "the focus column, an ignored one", u"n", { fnDirectionLeftRight, fnFindInCurrentCol, fnIncludeHiddenColumns },
            { -1, -1 }, 2 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.SetCol(2);
        G.SetRow(1);
        EXPECT_EQ(G.FindFirst(Case.Text, Case.P), Case.Expected);
        EXPECT_EQ(G.GetCol(), Case.FocusCol);
    }
    G.SetCol(2);
    int n = 0;
    EXPECT_EQ(G.FindAll(u"n", { fnDirectionLeftRight, fnIncludeHiddenColumns, fnAutoGoto }, n), (TPoint { 2, 1 }));
    EXPECT_EQ(n, 1); // the other "n" stands in the ignored column
    EXPECT_EQ(G.GetCol(), 1);
}

TEST_F(Find, EmptyTextAndTwoQuotesFindTheFirstEmptyCell)
{
    Fill({ { u"a", u"b" }, { u"c", u"" }, { u"", u"d" } });
    EXPECT_EQ(G.FindFirst(u"", {}), (TPoint { 0, 3 }));
    EXPECT_EQ(G.FindFirst(u"\"\"", { fnDirectionLeftRight }), (TPoint { 1, 2 }));
    // A wide search only takes the two quotes as "empty".
    EXPECT_EQ(G.FindWide({ -1, -1 }, u"\"\"", {}), (TPoint { 0, 3 }));
    EXPECT_EQ(G.FindWide({ -1, -1 }, u"", {}), (TPoint { -1, -1 }));
    EXPECT_EQ(G.FindWide({ -1, -1 }, u"D", {}), (TPoint { 1, 3 }));
}

TEST_F(Find, NextAfterTheLastMatchFailsThenStartsOver)
{
    FillK();
    EXPECT_EQ(G.FindFirst(u"k", {}), (TPoint { 0, 1 }));
    G.SetSearchCell({ 2, 1 });
    EXPECT_EQ(G.FindNext(), (TPoint { -1, -1 }));
    EXPECT_EQ(G.FindNext(), (TPoint { 0, 1 }));
    // A start beyond the last column and row goes on at the first cell.
    EXPECT_EQ(G.Find({ 9, 9 }, u"k", {}), (TPoint { 0, 1 }));
    EXPECT_EQ(G.Find({ 9, 9 }, u"k", { fnDirectionLeftRight }), (TPoint { 0, 1 }));
}

// A search kept to one column (row) moves on along it whatever the walking
// order, so FindNext, FindAll and Replace all end.
TEST_F(Find, RestrictedNextSearchesMoveOnAlongTheirLine)
{
    FillK();
    G.SetFindCol(0);
    EXPECT_EQ(Walk(u"k", { fnFindInPresetCol, fnDirectionLeftRight }), (TCells { { 0, 1 }, { 0, 3 } }));
    G.SetFindRow(1);
    EXPECT_EQ(Walk(u"k", { fnFindInPresetRow }), (TCells { { 0, 1 }, { 2, 1 } }));
    G.SetCol(0);
    G.SetRowEx(3);
    EXPECT_EQ(Walk(u"k", { fnFindInCurrentCol, fnDirectionLeftRight }), (TCells { { 0, 1 }, { 0, 3 } }));
    int n = 0;
    EXPECT_EQ(G.FindAll(u"k", { fnFindInCurrentCol, fnDirectionLeftRight }, n), (TPoint { 0, 1 }));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(G.Replace(u"k", u"kk", { fnFindInCurrentCol, fnDirectionLeftRight }), 2);
    EXPECT_EQ(Col(0), (TTexts { u"kk", u".", u"kk" }));
}

TEST_F(Find, FindAllCountsEachMatchOnceAndMovesToTheFirst)
{
    Fill({ { u"x", u"a" }, { u"a", u"x" }, { u"x", u"a" } });
    int n = -1;
    EXPECT_EQ(G.FindAll(u"a", {}, n), (TPoint { 0, 2 }));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(G.GetSearchCell(), (TPoint { -1, -1 }));
    EXPECT_FALSE(G.GetFindParams().Contains(fnAutoGoto));
    // A match in the range's last cell is the last one counted.
    G.SetCellEx(1, 3, u"x");
    G.SetCellEx(1, 2, u"a");
    EXPECT_EQ(G.FindAll(u"x", { fnAutoGoto }, n), (TPoint { 0, 1 }));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(G.GetCol(), 0);
    EXPECT_EQ(G.GetRow(), 1);
    EXPECT_EQ(G.FindAll(u"zz", {}, n), (TPoint { -1, -1 }));
    EXPECT_EQ(n, 0);
}

// Over the selected cells FindAll counts every match of the selection it
// was asked about, and only then goes to the first: going there first would
// leave one cell selected for the count.
TEST_F(Find, FindAllCountsTheWholeSelectionBeforeItGoes)
{
    FillK();
    struct {
        const char* Name;
        TFindParams P;
    } const Cases[] = {
        { "down the columns", {} },
        { "hidden rows too", { fnIncludeHiddenRows } },
        { "along the rows, hidden columns too", { fnDirectionLeftRight, fnIncludeHiddenColumns } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.SetSelection(TGridRect { 0, 1, 2, 3 });
        int n = -1;
        EXPECT_EQ(G.FindAll(u"k", Case.P + TFindParams { fnSelectedCells, fnAutoGoto }, n), (TPoint { 0, 1 }));
        EXPECT_EQ(n, 4);
        EXPECT_EQ(G.GetCol(), 0);
        EXPECT_EQ(G.GetRow(), 1);
    }
}

TEST_F(Find, ReplaceHonoursCaseAndEnds)
{
    struct {
        const char* Name;
        TTexts Cells;
        String From, To;
        TFindParams P;
        int Count;
        TTexts After;
    } const Cases[] = {
        { "case ignored", { u"abAB", u"c" }, u"ab", u"X", {}, 1, { u"XX", u"c" } },
        { "match case", { u"abAB", u"AB" }, u"ab", u"X", { fnMatchCase }, 1, { u"XAB", u"AB" } },
        { "replacement still matches", { u"a", u"ba", u"c" }, u"a", u"aa", {}, 2, { u"aa", u"baa", u"c" } },
        { "last cell matches", { u"c", u"a" }, u"a", u"aa", {}, 1, { u"c", u"aa" } },
        { "markup only", { u"<b>a</b>b" }, u"ab", u"X", { fnIgnoreHTMLTags }, 0, { u"<b>a</b>b" } },
        // Told to pass over the tags, the replace leaves them as they are.
        { "between tags", { u"<b>bob</b>", u"<I>item</I> list<br>i" }, u"b", u"X", { fnIgnoreHTMLTags }, 1,
            { u"<b>XoX</b>", u"<I>item</I> list<br>i" } },
        { "between tags, any case", { u"<I>Item</I> list<br>i" }, u"i", u"Y", { fnIgnoreHTMLTags }, 1,
            { u"<I>Ytem</I> lYst<br>Y" } },
        { "an open bracket is text", { u"a<b", u"<b>" }, u"b", u"X", { fnIgnoreHTMLTags }, 1, { u"a<X", u"<b>" } },
        // A character reference in markup is one character of what shows:
        // its name is no text of the cell's. Without a tag the text shows
        // as it is, and its "&amp;" is text.
        { "character references kept", { u"<b>salt &amp; pepper, amp</b>", u"<i>a &lt; b, lt &#108;t &#x6C;t</i>" },
            u"amp", u"X", { fnIgnoreHTMLTags }, 1, { u"<b>salt &amp; pepper, X</b>", u"<i>a &lt; b, lt &#108;t &#x6C;t</i>" } },
        { "character references kept, any case", { u"<i>a &LT; b, LT &#108;t &#x6C;t</i>" }, u"lt", u"Y",
            { fnIgnoreHTMLTags }, 1, { u"<i>a &LT; b, Y &#108;t &#x6C;t</i>" } },
        { "numbers of references kept", { u"<b>&#38; 38 &#x26; x26</b>" }, u"38", u"N", { fnIgnoreHTMLTags }, 1,
            { u"<b>&#38; N &#x26; x26</b>" } },
        { "a bare ampersand is text", { u"<b>a & amp &amp b</b>" }, u"amp", u"X", { fnIgnoreHTMLTags }, 1,
            { u"<b>a & X &X b</b>" } },
        { "no markup, no reference", { u"AT&amp;T" }, u"amp", u"and", { fnIgnoreHTMLTags }, 1, { u"AT&and;T" } },
        // Only the references the markup reads are one character: its
        // table's names (in their own case, the escapes in any) and
        // numbers. Any other "&Name;" shows as written, and so does a
        // name after "&&", which shows one "&".
        { "a name the markup does not read is text", { u"<b>Tom&Jerry; show</b>" }, u"jerry", u"Spike",
            { fnIgnoreHTMLTags }, 1, { u"<b>Tom&Spike; show</b>" } },
        { "a name of the markup's table kept", { u"<b>caf&eacute; eacute</b>" }, u"eacute", u"X", { fnIgnoreHTMLTags },
            1, { u"<b>caf&eacute; X</b>" } },
        { "a table's name in another case is text", { u"<b>&EACUTE;</b>" }, u"eacute", u"X", { fnIgnoreHTMLTags }, 1,
            { u"<b>&X;</b>" } },
        { "a name after a drawn ampersand is text", { u"<b>a&&amp;b</b>" }, u"amp", u"X", { fnIgnoreHTMLTags }, 1,
            { u"<b>a&&X;b</b>" } },
        { "tags as text", { u"<b>bob</b>" }, u"b", u"X", {}, 1, { u"<X>XoX</X>" } },
        { "empty pattern", { u"", u"a" }, u"", u"X", {}, 0, { u"", u"a" } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        FillColumn(Case.Cells);
        EXPECT_EQ(G.Replace(Case.From, Case.To, Case.P), Case.Count);
        EXPECT_EQ(Col(0), Case.After);
    }
    // Changed rows are marked modified.
    FillColumn({ u"a", u"b" });
    G.GetShowModified()->SetEnabled(true);
    EXPECT_EQ(G.Replace(u"b", u"c", {}), 1);
    EXPECT_FALSE(G.GetRowModified(1));
    EXPECT_TRUE(G.GetRowModified(2));
    // ... at the stored row, also below a hidden row.
    FillColumn({ u"a", u"b", u"c" });
    G.ClearModifiedRows();
    G.HideRow(1);
    EXPECT_EQ(G.Replace(u"c", u"d", {}), 1);
    EXPECT_TRUE(G.GetRowModified(3));
    EXPECT_EQ(G.GetModifiedRowCount(), 1);
}

// A covered cell of a merged area is found by its area's text, and that
// text is what Replace replaces, in the base, once: in every walking order
// and whichever line of the area is out of view. The text the covered cell
// keeps stays as it was.
TEST_F(Find, ReplaceOverAMergedAreaReplacesTheAreasTextOnce)
{
    struct {
        const char* Name;
        TFindParams P;
        String To;
        int HiddenRow, HiddenCol;
    } const Cases[] = {
        { "down the columns", {}, u"X", -1, -1 },
        { "up the columns", { fnBackward }, u"X", -1, -1 },
        { "back along the rows", { fnBackward, fnDirectionLeftRight }, u"X", -1, -1 },
        { "a replacement that still matches", { fnBackward }, u"needle needle", -1, -1 },
        { "the base row hidden", { fnBackward }, u"X", 1, -1 },
        { "the base column hidden", { fnBackward }, u"X", -1, 0 },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.UnHideRowsAll();
        G.UnHideColumnsAll();
        G.SplitAllCells();
        Fill({ { u"needle A", u"needle B", u"." }, { u"needle C", u"needle D", u"." } });
        G.MergeCells(0, 1, 2, 2);
        if (Case.HiddenRow >= 0)
            G.HideRow(Case.HiddenRow);
        if (Case.HiddenCol >= 0)
            G.HideColumn(Case.HiddenCol);
        EXPECT_EQ(G.Replace(u"needle", Case.To, Case.P), 1);
        G.UnHideRowsAll();
        G.UnHideColumnsAll();
        EXPECT_EQ(G.GetGridCell(0, 1), Case.To + u" A");
        EXPECT_EQ(G.GetGridCell(1, 1), u"needle B");
        EXPECT_EQ(G.GetGridCell(0, 2), u"needle C");
        EXPECT_EQ(G.GetGridCell(1, 2), u"needle D");
        EXPECT_EQ(G.GetCells(1, 2), Case.To + u" A");
    }
}

// With hidden lines included, the focus row and the selected cells are
// counted as stored lines: Replace changes what the user pointed at and
// nothing outside it, hidden lines between selected ones included.
TEST_F(Find, ReplaceOverHiddenLinesKeepsToTheFocusRowAndTheSelection)
{
    struct {
        const char* Name;
        std::vector<TTexts> Rows;
        int HiddenRow, HiddenCol;
        TGridRect Sel; // the selection, or the focus cell
        TFindParams P;
        TPoint First; // Find's first match
        std::vector<TTexts> After;
    } const Cases[] = {
        { "the focus row below a hidden row", { { u"n" }, { u"n" }, { u"n" } }, 1, -1, { 0, 2, 0, 2 },
            { fnFindInCurrentRow, fnIncludeHiddenRows }, { 0, 3 }, { { u"n" }, { u"n" }, { u"X" } } },
        { "selected rows below a hidden row", { { u"n" }, { u"n" }, { u"n" }, { u"n" } }, 1, -1, { 0, 2, 0, 3 },
            { fnSelectedCells, fnIncludeHiddenRows }, { 0, 3 }, { { u"n" }, { u"n" }, { u"X" }, { u"X" } } },
        { "selected rows around a hidden row", { { u"n" }, { u"n" }, { u"n" } }, 2, -1, { 0, 1, 0, 2 },
            { fnSelectedCells, fnIncludeHiddenRows }, { 0, 1 }, { { u"X" }, { u"n" }, { u"X" } } },
        { "selected columns right of a hidden column", { { u".", u".", u"n", u".", u"n" } }, -1, 1,
            { 2, 1, 3, 1 }, { fnSelectedCells, fnIncludeHiddenColumns }, { 4, 1 },
            { { u".", u".", u"n", u".", u"X" } } },
        { "selected columns around a hidden column", { { u".", u"n", u"n", u"n" } }, -1, 2, { 1, 1, 2, 1 },
            { fnSelectedCells, fnIncludeHiddenColumns, fnDirectionLeftRight }, { 1, 1 },
            { { u".", u"X", u"n", u"X" } } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        G.UnHideRowsAll();
        G.UnHideColumnsAll();
        Fill(Case.Rows);
        if (Case.HiddenRow >= 0)
            G.HideRow(Case.HiddenRow);
        if (Case.HiddenCol >= 0)
            G.HideColumn(Case.HiddenCol);
        G.FocusCell(Case.Sel.Left, Case.Sel.Top);
        G.SetSelection(Case.Sel);
        EXPECT_EQ(G.FindFirst(u"n", Case.P), Case.First);
        G.Replace(u"n", u"X", Case.P);
        G.UnHideRowsAll();
        G.UnHideColumnsAll();
        std::vector<TTexts> Now;
        for (int r = 1; r < G.GetRowCount(); ++r) {
            Now.emplace_back();
            for (int c = 0; c < G.GetColCount(); ++c)
                Now.back().push_back(G.GetGridCell(c, r));
        }
        EXPECT_EQ(Now, Case.After);
    }
}

TEST_F(Find, FindMultiMatchesEveryColumnCondition)
{
    Fill({ { u"New York", u"10" }, { u"York", u"20" }, { u"new york city", u"20" }, { u"Boston", u"20" } });
    std::vector<TSearchType> Types { stStartsWith, stEqual };
    EXPECT_EQ(G.FindMulti({ u"new york", u"20" }, { 0, 1 }, Types, { false, false }, false, true), 3);
    EXPECT_EQ(G.GetSearchCell(), (TPoint { 0, 3 }));
    EXPECT_EQ(G.GetRow(), 3);
    EXPECT_EQ(G.FindMultiNext(), -1);
    EXPECT_EQ(G.FindMulti({ u"york" }, { 0 }, { stContains }, { true }, false, false), 3);
    EXPECT_EQ(G.FindMulti({ u"York" }, { 0 }, { stContains }, { true }, false, false), 1);
    EXPECT_EQ(G.FindMultiNext(), 2);
    EXPECT_EQ(G.FindMultiNext(), -1);
    EXPECT_EQ(G.FindMulti({ u"20" }, { 1 }, { stNotEqual }, { false }, false, false), 1);
    EXPECT_EQ(G.FindMulti({}, {}, {}, {}, false, false), 1);
    EXPECT_EQ(G.GetRow(), 3);
    try {
        G.FindMulti({ u"a", u"b" }, { 0, 1, 2 }, { stEqual, stEqual }, { false, false }, false, false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), u"Array size of parameters not matching");
    }
}

// A row of a merged area reads the area's text in every column the area
// covers, as the cells show it; the covered cell's own text, out of sight,
// matches nothing. Read as markup-free text or raw, alike.
TEST_F(Find, FindMultiReadsACoveredCellAsItsArea)
{
    for (const bool IgnoreHTML : { false, true }) {
        SCOPED_TRACE(IgnoreHTML ? "without markup" : "raw");
        G.SplitAllCells();
        Fill({ { u"a", u"x" }, { u"b", u"y" }, { u"a", u"z" } });
        G.MergeCells(0, 1, 1, 2);
        EXPECT_EQ(G.FindMulti({ u"a" }, { 0 }, { stEqual }, { false }, IgnoreHTML, false), 1);
        EXPECT_EQ(G.FindMultiNext(), 2);
        EXPECT_EQ(G.FindMultiNext(), 3);
        EXPECT_EQ(G.FindMulti({ u"b" }, { 0 }, { stEqual }, { false }, IgnoreHTML, false), -1);
        EXPECT_EQ(G.FindMulti({ u"a", u"y" }, { 0, 1 }, { stEqual, stEqual }, { false, false }, IgnoreHTML, false), 2);
    }
}

TEST(FindMatchCondition, QuotesValuesTheExpressionWouldRead)
{
    struct {
        TSearchType Kind;
        String Value;
        String Expected;
    } const Cases[] = {
        { stContains, u"a b", u"*\"a b\"*" },
        { stStartsWith, u"ab", u"ab*" },
        { stEndsWith, u"ab", u"*ab" },
        { stEqual, u"R&D", u"\"R&D\"" },
        { stEqual, u">5", u"\">5\"" },
        { stNotEqual, u"a|b", u"!\"a|b\"" },
        { stNotContains, u"x", u"!*x*" },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(StringToUtf8(Case.Value));
        EXPECT_EQ(TDedOzovedUrad::BuildMatchCondition(Case.Kind, Case.Value), Case.Expected);
    }
}

TEST_F(Find, AMatchUnderAContractedNodeOpensIt)
{
    FillColumn({ u"r1", u"r2", u"r3", u"r4" });
    G.AddNode(1, 3);
    G.ContractNode(1);
    ASSERT_EQ(G.NumHiddenRows(), 2);
    EXPECT_EQ(G.Find({ -1, -1 }, u"r3", {}), (TPoint { -1, -1 }));
    EXPECT_EQ(G.Find({ -1, -1 }, u"r3", { fnIncludeHiddenRows, fnAutoGoto }), (TPoint { 0, 3 }));
    EXPECT_FALSE(G.GetNodeState(1));
    EXPECT_EQ(G.NumHiddenRows(), 0);
    EXPECT_EQ(G.GetRow(), 3);
    // FindAll goes there as well, once it has counted.
    G.ContractNode(1);
    G.FocusCell(0, 1);
    int n = -1;
    EXPECT_EQ(G.FindAll(u"r3", { fnIncludeHiddenRows, fnAutoGoto }, n), (TPoint { 0, 3 }));
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(G.GetNodeState(1));
    EXPECT_EQ(G.GetRow(), 3);
}

TEST(FindHooks, DoneWithoutAMatchFailWithOne)
{
    THookGrid G(nullptr);
    G.SetColCount(2);
    G.SetRowCount(3);
    G.SetCellEx(1, 2, u"x");
    G.Find({ -1, -1 }, u"y", {});
    EXPECT_EQ(G.States, (std::vector<TGridExportState> { esExportStart, esExportDone }));
    G.States.clear();
    G.Find({ -1, -1 }, u"x", {});
    EXPECT_EQ(G.States, (std::vector<TGridExportState> { esExportStart, esExportFail }));
    // A next search does not start the export.
    G.States.clear();
    G.Find({ 1, 1 }, u"x", {});
    EXPECT_EQ(G.States, (std::vector<TGridExportState> { esExportFail }));
}

TEST_F(Find, TypeAheadSearchesTheSortColumn)
{
    Fill({ { u"Banana", u"zeta" }, { u"apple", u"<b>Alpha</b>" }, { u"<i>Cherry</i>", u"beta" } });
    EXPECT_EQ(G.Search(u"CH"), 3);
    EXPECT_EQ(G.Search(u"AP"), 2);
    EXPECT_EQ(G.Search(u"X"), -1);
    TSortSettings* S = G.GetSortSettings();
    S->SetShow(true);
    S->SetColumn(1);
    EXPECT_EQ(G.Search(u"AL"), 2);
    S->SetColumn(-1);
    EXPECT_EQ(G.Search(u"AP"), -1);
    S->SetIndexShow(true);
    EXPECT_EQ(G.Search(u"AP"), 2);
    G.GetSortIndexes().AddIndex(1, true);
    EXPECT_EQ(G.Search(u"BE"), 3);
    // Typing goes through it.
    S->SetIndexShow(false);
    S->SetColumn(0);
    G.SetOptions(G.GetOptions() - TGridOptions { goEditing });
    G.GetNavigation()->SetAutoGotoWhenSorted(true);
    G.GetNavigation()->SetAutoGotoIncremental(true);
    for (char16_t Key : { u'c', u'h' })
        G.KeyPress(Key);
    EXPECT_EQ(G.GetIncrSearchText(), u"ch");
    EXPECT_EQ(G.GetRow(), 3);
}

} // namespace

// A match in a row out of view leaves the focus and the row selection on
// the row in view at its place; below the last row in view that is the
// last data row, never the footer's row or a preview footer's spare row.
TEST_F(Find, AMatchBelowTheRowsInViewGoesToTheLastDataRow)
{
    const struct {
        const char* Name;
        TFooterStyle Style;
        const char16_t* Text; // the last data row's
    } Cases[] = {
        { "no footer", fsFixedLastRow, u"r5" },
        { "the last row's footer", fsFixedLastRow, u"r4" },
        { "a preview footer's spare row", fsCustomPaint, u"r5" },
    };
    bool Footer = false;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        FillColumn({ u"r1", u"r2", u"r3", u"r4", u"r5" });
        G.GetMouseActions()->SetDisjunctRowSelect(true);
        G.GetFloatingFooter()->SetFooterStyle(C.Style);
        G.GetFloatingFooter()->SetVisible(Footer);
        Footer = true;
        const int Last = C.Text == String(u"r5") ? 5 : 4;
        G.HideRow(Last);
        const int LastInView = Last - 1;
        G.FocusCell(0, 1);
        EXPECT_EQ(G.Find({ -1, -1 }, C.Text, { fnIncludeHiddenRows, fnAutoGoto }), (TPoint { 0, Last }));
        EXPECT_EQ(G.GetRow(), LastInView);
        for (int r = 1; r < G.GetRowCount(); ++r)
            EXPECT_EQ(G.GetRowSelect(r), r == LastInView) << "row " << r;
        G.GetFloatingFooter()->SetVisible(false);
        G.UnHideRowsAll();
        G.ClearRowSelect();
    }
}

// Under disjunct cell selection a search that goes to its match leaves the
// focus on the match and that cell selected alone. A Find that finds
// nothing leaves the focus where it is and selects that cell alone; a
// FindAll that finds nothing leaves the selected cells as they were.
TEST_F(Find, GoingToAMatchSelectsItsCellUnderDisjunctCells)
{
    using TSelected = std::vector<TPoint>;
    auto Selected = [this] {
        TSelected r;
        for (int c = 0; c < G.GetColCount(); ++c)
            for (int r2 = 1; r2 < G.GetRowCount(); ++r2)
                if (G.IsSelected(c, r2))
                    r.push_back({ c, r2 });
        return r;
    };
    const struct {
        const char* Name;
        bool All;
        const char16_t* Text;
        TPoint Found;
        TPoint Focus;
        TSelected Cells;
    } Cases[] = {
        { "Find", false, u"k", { 2, 1 }, { 2, 1 }, { { 2, 1 } } },
        { "FindAll", true, u"k", { 2, 1 }, { 2, 1 }, { { 2, 1 } } },
        { "Find without a match", false, u"zz", { -1, -1 }, { 1, 3 }, { { 1, 3 } } },
        { "FindAll without a match", true, u"zz", { -1, -1 }, { 1, 3 }, { { 0, 2 }, { 1, 3 } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill({ { u".", u".", u"k" }, { u".", u".", u"." }, { u".", u".", u"." } });
        G.GetMouseActions()->SetDisjunctCellSelect(true);
        G.ClearSelectedCells();
        G.SetSelectedCells(0, 2, true);
        G.SetSelectedCells(1, 3, true);
        G.FocusCell(1, 3);
        int n = 0;
        const TPoint Got = C.All ? G.FindAll(C.Text, { fnAutoGoto, fnDirectionLeftRight }, n)
                                 : G.Find({ -1, -1 }, C.Text, { fnAutoGoto, fnDirectionLeftRight });
        EXPECT_EQ(Got, C.Found);
        EXPECT_EQ((TPoint { G.GetCol(), G.GetRow() }), C.Focus);
        EXPECT_EQ(Selected(), C.Cells);
    }
}

// A Find that goes to its match brings a focus row at the bottom edge up
// into view, the footer's rows counted; so does one that finds nothing,
// for the focus row it leaves where it was. A row above the edge stays.
TEST_F(Find, GoingToAMatchScrollsTheFocusRowUpIntoView)
{
    TTexts Texts;
    for (int r = 1; r <= 40; ++r)
        Texts.push_back(u"r" + IntToStr(r));
    for (const bool Footer : { false, true })
        for (const bool Match : { true, false })
            for (const int Above : { 0, 1 }) {
                SCOPED_TRACE(std::string(Match ? "a match" : "no match") + (Footer ? ", footer" : "") + ", "
                    + std::to_string(Above) + " above the edge");
                FillColumn(Texts);
                G.GetFloatingFooter()->SetVisible(Footer);
                G.SetTopRow(1);
                const int f = Footer ? 2 : 0;
                ASSERT_GT(G.GetVisibleRowCount(), 4);
                // The last row in view above the footer's.
                const int Row = G.GetVisibleRowCount() - f - Above;
                G.FocusCell(0, Match ? 1 : Row);
                const TPoint Got = G.Find({ -1, -1 }, Match ? G.GetCellEx(0, Row) : String(u"zz"), { fnAutoGoto, fnMatchFull });
                EXPECT_EQ(Got, Match ? TPoint(0, Row) : TPoint(-1, -1));
                EXPECT_EQ(G.GetRow(), Row);
                EXPECT_EQ(G.GetTopRow(), Above ? 1 : 1 + f + 1);
                G.GetFloatingFooter()->SetVisible(false);
            }
}
