/*
 * Checks a string grid's answers about single cells and how it turns cell texts into hints, links,
 * plain text, form values, headers and editor text, all on a grid with no window. Each test builds
 * a fresh TSmallGrid, or a grid of its own shape, so no setting or event carries over from one
 * test to the next. Most tests first read the grid's default answer, then install an event handler
 * or change a property, and read again to see which source the grid now takes its answer from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/LumHintInfo.h"

namespace {

// Five columns, four rows, one fixed column and one fixed row with no owner, so (1,1) is the first
// cell outside the fixed ones.
struct TSmallGrid {
    TDedOzovedUrad G { nullptr };
    TSmallGrid()
    {
        G.SetColCount(5);
        G.SetRowCount(4);
        G.SetFixedCols(1);
        G.SetFixedRows(1);
    }
};

} // namespace

// ---- the grid's questions about one cell ----

TEST(GridEvents, HintsWideHintsAndTheOfficeHint)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    String Hint, Wide;
    // With no hint event installed the hint comes back empty.
    G.GetCellHint(1, 1, Hint, Wide);
    EXPECT_EQ(Hint, u"");

    // Only the wide hint: the hint becomes its wide-cell encoding.
    G.OnGridWideHint = [](TObject*, int, int, String& Value) { Value = u"wide text"; };
    G.GetCellHint(1, 1, Hint, Wide);
    // With only the wide hint set, the plain hint is that text's wide-cell encoding.
    EXPECT_EQ(Hint, VuzEraz::EncodeWideCellText(u"wide text"));

    // The plain hint goes into the office hint's notes, which its event sees.
    G.OnGridWideHint = nullptr;
    // The hint event gets ARow before ACol; formatting column then row, cell (2,3) gives "2/3".
    G.OnGridHint = [](TObject*, int ARow, int ACol, String& Value) { Value = IntToStr(ACol) + u"/" + IntToStr(ARow); };
    String Notes;
    // Trim drops the line break that the notes list's GetText leaves after its last line.
    G.OnOfficeHint = [&](TObject*, int, int, TLumHintInfo* Info) { Notes = Trim(Info->GetNotes()->GetText()); };
    // Cleared so values left from the previous call cannot satisfy the checks below.
    Hint.clear();
    Wide.clear();
    G.GetCellHint(2, 3, Hint, Wide);
    EXPECT_EQ(Hint, u"2/3");
    EXPECT_EQ(Notes, u"2/3");
}

TEST(GridEvents, CheckTextsComeFromTheGridThenTheEvents)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    // With no events the check texts are the grid's own "Y" and "N".
    EXPECT_EQ(G.GetCheckTrueText(1, 1), u"Y");
    EXPECT_EQ(G.GetCheckFalseText(1, 1), u"N");
    G.OnGetCheckTrue = [](TObject*, int ACol, int, String& Value) {
        if (ACol == 2)
            Value = u"Ja";
    };
    // The handler appends to the value it is handed, so it sees the default first: row 3 gives
    // "N3".
    G.OnGetCheckFalse = [](TObject*, int, int ARow, String& Value) { Value += IntToStr(ARow); };
    // The true handler leaves columns other than 2 alone, so the default stands.
    EXPECT_EQ(G.GetCheckTrueText(1, 1), u"Y");
    EXPECT_EQ(G.GetCheckTrueText(2, 1), u"Ja");
    EXPECT_EQ(G.GetCheckFalseText(1, 3), u"N3");
}

TEST(GridEvents, MustSkipFixedOrReadOnlyCellsAsNavigationSays)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    G.SetReadOnly(2, 2, true);
    // Fixed cell (0,1) counts as skippable only once SkipFixedCells is set.
    G.GetNavigation()->SetSkipFixedCells(false);
    EXPECT_FALSE(G.MustSkip(0, 1));
    EXPECT_FALSE(G.MustSkip(2, 2));

    G.GetNavigation()->SetSkipFixedCells(true);
    EXPECT_TRUE(G.MustSkip(0, 1));
    EXPECT_FALSE(G.MustSkip(2, 2));

    // Read-only skipping applies only to the read-only cell; (3,2) is editable and stays
    // reachable.
    G.GetNavigation()->SetSkipReadOnly(true);
    EXPECT_TRUE(G.MustSkip(2, 2));
    EXPECT_FALSE(G.MustSkip(3, 2));
    // The application may still allow the cell.
    G.OnCanEditCell = [](TObject*, int, int, bool& CanEdit) { CanEdit = true; };
    EXPECT_FALSE(G.MustSkip(2, 2));
}

TEST(GridEvents, SearchTextsAndButtonsReachTheirEvents)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    // With no handler the search text passes through unchanged.
    EXPECT_EQ(G.DoSearchFooterSearch(u"abc"), u"abc");
    G.OnSearchFooterSearch = [](TObject*, String& Value) { Value = UpperCase(Value); };
    EXPECT_EQ(G.DoSearchFooterSearch(u"abc"), u"ABC");

    std::vector<std::pair<int, int>> Clicks;
    G.OnButtonClick = [&](TObject*, int ACol, int ARow) { Clicks.emplace_back(ACol, ARow); };
    G.DoButtonClick(3, 2);
    G.FocusCell(2, 1);
    // The button click of the current cell reports the focused cell, after the direct click, in
    // call order.
    G.ClickCurrentCellButton();
    EXPECT_EQ(Clicks, (std::vector<std::pair<int, int>> { { 3, 2 }, { 2, 1 } }));

    // Without a handler the editor kind is not "none"; with one, its answer.
    TEditorType Kind = edComboList;
    EXPECT_FALSE(G.IsEditorNone(1, 1, Kind));
    G.OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
        if (ACol == 2)
            AEditor = edNone;
    };
    // The handler does not touch column 1, so the kind written back is the default edNormal.
    EXPECT_FALSE(G.IsEditorNone(1, 1, Kind));
    EXPECT_EQ(Kind, edNormal);
    EXPECT_TRUE(G.IsEditorNone(2, 1, Kind));
}

// ---- text forms ----

TEST(GridTextForms, LinksInTheText)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    // Link is the lowercased form GetHyperlink returns; URL and Anchor are what
    // GetHyperlinkDetails gives.
    struct TCase {
        const char16_t* Text;
        const char16_t* Link;     // lower case
        const char16_t* URL;      // as written
        const char16_t* Anchor;
    };
    // A double-quoted href with anchor text, a bare mailto inside running text, a single-quoted
    // href, and plain text with no link.
    const TCase Cases[] = {
        { u"<a href=\"HTTP://Example.COM/Path\">Open</a>", u"http://example.com/path", u"HTTP://Example.COM/Path",
            u"Open" },
        { u"write to mailto:Someone@Host.org", u"mailto:someone@host.org", u"mailto:Someone@Host.org", u"" },
        { u"<a href='ftp://Files.net/x'>get</a>", u"ftp://files.net/x", u"ftp://Files.net/x", u"" },
        { u"no link here", u"", u"", u"" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Text));
        G.SetCellEx(1, 1, C.Text);
        EXPECT_EQ(G.GetHyperlink(1, 1), C.Link);
        String URL, Anchor;
        G.GetHyperlinkDetails(1, 1, URL, Anchor);
        EXPECT_EQ(URL, C.URL);
        EXPECT_EQ(Anchor, C.Anchor);
        // HasHyperlink is true exactly when GetHyperlink is non-empty.
        EXPECT_EQ(G.HasHyperlink(1, 1), String(C.Link) != u"");
    }
}

TEST(GridTextForms, StrippedTextOfMarkupAndRichText)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    G.SetCellEx(1, 1, u"<b>bold</b> and <i>plain</i>");
    EXPECT_EQ(G.GetStrippedCells(1, 1), u"bold and plain");
    // Trim, because the RTF paragraph end may leave a trailing break.
    G.SetCellEx(1, 2, u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b World\\b0\\par}");
    EXPECT_EQ(Trim(G.GetStrippedCells(1, 2)), u"Hello World");
    G.SetCellEx(2, 1, u"one\r\ntwo\r\nthree");
    // Three CRLF-separated parts count as three lines.
    EXPECT_EQ(G.GetLinesInCell(2, 1), 3);
}

TEST(GridTextForms, FormControlValues)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    // The control's ID attribute is the key that GetControlValues and SetControlValues look up.
    G.SetCellEx(1, 1, u"Name <CONTROL TYPE=\"EDIT\" ID=\"ED1\" VALUE=\"old\" WIDTH=\"50\">");
    EXPECT_TRUE(G.HasHTMLForm(1, 1));
    EXPECT_EQ(G.GetControlValues(1, 1, u"ED1"), u"old");
    G.SetControlValues(1, 1, u"ED1", u"new");
    EXPECT_EQ(G.GetControlValues(1, 1, u"ED1"), u"new");
    EXPECT_EQ(G.GetControlValues(1, 1, u"NONE"), u"");
    const String Before = G.GetCellEx(1, 1);
    // Setting an ID that is not present leaves the cell text exactly as it was.
    G.SetControlValues(1, 1, u"NONE", u"x");
    EXPECT_EQ(G.GetCellEx(1, 1), Before);
    EXPECT_FALSE(G.HasHTMLForm(2, 1));
}

TEST(GridTextForms, ColumnHeadersReplaceRowZeroAndTakeLineBreaks)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    // Filling all of row 0 shows that columns past the three headers are emptied, not left holding
    // "old".
    for (int c = 0; c < 5; ++c)
        G.SetCellEx(c, 0, u"old");
    TStringList Headers;
    Headers.Add(u"Name");
    // The header holds a backslash followed by n, which the grid stores as a carriage return.
    Headers.Add(u"Post\\ncode");
    Headers.Add(u"City");
    G.SetColumnHeaders(&Headers);
    EXPECT_EQ(G.GetCellEx(0, 0), u"Name");
    EXPECT_EQ(G.GetCellEx(1, 0), u"Post\rcode");
    EXPECT_EQ(G.GetCellEx(2, 0), u"City");
    EXPECT_EQ(G.GetCellEx(3, 0), u"");
    EXPECT_EQ(G.GetCellEx(4, 0), u"");
    // A change of the list shows it again.
    G.GetColumnHeaders()->SetStrings(2, u"Town");
    EXPECT_EQ(G.GetCellEx(2, 0), u"Town");
}

// The spare row a preview footer adds below the data is the footer's: a
// list of row headers longer than the data stops at the last data row, and
// taking the footer away again takes no header with it.
TEST(GridTextForms, RowHeadersStopAtThePreviewFootersSpareRow)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    TFloatingFooter& Footer = *G.GetFloatingFooter();
    Footer.SetFooterStyle(fsColumnPreview);
    Footer.SetVisible(true);
    // The column-preview footer adds one spare row, so 4 rows become 5.
    ASSERT_EQ(G.GetRowCount(), 5);
    TStringList Headers;
    // Entry 0 is for the fixed row, 1 to 3 for the data rows; "spare" would land on the footer's
    // row and "past" is beyond every row.
    for (const char16_t* Text : { u"", u"one", u"two", u"three", u"spare", u"past" })
        Headers.Add(Text);
    G.SetRowHeaders(&Headers);
    EXPECT_EQ(G.GetCellEx(0, 3), u"three");
    EXPECT_EQ(G.GetCellEx(0, 4), u"");
    Footer.SetVisible(false);
    // Hiding the footer removes only its spare row; the data rows keep their headers.
    ASSERT_EQ(G.GetRowCount(), 4);
    EXPECT_EQ(G.GetCellEx(0, 1), u"one");
    EXPECT_EQ(G.GetCellEx(0, 3), u"three");
}

TEST(GridTextForms, ColumnOrderLookupsAndHeaders)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    // With no recorded order, the position of a column is the column itself.
    EXPECT_EQ(G.ColumnPosition(3), 3); // nothing recorded
    // As after moving column 1 to position 3.
    for (int c : { 0, 2, 3, 1, 4 })
        G.GetColumnOrder()->Add(c);
    // Entry i of the order names the column at position i: position 3 holds column 1 and position
    // 1 holds column 2.
    EXPECT_EQ(G.ColumnPosition(1), 3);
    EXPECT_EQ(G.ColumnAtPosition(3), 1);
    EXPECT_EQ(G.ColumnAtPosition(1), 2);

    G.SetCellEx(2, 0, u"Name");
    EXPECT_EQ(G.ColumnByHeader(u"Name"), 2);
    // The header match is case-sensitive, and a header that is not found gives -1.
    EXPECT_EQ(G.ColumnByHeader(u"name"), -1);
    EXPECT_EQ(G.ColumnByHeader(u"Missing"), -1);
}

// The order is kept by stored column, hidden ones too: recorded while a
// column is hidden, it still follows a move of the last stored column.
TEST(GridTextForms, ColumnOrderRecordedWithAHiddenColumnFollowsEveryColumn)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    G.HideColumn(1);
    // Only four columns are shown, yet asking records an order covering all five stored columns.
    EXPECT_EQ(G.ColumnAtPosition(4), 4); // records the order
    EXPECT_EQ(G.GetColumnOrder()->Count(), 5);
    // With stored column 1 hidden, display 3 is stored column 4 and display 1 is stored column 2.
    G.MoveColumn(3, 1); // stored column 4 to where stored column 2 shows
    EXPECT_EQ(G.ColumnPosition(4), 2);
    EXPECT_EQ(G.ColumnAtPosition(2), 4);
}

TEST(GridTextForms, ResettingADamagedOrderEndsAndKeepsEveryColumn)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    // Each column's row 1 holds its own index, while every recorded position names column 0.
    for (int c = 0; c < 5; ++c) {
        G.SetCellEx(c, 1, IntToStr(c));
        G.GetColumnOrder()->Add(0); // every position names column 0
    }
    G.ResetColumnOrder();
    std::vector<String> Texts;
    for (int c = 0; c < 5; ++c)
        Texts.push_back(G.GetCellEx(c, 1));
    // Sorted because only the set of columns is checked: none lost, none doubled, whatever their
    // new order.
    std::sort(Texts.begin(), Texts.end());
    EXPECT_EQ(Texts, (std::vector<String> { u"0", u"1", u"2", u"3", u"4" }));

    // Without a recorded order, resetting records the identity.
    TSmallGrid Fresh;
    Fresh.G.ResetColumnOrder();
    ASSERT_EQ(Fresh.G.GetColumnOrder()->Count(), 5);
    EXPECT_EQ(Fresh.G.GetColumnOrder()->GetInteger(4), 4);
}

TEST(GridTextForms, MergedColumnsMergeEqualNeighbours)
{
    // Three columns, five rows, one fixed row and no fixed column.
    TDedOzovedUrad G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(5);
    G.SetFixedRows(1);
    for (int r = 1; r < 5; ++r)
        G.SetCellEx(1, r, r < 4 ? u"same" : u"other");
    G.GetMergedColumns()->Add(1);
    // The grid recomputes merges from the list only when MergedColumnsChanged is called.
    G.MergedColumnsChanged();
    EXPECT_TRUE(G.IsMergedCell(1, 2));
    // Rows 1 to 3 share "same", so row 3's base cell is row 1, the top of that run.
    EXPECT_EQ(G.BaseCell(1, 3).Y, 1);
    G.GetMergedColumns()->Clear();
    G.MergedColumnsChanged();
    EXPECT_FALSE(G.IsMergedCell(1, 2));
}

TEST(GridTextForms, TheEditorLoadsPlainTextAndStoresIntoTheBaseCell)
{
    TSmallGrid S;
    TDedOzovedUrad& G = S.G;
    G.SetCellEx(1, 1, u"<b>bold</b>");
    // Without EditWithTags the editor is given the text with its tags removed.
    EXPECT_EQ(G.GetEditText(1, 1), u"bold");
    G.SetEditWithTags(true);
    EXPECT_EQ(G.GetEditText(1, 1), u"<b>bold</b>");

    // Joins (1,2) and (2,2) into one merged cell with (1,2) as its base.
    G.MergeCells(1, 2, 2, 1);
    G.SetEditText(2, 2, u"into base");
    EXPECT_EQ(G.GetCellEx(1, 2), u"into base");
    EXPECT_EQ(G.GetEditText(2, 2), u"into base");

    G.FocusCell(2, 2);
    EXPECT_EQ(G.GetCurrentCell(), u"into base");
    // The current cell reads and writes the base of the focused merged cell.
    G.SetCurrentCell(u"changed");
    EXPECT_EQ(G.GetCellEx(1, 2), u"changed");
}
