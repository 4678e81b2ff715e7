// Operations that walk the columns of a grid while one of them is hidden:
// what the user sees is reached, a hidden column is touched only where the
// operation means every stored column, and nothing lands one column off.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/IntList.h"
#include "grid/edit/DedOzovedUradCheck.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Six stored columns (one fixed) and four rows (one fixed); every cell
// holds its stored place, "c<col>r<row>"; stored column 2 is hidden, so
// shown columns 1..4 are stored 1, 3, 4, 5.
struct THiddenColumnGrid {
    TDedOzovedUrad G { nullptr };
    THiddenColumnGrid()
    {
        G.SetColCount(6);
        G.SetRowCount(4);
        G.SetFixedCols(1);
        G.SetFixedRows(1);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                G.SetCells(c, r, u"c" + IntToStr(c) + u"r" + IntToStr(r));
        G.HideColumn(2);
    }
    // The stored texts of a row, comma separated.
    std::string Row(int r)
    {
        std::string s;
        for (int c = 0; c < G.GetAllColCount(); ++c)
            s += (c ? "," : "") + StringToUtf8(G.GetGridCell(c, r));
        return s;
    }
    // The stored columns of row r that are merged, with their spans.
    std::string Spans(int r)
    {
        std::string s;
        for (int c = 0; c < G.GetAllColCount(); ++c)
            if (G.IsMergedCell(c, r) && G.IsBaseCell(c, r)) {
                const TPoint Span = G.CellSpan(c, r);
                s += (s.empty() ? "" : " ") + std::to_string(c) + ":" + std::to_string(Span.X) + ","
                    + std::to_string(Span.Y);
            }
        return s;
    }
};

// Corrects to upper case.
struct TWalkUpperChecker : TDedOzovedUradCheck {
    using TDedOzovedUradCheck::TDedOzovedUradCheck;
    String Correct(int, int, const String& s) override { return UpperCase(s); }
};

} // namespace

