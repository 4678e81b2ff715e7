#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GridTestAccess.h"
#include "grid/core/DedOzovedUrad.h"

TEST(GridDimensions, FixedRowAlwaysKeepsTheFixedRowThroughAnEmptyGrid)
{
    TDedOzovedUrad G(nullptr);
    G.SetFixedRowAlways(true);
    G.SetFixedRows(1);
    G.SetRowCount(1);
    // The platform cannot hold a fixed row in a one-row grid.
    EXPECT_EQ(G.TCustomGrid::GetFixedRows(), 0);
    EXPECT_EQ(G.GetFixedRows(), 1);
    G.SetRowCount(5);
    EXPECT_EQ(G.TCustomGrid::GetFixedRows(), 1);
    EXPECT_EQ(G.GetFixedRows(), 1);

    // Asking for as many fixed rows as there are rows is cut for the
    // platform, and the count asked for comes back with the rows.
    G.SetFixedRows(5);
    EXPECT_EQ(G.TCustomGrid::GetFixedRows(), 4);
    G.SetRowCount(8);
    EXPECT_EQ(G.TCustomGrid::GetFixedRows(), 5);

    G.SetFixedColAlways(true);
    G.SetFixedCols(1);
    G.SetColCount(1);
    EXPECT_EQ(G.TCustomGrid::GetFixedCols(), 0);
    EXPECT_EQ(G.GetFixedCols(), 1);
    G.SetColCount(3);
    EXPECT_EQ(G.TCustomGrid::GetFixedCols(), 1);
}

// A grid whose rows went down to its fixed row reports that row; given back
// the count it reports, it changes nothing. A count above it is refused.
TEST(GridDimensions, TheFixedRowsOfAGridOfFixedRowsAloneGivenBackChangeNothing)
{
    TDedOzovedUrad G(nullptr);
    G.SetRowCount(4);
    G.SetFixedRows(1);
    G.RemoveRows(1, 3);
    ASSERT_EQ(G.GetRowCount(), 1);
    ASSERT_EQ(G.GetFixedRows(), 1);
    EXPECT_NO_THROW(G.SetFixedRows(G.GetFixedRows()));
    EXPECT_EQ(G.GetFixedRows(), 1);
    EXPECT_THROW(G.SetFixedRows(2), EGridException);
    G.SetRowCount(3);
    EXPECT_EQ(G.GetFixedRows(), 1);
}

TEST(GridDimensions, RowCountChangeSeesTheGridAsItWas)
{
    TDedOzovedUrad G(nullptr);
    struct Seen {
        int From, To, Count;
    };
    std::vector<Seen> Calls;
    G.OnRowCountChange = [&](TObject* Sender, int From, int To) {
        Calls.push_back({ From, To, static_cast<TDedOzovedUrad*>(Sender)->GetRowCount() });
    };
    G.SetRowCount(25);
    G.SetRowCount(25);
    G.SetRowCount(4);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].From, 10);
    EXPECT_EQ(Calls[0].To, 25);
    EXPECT_EQ(Calls[0].Count, 10);
    EXPECT_EQ(Calls[1].From, 25);
    EXPECT_EQ(Calls[1].To, 4);
    EXPECT_EQ(G.GetMaxRowCount(), 25);
    EXPECT_EQ(G.GetNormalRowCount(), 4);
}

// Destruction restores the largest row count to free every cell; the
// handler, which may belong to a form already half gone, hears nothing.
TEST(GridDimensions, RowCountChangeIsSilentWhileTheGridIsDestroyed)
{
    int Calls = 0;
    {
        TDedOzovedUrad G(nullptr);
        G.SetRowCount(30);
        G.SetRowCount(10);
        G.SetColors(2, 25, clRed); // a cell beyond the count keeps properties
        G.OnRowCountChange = [&Calls](TObject*, int, int) { ++Calls; };
    }
    EXPECT_EQ(Calls, 0);
}

// Growing ColCount from 5 to 7 with one hidden column: 8 stored columns,
// the new ones visible.
TEST(GridDimensions, PerColumnArraysGrowWithTheStoredColumns)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(5);
    TDedOzovedUradTestAccess::HideColumnFlag(G, 1);
    ASSERT_EQ(G.GetColCount(), 4);
    G.SetColCount(7);
    EXPECT_EQ(G.GetAllColCount(), 8);
    EXPECT_TRUE(G.IsHiddenColumn(1));
    for (int c : { 5, 6, 7 }) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(G.IsHiddenColumn(c));
    }
    // Stored column 7 has a flag of its own now, column 8 none.
    G.SetColVisibleFlag(7, false);
    G.SetColVisibleFlag(8, false);
    EXPECT_FALSE(G.ColVisibleFlag(7));
    EXPECT_TRUE(G.ColVisibleFlag(8));
    EXPECT_GE(G.GetSuppressColSizes()->Count(), 7);
    EXPECT_EQ(G.GetMaxColCount(), 7);
}

// The floating footer shows the last row: whatever the new count, the
// footer row's texts, objects and flags are found in the new last row, and
// a row standing in its old place is a new one.
TEST(GridDimensions, FloatingFooterRowStaysTheLastRow)
{
    struct Case {
        int From, To;
    };
    const Case Cases[] = { { 10, 12 }, { 10, 6 } };
    for (const Case& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.From << " -> " << c.To);
        TDedOzovedUrad G(nullptr);
        G.SetRowCount(c.From);
        G.GetFloatingFooter()->SetVisible(true);
        G.SetCells(1, c.From - 1, u"Total");
        G.SetColors(2, c.From - 1, clRed);
        // The row the footer lands on when shrinking has properties of its own.
        G.SetColors(2, c.To - 1, clBlue);
        G.SetRowModified(c.From - 1, true);
        G.SetRowEnabled(c.From - 1, false);
        // The row it lands on when shrinking is cut, with its own flags.
        G.SetRowModified(c.To - 1, false);
        G.SetRowEnabled(c.To - 1, true);
        G.SetRowCount(c.To);
        EXPECT_EQ(G.GetCells(1, c.To - 1), u"Total");
        EXPECT_EQ(G.GetColors(2, c.To - 1), clRed);
        EXPECT_EQ(G.GetCellProperties(2, c.To - 1)->GetOwnerRow(), c.To - 1);
        EXPECT_EQ(G.GetGridCell(1, c.From - 1), u"");
        EXPECT_FALSE(G.HasCellProperties(2, c.From - 1));
        EXPECT_TRUE(G.GetRowModified(c.To - 1));
        EXPECT_FALSE(G.GetRowEnabled(c.To - 1));
        G.SetRowCount(std::max(c.From, c.To) + 1);
        for (int r = std::min(c.From, c.To) - 1; r < G.GetRowCount() - 1; ++r) {
            SCOPED_TRACE(r);
            EXPECT_FALSE(G.GetRowModified(r));
            EXPECT_TRUE(G.GetRowEnabled(r));
        }
    }
}

// Under a preview footer the last row is a spare row the footer added: a
// lower count moves it up onto a cut row, whose flags go with the cut.
TEST(GridDimensions, PreviewFooterSpareRowTakesNoFlagsOfACutRow)
{
    TDedOzovedUrad G(nullptr);
    G.GetFloatingFooter()->SetFooterStyle(fsColumnPreview);
    G.GetFloatingFooter()->SetVisible(true);
    const int Spare = G.GetRowCount() - 1;
    for (int r = Spare - 2; r < Spare; ++r) {
        G.SetRowModified(r, true);
        G.SetRowEnabled(r, false);
    }
    G.SetRowCount(Spare - 1); // rows Spare - 2 and Spare - 1 go
    EXPECT_FALSE(G.GetRowModified(Spare - 2));
    EXPECT_TRUE(G.GetRowEnabled(Spare - 2));
    G.SetRowCount(Spare + 1);
    for (int r = Spare - 2; r <= Spare; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(G.GetRowModified(r));
        EXPECT_TRUE(G.GetRowEnabled(r));
    }
}