TEST(GridShownWalks, FillsChecksAndRangeWalksReachTheColumnsInView)
{
    struct TCase {
        const char* Name;
        std::function<void(THiddenColumnGrid&)> Act;
        std::function<std::string(THiddenColumnGrid&)> Look;
        const char* Expected;
    };
    const auto Row1 = [](THiddenColumnGrid& S) { return S.Row(1); };
    const auto Checked = [](std::function<void(TDedOzovedUrad&)> Check) {
        return [Check](THiddenColumnGrid& S) {
            TWalkUpperChecker Checker(nullptr);
            Checker.SetUseCorrect(true);
            S.G.SetCellChecker(&Checker);
            Check(S.G);
            S.G.SetCellChecker(nullptr);
        };
    };
    const TCase Cases[] = {
        // The data cells in view get the value; the hidden one keeps its own.
        { "TextFill", [](auto& S) { S.G.TextFill(false, u"F"); }, Row1, "c0r1,F,c2r1,F,F,F" },
        { "FormatFill", [](auto& S) { S.G.FormatFill(false, u"%d-%d"); }, Row1, "c0r1,1-1,c2r1,3-1,4-1,5-1" },
        { "RandomFill", [](auto& S) { S.G.RandomFill(false, 1); }, Row1, "c0r1,0,c2r1,0,0,0" },
        { "LinearFill", [](auto& S) { S.G.LinearFill(false); }, Row1, "c0r1,1:1,c2r1,3:1,4:1,5:1" },
        { "TextFill over every cell", [](auto& S) { S.G.TextFill(true, u"F"); }, Row1, "F,F,c2r1,F,F,F" },
        // Numbers count the columns as they stand in view.
        { "AutoNumberRow", [](auto& S) { S.G.AutoNumberRow(1); }, Row1, "c0r1,1,c2r1,2,3,4" },
        { "CheckRow", Checked([](TDedOzovedUrad& G) { G.CheckRow(false, 1); }), Row1,
            "c0r1,C1R1,c2r1,C3R1,C4R1,C5R1" },
        { "CheckGrid", Checked([](TDedOzovedUrad& G) { G.CheckGrid(false); }), Row1,
            "c0r1,C1R1,c2r1,C3R1,C4R1,C5R1" },
        { "CheckCol", Checked([](TDedOzovedUrad& G) { G.CheckCol(false, 5); }), Row1,
            "c0r1,c1r1,c2r1,c3r1,c4r1,C5R1" },
        // The headers are kept by stored column, hidden ones too.
        { "ClearColumnHeaders", [](auto& S) { S.G.ClearColumnHeaders(); },
            [](auto& S) { return S.Row(0); }, ",,,,," },
        // A run of equal texts in view is merged, across the hidden column.
        { "MergeRowCells",
            [](auto& S) {
                S.G.SetCells(1, 1, u"a");
                S.G.SetCells(3, 1, u"a");
                S.G.SetCells(4, 1, u"b");
                S.G.SetCells(5, 1, u"b");
                S.G.MergeRowCells(1, true);
            },
            [](auto& S) { return S.Spans(1); }, "1:2,0 4:1,0" },
        // The hidden column it covers reads the area's text, as every covered
        // cell does; its own text stays stored and shows again once split.
        { "MergeRowCells over a hidden text",
            [](auto& S) {
                S.G.SetCells(1, 1, u"a");
                S.G.SetCells(3, 1, u"a");
                S.G.MergeRowCells(1, true);
            },
            [](auto& S) {
                const std::string Covered = StringToUtf8(S.G.GetCellsEx(2, 1));
                S.G.SplitAllCells();
                return Covered + " " + StringToUtf8(S.G.GetCellsEx(2, 1));
            },
            "a c2r1" },
        // Rows continue a run where they share a vertical merge, in any
        // stored column.
        { "MergeColumnCells by merges",
            [](auto& S) {
                S.G.MergeCells(5, 1, 1, 2);
                S.G.SetCells(1, 1, u"x");
                S.G.SetCells(1, 2, u"x");
                S.G.MergeColumnCells(1, false);
            },
            [](auto& S) { return S.Spans(1); }, "1:0,1 5:0,1" },
        // Search marks go into every stored cell, so taking them out again
        // (which reaches the hidden columns) leaves no cell marked.
        { "MarkInRow", [](auto& S) { S.G.MarkInRow(false, false, 1, u"r1"); }, Row1,
            "c0r1,c1<E>r1</E>,c2<E>r1</E>,c3<E>r1</E>,c4<E>r1</E>,c5<E>r1</E>" },
        { "HilightInRow over every cell", [](auto& S) { S.G.HilightInRow(true, false, 1, u"r1", false); }, Row1,
            "c0<HI>r1</HI>,c1<HI>r1</HI>,c2<HI>r1</HI>,c3<HI>r1</HI>,c4<HI>r1</HI>,c5<HI>r1</HI>" },
        // An area in the last stored column is split.
        { "SplitAllCells",
            [](auto& S) {
                S.G.MergeCells(5, 1, 1, 2);
                S.G.SplitAllCells();
            },
            [](auto& S) { return S.Spans(1); }, "" },
        { "SplitRowCells",
            [](auto& S) {
                S.G.MergeCells(4, 1, 1, 2);
                S.G.SplitRowCells(1);
            },
            [](auto& S) { return S.Spans(1); }, "" },
        // Without SaveHiddenCells a row is trimmed in every stored column.
        { "TrimRow",
            [](auto& S) {
                S.G.SetCells(2, 1, u" t ");
                S.G.SetCells(5, 1, u" t ");
                S.G.TrimRow(1);
            },
            Row1, "c0r1,c1r1,t,c3r1,c4r1,t" },
        // A change of MergedColumns splits every stored column first.
        { "MergedColumns",
            [](auto& S) {
                S.G.MergeCells(5, 1, 1, 2);
                S.G.GetMergedColumns()->Add(1);
            },
            [](auto& S) { return S.Spans(1); }, "" },
        // A text in the last stored column is found, at its stored column.
        { "IsCell",
            [](auto& S) { S.G.SetCells(5, 2, u"needle"); },
            [](auto& S) {
                int Col = -1, Row = -1;
                const bool Found = S.G.IsCell(u"needle", Col, Row);
                return std::to_string(Found) + " " + std::to_string(Col) + "," + std::to_string(Row);
            },
            "1 5,2" },
        { "UsedCellsBounds",
            [](auto& S) {
                S.G.Clear();
                S.G.SetCells(5, 2, u"x");
            },
            [](auto& S) {
                const TRect B = S.G.UsedCellsBounds();
                return std::to_string(B.Left) + "," + std::to_string(B.Top) + "," + std::to_string(B.Right) + ","
                    + std::to_string(B.Bottom);
            },
            "5,2,5,2" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        THiddenColumnGrid S;
        C.Act(S);
        EXPECT_EQ(C.Look(S), C.Expected);
        EXPECT_EQ(S.G.NumHiddenColumns(), 1);
    }
}

TEST(GridShownWalks, FreeAllCellPropertiesReachesEveryStoredColumn)
{
    THiddenColumnGrid S;
    for (int c = 0; c < S.G.GetAllColCount(); ++c)
        S.G.SetColors(c, 1, clRed);
    S.G.FreeAllCellProperties();
    for (int c = 0; c < S.G.GetAllColCount(); ++c)
        EXPECT_FALSE(S.G.HasCellProperties(c, 1)) << c;
}

// What a remove-all takes out of the grid, it takes out of every stored
// column, hidden ones too.
TEST(GridShownWalks, RemoveAllReachesEveryStoredColumn)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&, int)> Add;
        std::function<bool(TDedOzovedUrad&, int)> Has;
        std::function<void(TDedOzovedUrad&)> RemoveAll;
    };
    const TCase Cases[] = {
        { "buttons", [](auto& G, int c) { G.AddButton(c, 1, 20, 16, u"b", haLeft, vaTop); },
            [](auto& G, int c) { return G.HasButton(c, 1); }, [](auto& G) { G.RemoveAllButtons(); } },
        { "comments", [](auto& G, int c) { G.AddComment(c, 1, u"note"); },
            [](auto& G, int c) { return !G.GetComment(c, 1).empty(); }, [](auto& G) { G.RemoveAllComments(); } },
        { "markers", [](auto& G, int c) { G.AddMarker(c, 1, 1, 2); },
            [](auto& G, int c) {
                int Pos = 0, Len = 0;
                G.GetMarker(c, 1, Pos, Len);
                return Len > 0;
            },
            [](auto& G) { G.RemoveAllMarkers(); } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        THiddenColumnGrid S;
        for (int c = 0; c < S.G.GetAllColCount(); ++c)
            C.Add(S.G, c);
        C.RemoveAll(S.G);
        for (int c = 0; c < S.G.GetAllColCount(); ++c)
            EXPECT_FALSE(C.Has(S.G, c)) << c;
    }
}

// The radio buttons of a row: the one in the column named (a stored
// column) is checked, every other one of the row, hidden or not, is not.
TEST(GridShownWalks, RadioButtonRowIndexSetsEveryStoredColumn)
{
    THiddenColumnGrid S;
    for (int c = 1; c < S.G.GetAllColCount(); ++c)
        S.G.AddRadioButton(c, 1, true);
    S.G.SetRadioButtonRowIndex(1, 3);
    for (int c = 1; c < S.G.GetAllColCount(); ++c)
        EXPECT_EQ(S.G.IsRadioButtonChecked(c, 1), c == 3) << c;
}

// A merged area over a hidden column is as wide as the columns it covers
// in view, not one column wider.
TEST(GridShownWalks, AnAreaOverAHiddenColumnCoversItsShownColumns)
{
    THiddenColumnGrid S;
    S.G.MergeCells(1, 1, 3, 1); // stored 1..3, shown 1..2
    const TRect Area = S.G.CellRect(1, 1);
    EXPECT_EQ(Area.Left, S.G.ComputeCellRect(1, 1).Left);
    EXPECT_EQ(Area.Right, S.G.ComputeCellRect(2, 1).Right);
}

// Emptying a row's slots (the cells' objects were moved elsewhere) reaches
// every stored column of the row.
TEST(GridShownWalks, ClearRowCellsEmptiesEveryStoredColumn)
{
    THiddenColumnGrid S;
    TObject Moved;
    S.G.SetGridObject(5, 1, &Moved);
    S.G.ClearRowCells(1);
    EXPECT_EQ(S.Row(1), ",,,,,");
    EXPECT_EQ(S.G.GetGridObject(5, 1), nullptr);
}