// A lower count cuts the last rows in view. A row out of view after them
// keeps its place behind the rows that stay, with its flags: shown again it
// stands last, not past the end or over a new row a higher count brings.
TEST(GridDimensions, ARowOutOfViewAfterTheCutRowsStaysBehindTheRowsThatStay)
{
    for (const bool Footer : { false, true }) {
        SCOPED_TRACE(Footer ? "under the footer" : "no footer");
        TDedOzovedUrad G(nullptr);
        G.SetColCount(2);
        G.SetRowCount(7);
        for (int r = 0; r < 7; ++r)
            G.SetCells(1, r, String(u"r") + IntToStr(r));
        if (Footer)
            G.GetFloatingFooter()->SetVisible(true); // stored row 6 is the footer's
        G.SetRowModified(5, true);
        G.SetRowModified(4, true);
        G.HideRow(5);
        // Shown: 0 1 2 3 4 6: rows 4 and 6 go, or under the footer (whose
        // row 6 stays last) row 4.
        const int Cut = Footer ? 1 : 2;
        G.SetRowCount(G.GetRowCount() - Cut);
        G.SetRowCount(G.GetRowCount() + 1);
        G.UnHideRowsAll();
        std::string Texts;
        for (int r = 0; r < G.GetRowCount(); ++r)
            Texts += StringToUtf8(G.GetCells(1, r)) + (G.GetRowModified(r) ? "* " : " ");
        EXPECT_EQ(Texts, Footer ? "r0 r1 r2 r3 r5*  r6 " : "r0 r1 r2 r3 r5*  ");
    }
}

TEST(GridDimensions, FixedColumnWidthAndFixedRegions)
{
    TDedOzovedUrad G(nullptr);
    G.SetColWidths(0, 30);
    G.SetFixedColWidth(G.GetDefaultColWidth());
    EXPECT_EQ(G.GetFixedColWidth(), 30);
    G.SetFixedColWidth(40);
    EXPECT_EQ(G.GetColWidths(0), 40);

    G.SetColCount(6);
    G.SetColWidths(5, 25);
    G.SetFixedRightCols(1);
    EXPECT_EQ(G.FixedColumnsWidth(), 65);
    EXPECT_EQ(G.GetLastCol(), 5);
    EXPECT_EQ(G.GetLastRow(), 9);
}

TEST(GridDimensions, ZoomStopsAtTwentyAndResetsToTheStart)
{
    TDedOzovedUrad G(nullptr);
    G.SetRowHeights(3, 0); // a suppressed row stays suppressed
    const int Width = G.GetColWidths(1), Height = G.GetRowHeights(1);
    for (int i = 0; i < 4; ++i)
        G.Zoom(5);
    EXPECT_EQ(G.GetZoomFactor(), 20);
    EXPECT_EQ(G.GetColWidths(1), Width + 20);
    EXPECT_EQ(G.GetRowHeights(1), Height + 20);
    G.Zoom(5);
    EXPECT_EQ(G.GetZoomFactor(), 20);
    EXPECT_EQ(G.GetColWidths(1), Width + 20);
    G.ZoomReset();
    EXPECT_EQ(G.GetZoomFactor(), 0);
    EXPECT_EQ(G.GetColWidths(1), Width);
    EXPECT_EQ(G.GetRowHeights(1), Height);
    EXPECT_EQ(G.GetRowHeights(3), 0);
    EXPECT_EQ(G.GetUpdateCount(), 0);
    // The same limit below.
    G.Zoom(-21);
    EXPECT_EQ(G.GetZoomFactor(), 0);
    EXPECT_EQ(G.GetColWidths(1), Width);
    G.Zoom(-20);
    EXPECT_EQ(G.GetZoomFactor(), -20);
    EXPECT_EQ(G.GetColWidths(1), Width - 20);
    G.Zoom(-1);
    EXPECT_EQ(G.GetZoomFactor(), -20);
}

// A line grows by the amount scaled to the screen, and is tested with that
// same amount: at scale 1.5 a shrink by 20 is 30 pixels, which a 25-pixel
// column does not survive, so it keeps its width.
TEST(GridDimensions, ZoomTestsALineWithTheScaledStep)
{
    struct Case {
        int Size, x;
        double Scale;
        int Zoomed;
    };
    const Case Cases[] = {
        { 25, -20, 1.5, 25 },
        { 64, -20, 1.5, 34 },
        { 25, -20, 1.0, 5 },
        { 20, -20, 1.0, 20 },
        { 10, 3, 1.5, 14 }, // 4.5 rounds to even
        { 10, 5, 1.5, 18 },
        { 0, 5, 1.0, 0 },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Size << " " << c.x << " " << c.Scale);
        EXPECT_EQ(TDedOzovedUrad::ZoomLineSize(c.Size, c.x, c.Scale), c.Zoomed);
    }
}

// Painting and measuring take the zoomed size from one place: an 8-point
// font at zoom -20 is 1 point, not a 12-pixel font.
TEST(GridDimensions, ZoomedFontSizeIsAtLeastOnePoint)
{
    TDedOzovedUrad G(nullptr);
    struct Case {
        int Zoom, Size, Zoomed;
    };
    const Case Cases[] = { { 0, 8, 8 }, { 5, 8, 13 }, { -7, 8, 1 }, { -20, 8, 1 }, { -20, 30, 10 } };
    for (const Case& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Zoom << " " << c.Size);
        G.SetZoomFactor(c.Zoom);
        EXPECT_EQ(G.ZoomedFontSize(c.Size), c.Zoomed);
        TFont Font;
        Font.SetSize(c.Size);
        G.ApplyZoom(&Font);
        EXPECT_EQ(Font.GetSize(), c.Zoomed);
    }
}

// Lines a lower count cut off are gone: raised again, the count brings
// empty lines, not the old texts, looks, hidden, modified, enabled or selected flags. Rows out of view
// lose their cut cells as well.
TEST(GridDimensions, LinesCutByALowerCountComeBackEmpty)
{
    struct Case {
        const char* Name;
        bool Cols;       // the column count is lowered, else the row count
        bool HideCutCol; // the cut column was hidden
    };
    const Case Cases[] = {
        { "columns", true, false },
        { "a hidden column", true, true },
        { "rows", false, false },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TDedOzovedUrad G(nullptr);
        G.SetColCount(5);
        G.SetRowCount(6);
        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 5; ++k)
                G.SetCells(k, r, String(u"t") + IntToStr(k) + u"." + IntToStr(r));
        G.SetColors(4, 2, clRed);
        G.SetColors(2, 5, clBlue);
        G.GetMouseActions()->SetDisjunctRowSelect(true);
        for (int r : { 2, 5 }) {
            G.SetRowModified(r, true);
            G.SetRowEnabled(r, false);
            G.SetRowSelect(r, true);
        }
        // Row 3 is out of view while the count goes down and up.
        G.HideRow(3);
        // A lower count cuts from the first shown column past it on: hidden
        // column 4 goes with column 3.
        if (c.HideCutCol)
            G.HideColumn(4);
        if (c.Cols) {
            G.SetColCount(c.HideCutCol ? 3 : 4);
            G.SetColCount(5);
        } else {
            G.SetRowCount(4); // rows 0, 1, 2 and 4 stay shown: row 5 goes
            G.SetRowCount(6);
        }
        G.UnHideRow(3);
        ASSERT_EQ(G.GetAllColCount(), 5);
        ASSERT_EQ(G.GetColCount(), 5);
        const int Rows = c.Cols ? 6 : 7;
        ASSERT_EQ(G.GetRowCount(), Rows);
        for (int r = 0; r < Rows; ++r)
            for (int k = 0; k < 5; ++k) {
                SCOPED_TRACE(::testing::Message() << "cell " << k << ", " << r);
                const bool Cut = c.Cols ? k >= (c.HideCutCol ? 3 : 4) : r >= 5;
                const String Want = Cut ? String() : String(u"t") + IntToStr(k) + u"." + IntToStr(r);
                EXPECT_EQ(G.GetCells(k, r), Want);
            }
        // A row keeps its flags unless it was cut.
        for (int r : { 2, 5 }) {
            SCOPED_TRACE(::testing::Message() << "flags of row " << r);
            const bool Cut = !c.Cols && r == 5;
            EXPECT_EQ(G.GetRowModified(r), !Cut);
            EXPECT_EQ(G.GetRowEnabled(r), Cut);
            EXPECT_EQ(G.GetRowSelect(r), !Cut);
        }
        if (c.Cols) {
            EXPECT_FALSE(G.HasCellProperties(4, 2));
            EXPECT_TRUE(G.HasCellProperties(2, 5));
        } else {
            EXPECT_TRUE(G.HasCellProperties(4, 2));
            EXPECT_FALSE(G.HasCellProperties(2, 6));
        }
    }
}
