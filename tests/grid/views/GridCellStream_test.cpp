#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/FloatingFooter.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/SysUtils.h"
#include "tests/grid/core/LocaleGuard.h"
#include "tests/grid/views/GridFileTest.h"

using namespace gridfiletest;
namespace fs = std::filesystem;

namespace {

using TTable = std::vector<std::vector<String>>;

struct CellStream : TTextGridTest {
    TTable Texts(TDedOzovedUrad& Grid)
    {
        TTable t(std::size_t(Grid.GetRowCount()), std::vector<String>(std::size_t(Grid.GetColCount())));
        for (int r = 0; r < Grid.GetRowCount(); ++r)
            for (int c = 0; c < Grid.GetColCount(); ++c)
                t[r][c] = Grid.GetCellEx(c, r);
        return t;
    }
    static void Plain(TDedOzovedUrad& Grid)
    {
        Grid.SetFixedRows(0);
        Grid.SetFixedCols(0);
    }
};

std::vector<std::string> FileLines(const std::string& Bytes)
{
    std::vector<std::string> r;
    std::size_t s = 0;
    while (s < Bytes.size()) {
        std::size_t e = Bytes.find("\r\n", s);
        if (e == std::string::npos)
            e = Bytes.size();
        r.push_back(Bytes.substr(s, e - s));
        s = e + 2;
    }
    return r;
}

TEST_F(CellStream, GridTextFileKeepsTextsAndWidths)
{
    Fill({ { u"a", u"", u"c" }, { u"d", u"e", u"f" } });
    G.SetColWidths(1, 77);
    const auto Path = Dir / "g.txt";
    G.SaveToFile(P(Path));
    const auto Lines = FileLines(ReadBytes(Path));
    ASSERT_EQ(Lines.size(), 9u); // counts, three widths, five cells
    EXPECT_EQ(Lines[0], "3,2");
    EXPECT_EQ(Lines[2], "cw 1,77");
    EXPECT_EQ(Lines[4], "0,0,a");

    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.LoadFromFile(P(Path));
    EXPECT_EQ(Texts(H), Texts(G));
    EXPECT_EQ(H.GetColWidths(1), 77);
}

// Rows a filter suppresses stay out of the grid text file.
TEST_F(CellStream, GridTextFileLeavesSuppressedRowsOut)
{
    Fill({ { u"a", u"1" }, { u"b", u"2" }, { u"c", u"3" } });
    G.SetFilterType(ftSuppress);
    G.GetFilter()->Add(0, u"!b", foNONE);
    G.SetFilterActive(true);
    ASSERT_TRUE(G.IsSuppressedRow(1));
    const auto Path = Dir / "f.txt";
    G.SaveToFile(P(Path));
    const auto Lines = FileLines(ReadBytes(Path));
    ASSERT_GE(Lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(Lines.begin() + 3, Lines.end()),
        (std::vector<std::string> { "0,0,a", "1,0,1", "0,2,c", "1,2,3" }));
}

// A whole grid loaded while a filter suppresses a row writes the row's
// cells but leaves it without height: the filter still keeps it out, and
// the file's height is the one it comes back at.
TEST_F(CellStream, AWholeGridLoadedLeavesASuppressedRowOut)
{
    Fill({ { u"a", u"1" }, { u"b", u"2" }, { u"c", u"3" } });
    G.SetFilterType(ftSuppress);
    G.GetFilter()->Add(0, u"!b", foNONE);
    G.SetFilterActive(true);
    ASSERT_TRUE(G.IsSuppressedRow(1));
    TDedOzovedUrad W { nullptr };
    Plain(W);
    W.SetColCount(2);
    W.SetRowCount(3);
    for (int r = 0; r < 3; ++r) {
        W.SetCellEx(0, r, u"x" + IntToStr(r));
        W.SetRowHeights(r, 30);
    }
    TMemoryStream M;
    W.SaveToBinStream(M);
    M.SetPosition(0);
    G.LoadFromBinStream(M);
    EXPECT_EQ(G.GetCellEx(0, 1), u"x1");
    EXPECT_TRUE(G.IsSuppressedRow(1));
    EXPECT_EQ(G.GetRowHeights(0), 30);
    G.SetFilterActive(false);
    EXPECT_EQ(G.GetRowHeights(1), 30);
}

// Every text comes back from the grid text file and text stream as it was,
// whatever control characters it holds, every line of it whether or not the
// reading grid shows several lines in a cell.
TEST_F(CellStream, MultiLineTextsComeBackAsTheyWere)
{
    const std::vector<String> Cases = { u"a\r\nb", u"12 High St\r\nFlat 3", u"x\ty\r\nz", String(u"p\x08q\x01r\r\n", 8),
        u"lone\nLF", u"lone\rCR", String(u"\x02start", 6), u"tab\tonly", u"\"quoted\"" };
    using TRoad = std::function<void(TDedOzovedUrad& From, TDedOzovedUrad& To)>;
    const auto Path = P(Dir / "m.txt");
    const struct {
        const char* Name;
        TRoad Road;
    } Roads[] = {
        { "grid text file",
            [&](TDedOzovedUrad& From, TDedOzovedUrad& To) {
                From.SaveToFile(Path, true);
                To.LoadFromFile(Path);
            } },
        { "grid text stream",
            [](TDedOzovedUrad& From, TDedOzovedUrad& To) {
                TMemoryStream M;
                From.SaveToStream(M);
                M.SetPosition(0);
                To.LoadFromStream(M);
            } },
    };
    for (const auto& Road : Roads)
        for (bool Multi : { true, false }) {
            SCOPED_TRACE(std::string(Road.Name) + (Multi ? ", multi-line cells" : ", single-line cells"));
            Fill({ Cases });
            TDedOzovedUrad H { nullptr };
            Plain(H);
            H.SetMultilinecells(Multi);
            Road.Road(G, H);
            for (std::size_t i = 0; i < Cases.size(); ++i) {
                SCOPED_TRACE(StringToUtf8(Cases[i]));
                EXPECT_EQ(H.GetCellEx(int(i), 0), Cases[i]);
            }
        }
}

// A column hidden while a grid text file, a text stream or a fixed-width
// record file is written: the file holds the shown columns, each whole,
// and a grid laid out alike takes them back into its shown columns, its
// hidden column keeping its text. With SaveHiddenCells every stored column
// goes out and comes back.
TEST_F(CellStream, FilesWrittenWithAHiddenColumnComeBackIntoTheShownColumns)
{
    using TRoad = std::function<void(TDedOzovedUrad& From, TDedOzovedUrad& To)>;
    const auto Path = P(Dir / "hidden.txt");
    const TRoad TextFile = [&](TDedOzovedUrad& From, TDedOzovedUrad& To) {
        From.SaveToFile(Path);
        To.LoadFromFile(Path);
    };
    const TRoad TextStream = [](TDedOzovedUrad& From, TDedOzovedUrad& To) {
        TMemoryStream M;
        From.SaveToStream(M);
        M.SetPosition(0);
        To.LoadFromStream(M);
    };
    const TRoad FixedWidth = [&](TDedOzovedUrad& From, TDedOzovedUrad& To) {
        TIntList Widths;
        From.SaveToFixed(Path, &Widths);
        TIntList Positions;
        Positions.Add(1);
        for (int i = 0; i < Widths.GetCount(); ++i)
            Positions.Add(Positions[i] + Widths[i]);
        To.LoadFromFixed(Path, &Positions, true, -1);
    };
    const struct {
        const char* Name;
        TRoad Road;
    } Roads[] = { { "grid text file", TextFile }, { "grid text stream", TextStream }, { "fixed width", FixedWidth } };
    for (const auto& Road : Roads)
        for (const bool Hidden : { false, true }) {
            SCOPED_TRACE(std::string(Road.Name) + (Hidden ? ", hidden cells saved" : ""));
            // A narrow hidden column before a wide shown one.
            G.UnHideColumnsAll();
            Fill({ { u"a0", u"h", u"long-text-0", u"d0" }, { u"a1", u"h", u"long-text-1", u"d1" } });
            G.HideColumn(1);
            G.SetSaveHiddenCells(Hidden);
            TDedOzovedUrad H { nullptr };
            Plain(H);
            H.SetColCount(4);
            H.SetRowCount(2);
            H.SetCellEx(1, 0, u"keep");
            H.SetCellEx(1, 1, u"keep");
            H.HideColumn(1);
            H.SetSaveHiddenCells(Hidden);
            Road.Road(G, H);
            H.UnHideColumnsAll();
            const String Middle = Hidden ? u"h" : u"keep";
            EXPECT_EQ(Texts(H),
                (TTable { { u"a0", Middle, u"long-text-0", u"d0" }, { u"a1", Middle, u"long-text-1", u"d1" } }));
        }
}

// A whole grid loaded with SaveHiddenCells fills every stored column, the
// hidden ones among them, and the grid stays as wide: the hidden columns
// count once.
TEST_F(CellStream, AWholeGridFillsTheHiddenColumnsWithSaveHiddenCells)
{
    Fill({ { u"a0", u"h0", u"c0" }, { u"a1", u"h1", u"c1" } });
    TMemoryStream M;
    G.SaveToBinStream(M);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetColCount(3);
    H.SetRowCount(2);
    H.HideColumn(1);
    H.SetSaveHiddenCells(true);
    M.SetPosition(0);
    H.LoadFromBinStream(M);
    EXPECT_EQ(H.GetColCount(), 2);
    H.UnHideColumnsAll();
    EXPECT_EQ(Texts(H), (TTable { { u"a0", u"h0", u"c0" }, { u"a1", u"h1", u"c1" } }));
}

// A cell file of the whole grid is a whole grid, saved with its hidden
// columns or under a preview footer (whose spare row no save writes): read
// into a new grid it sizes that grid to the file (the hidden columns shown),
// every cell in its place. Part of a grid, as wide as the grid only with the
// hidden columns it adds, is no whole grid: it lands as a block.
TEST_F(CellStream, AWholeGridSavedWithItsHiddenColumnsLoadsWhole)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> SetUp;
    } Cases[] = {
        { "a hidden column saved", [](TDedOzovedUrad& Grid) {
             Grid.HideColumn(2);
             Grid.SetSaveHiddenCells(true);
         } },
        { "a preview footer", [](TDedOzovedUrad& Grid) {
             Grid.GetFloatingFooter()->SetFooterStyle(fsCustomPreview);
             Grid.GetFloatingFooter()->SetVisible(true);
         } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad W { nullptr };
        W.SetColCount(9);
        W.SetRowCount(12);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 9; ++c)
                W.SetCellEx(c, r, IntToStr(c) + u":" + IntToStr(r));
        const TTable All = Texts(W);
        C.SetUp(W);
        const String File = P(Dir / "whole.bin");
        W.SaveToBinFile(File);
        TDedOzovedUrad H { nullptr };
        H.LoadFromBinFile(File);
        EXPECT_EQ(H.GetColCount(), 9);
        EXPECT_EQ(H.GetRowCount(), 12);
        EXPECT_EQ(Texts(H), All);
    }

    G.SetColCount(9);
    G.SetRowCount(12);
    G.SetCellEx(1, 0, u"first");
    G.HideColumn(2);
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(1, 0, 7, 11), M, true);
    TDedOzovedUrad Part { nullptr };
    M.SetPosition(0);
    Part.LoadFromBinStream(M);
    EXPECT_EQ(Part.GetColCount(), 5);
    EXPECT_EQ(Part.GetRowCount(), 10);
    EXPECT_EQ(Part.GetCellEx(0, 0), u"first");
}

// A merged area whose base row is out of view (the program hid it) goes
// into a whole grid's stream from its first row in view, with the text it
// shows: a plain check box's state where the base holds no text, as every
// other base of a box goes.
TEST_F(CellStream, AnAreaWhoseBaseIsOutOfViewGoesWithTheStateItShows)
{
    G.SetColCount(3);
    G.SetRowCount(5);
    for (int r = 1; r < 5; ++r)
        G.AddCheckBox(1, r, r == 1, false);
    G.MergeCells(1, 1, 1, 3);
    G.HideRow(1);
    ASSERT_EQ(G.SaveCell(1, 1), u"Y");
    TMemoryStream M;
    G.SaveToBinStream(M);
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    H.LoadFromBinStream(M);
    ASSERT_EQ(H.GetRowCount(), 4);
    EXPECT_EQ(H.GetCellsEx(1, 1), u"Y");
    EXPECT_EQ(H.GetCellsEx(1, 2), u"Y");
    EXPECT_EQ(H.GetCellsEx(1, 3), u"N");
}

TEST_F(CellStream, TextStreamLeavesFollowingDataInTheStream)
{
    Fill({ { u"a", u"b" }, { u"c", u"d\r\ne" } });
    TMemoryStream M;
    G.SaveToStream(M);
    const String Tail = u"tail";
    M.WriteBuffer(Tail.data(), Int64(Tail.size() * 2));
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetMultilinecells(true);
    H.LoadFromStream(M);
    EXPECT_EQ(Texts(H), Texts(G));
    String Rest(4, u'\0');
    M.ReadBuffer(Rest.data(), 8);
    EXPECT_EQ(Rest, Tail);
}

TEST_F(CellStream, AssignCellsCopiesTheCells)
{
    Fill({ { u"1", u"2" }, { u"3", u"4" } });
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.AssignCells(&G);
    EXPECT_EQ(Texts(H), Texts(G));
}

TEST_F(CellStream, RectangleLandsAtThePointAndFullGridResizes)
{
    G.SetColCount(8);
    G.SetRowCount(10);
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetCellEx(5, 7, u"x");
    G.SetCellEx(6, 8, u"y");
    G.SetColWidths(6, 91);
    {
        TMemoryStream M;
        G.SaveRectToBinStream(TRect(5, 7, 6, 8), M, false);
        M.SetPosition(0);
        TDedOzovedUrad H { nullptr };
        Plain(H);
        H.SetColCount(3);
        H.SetRowCount(3);
        H.LoadAtPointFromBinStream(TPoint(0, 0), M);
        EXPECT_EQ(H.GetCellEx(0, 0), u"x");
        EXPECT_EQ(H.GetCellEx(1, 1), u"y");
        EXPECT_EQ(H.GetColCount(), 3);
    }
    {
        const auto Path = Dir / "g.bin";
        G.SaveToBinFile(P(Path));
        TDedOzovedUrad H { nullptr };
        Plain(H);
        H.LoadFromBinFile(P(Path));
        EXPECT_EQ(H.GetColCount(), 8);
        EXPECT_EQ(H.GetRowCount(), 10);
        EXPECT_EQ(H.GetCellEx(5, 7), u"x");
        EXPECT_EQ(H.GetColWidths(6), 91);
    }
}

TEST_F(CellStream, PropertiesBitmapAndCommentTravel)
{
    Fill({ { u"a", u"b" } });
    G.GetCellProperties(0, 0)->SetBrushColor(clRed);
    G.GetCellProperties(0, 0)->SetFontSize(-16);
    TBitmap Bmp;
    Bmp.SetSize(5, 3);
    Bmp.GetCanvas()->SetPixel(1, 1, clBlue);
    G.AddBitmap(1, 0, &Bmp, false, haRight, vaCenter);
    G.AddComment(1, 0, u"note");
    G.GetCellGraphic(1, 0)->SetCommentColor(clGreen);
    // A picture the grid made itself from other data is not carried.
    G.SetRowCount(2);
    G.CreateBitmap(0, 1, false, haLeft, vaTop)->SetSize(2, 2);

    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 0, 1, 1), M, false);
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetColCount(2);
    H.SetRowCount(2);
    H.LoadAtPointFromBinStream(TPoint(0, 0), M);
    ASSERT_TRUE(H.HasCellProperties(0, 0));
    EXPECT_EQ(H.GetCellProperties(0, 0)->GetBrushColor(), clRed);
    EXPECT_EQ(H.GetCellProperties(0, 0)->GetFontSize(), -16);
    TBitmap* Got = H.GetBitmap(1, 0);
    ASSERT_NE(Got, nullptr);
    EXPECT_EQ(Got->GetWidth(), 5);
    EXPECT_EQ(Got->GetHeight(), 3);
    EXPECT_EQ(Got->GetCanvas()->GetPixel(1, 1), clBlue);
    EXPECT_EQ(H.GetCellGraphic(1, 0)->GetCellHAlign(), haRight);
    EXPECT_EQ(H.GetComment(1, 0), u"note");
    EXPECT_EQ(H.GetCellGraphic(1, 0)->GetCommentColor(), clGreen);
    EXPECT_EQ(H.GetBitmap(0, 1), nullptr);
}

// A cell whose looks are all the defaults (it was merged once and split
// since) carries none: the cell it lands on keeps its own, as under a cell
// that never had any. The selection stands elsewhere than when the cells
// were merged: a selected new cell gets no colour, another the grid's.
TEST_F(CellStream, ACellWithoutLooksOfItsOwnLeavesTheTargetsLooks)
{
    Fill({ { u"a", u"b" }, { u"c", u"d" } });
    G.MergeCells(0, 0, 2, 1);
    G.SplitCells(0, 0);
    G.SetColors(0, 1, TColor(0x0000FF));
    for (const int c : { 0, 1 }) {
        SCOPED_TRACE(c);
        G.SetSelection(TGridRect { c, 0, c, 0 });
        TMemoryStream M;
        G.SaveRectToBinStream(TRect(c, 0, c, 0), M, false);
        M.SetPosition(0);
        G.LoadAtPointFromBinStream(TPoint(0, 1), M);
        EXPECT_EQ(G.GetCellEx(0, 1), c ? u"b" : u"a");
        EXPECT_EQ(G.GetColors(0, 1), TColor(0x0000FF));
    }
}

// A sum the footer calculates in a cell is no look of the cell's, and the
// stream does not carry it: the footer's cell lands with its text and
// leaves the target's looks, as a cell without properties does.
TEST_F(CellStream, AFooterSumIsNoLookOfItsCell)
{
    Fill({ { u"1", u"x" }, { u"2", u"y" }, { u"", u"" } });
    TFloatingFooter& Footer = *G.GetFloatingFooter();
    Footer.SetFooterStyle(fsFixedLastRow);
    Footer.SetVisible(true);
    Footer.SetColumnCalc(0, acSUM);
    const String Sum = G.GetCellEx(0, 2);
    ASSERT_FALSE(Sum.empty());
    G.SetColors(1, 0, TColor(0x0000FF));
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 2, 0, 2), M, false);
    M.SetPosition(0);
    G.LoadAtPointFromBinStream(TPoint(1, 0), M);
    EXPECT_EQ(G.GetCellEx(1, 0), Sum);
    EXPECT_EQ(G.GetColors(1, 0), TColor(0x0000FF));
}

// A cell with a look of its own brings its looks whole: the cell it lands
// on keeps none of its own, also of the kinds the source has at their
// defaults (the stream leaves those out).
TEST_F(CellStream, ACellWithLooksOfItsOwnBringsThemWhole)
{
    Fill({ { u"a", u"b" }, { u"c", u"d" } });
    G.SetAlignments(0, 0, taCenter);
    G.SetColors(0, 1, TColor(0x0000FF));
    G.SetColorsTo(0, 1, TColor(0x00FF00));
    G.SetFontStyles(0, 1, TFontStyles { fsStrikeOut });
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 0, 0, 0), M, false);
    M.SetPosition(0);
    G.LoadAtPointFromBinStream(TPoint(0, 1), M);
    EXPECT_EQ(G.GetCellEx(0, 1), u"a");
    EXPECT_EQ(G.GetAlignments(0, 1), taCenter);
    EXPECT_EQ(G.GetColors(0, 1), G.GetColors(0, 0));
    EXPECT_EQ(G.GetColorsTo(0, 1), G.GetColorsTo(0, 0));
    EXPECT_EQ(G.GetFontStyles(0, 1), TFontStyles {});
}

// Another grid's whole stream loaded at a cell other than the first lands
// there as a block, as a paste lands: the grid keeps its size and the
// cells outside the block (before, it was emptied and cut to the
// stream's size, losing its rows and the block with them). At the first
// cell it still replaces the grid.
TEST_F(CellStream, AWholeGridLoadedAtACellLandsThereAsABlock)
{
    Fill({ { u"a", u"b", u"c" }, { u"d", u"e", u"f" }, { u"g", u"h", u"i" } });
    TDedOzovedUrad Other { nullptr };
    Plain(Other);
    Other.SetColCount(2);
    Other.SetRowCount(1);
    Other.SetCellEx(0, 0, u"x");
    Other.SetCellEx(1, 0, u"y");
    const struct {
        TPoint At;
        TTable Want;
    } Cases[] = {
        { TPoint(1, 1), { { u"a", u"b", u"c" }, { u"d", u"x", u"y" }, { u"g", u"h", u"i" } } },
        { TPoint(2, 2), { { u"a", u"b", u"c" }, { u"d", u"e", u"f" }, { u"g", u"h", u"x" } } },
        { TPoint(0, 0), { { u"x", u"y" } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.At.X) + "," + std::to_string(C.At.Y));
        Fill({ { u"a", u"b", u"c" }, { u"d", u"e", u"f" }, { u"g", u"h", u"i" } });
        TMemoryStream M;
        Other.SaveToBinStream(M);
        M.SetPosition(0);
        G.LoadAtPointFromBinStream(C.At, M);
        EXPECT_EQ(Texts(G), C.Want);
    }
}

// A check box the program put in a cell travels; the row check box the
// grid shows by itself in column 0 does not.
TEST_F(CellStream, OnlyCheckBoxesOfTheCellsTravel)
{
    Fill({ { u"", u"" } });
    G.GetMouseActions()->SetHotmailRowSelect(true);
    G.AddCheckBox(1, 0, true, false);
    ASSERT_NE(G.GetCellGraphic(0, 0), nullptr);
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 0, 1, 0), M, false);
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetColCount(2);
    H.LoadAtPointFromBinStream(TPoint(0, 0), M);
    EXPECT_EQ(H.GetCellGraphic(0, 0), nullptr);
    ASSERT_TRUE(H.HasCheckBox(1, 0));
    bool State = false;
    H.GetCheckBoxState(1, 0, State);
    EXPECT_TRUE(State);
}

// A column's check-all box stands over its header: the grid text file and
// the grid's own file write the header's text, an empty one too, and never
// the box's state in its place.
TEST_F(CellStream, AnEmptyHeaderUnderACheckAllBoxComesBackEmpty)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&, const fs::path&)> Save, Load;
    };
    const TCase Cases[] = {
        { "grid text file", [](TDedOzovedUrad& Grid, const fs::path& F) { Grid.SaveToFile(P(F)); },
            [](TDedOzovedUrad& Grid, const fs::path& F) { Grid.LoadFromFile(P(F)); } },
        { "grid's own file", [](TDedOzovedUrad& Grid, const fs::path& F) { Grid.SaveToBinFile(P(F)); },
            [](TDedOzovedUrad& Grid, const fs::path& F) { Grid.LoadFromBinFile(P(F)); } },
    };
    for (const TCase& C : Cases)
        for (const bool Checked : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Checked ? " checked" : " unchecked"));
            Fill({ { u"id", u"" }, { u"1", u"a" }, { u"2", u"" } });
            G.SetFixedRows(1);
            G.GetMouseActions()->SetCheckAllCheck(true);
            G.AddCheckBoxColumn(1, Checked, false);
            ASSERT_TRUE(G.HasCheckBox(1, 0));
            const auto Path = Dir / "checkall";
            C.Save(G, Path);
            TDedOzovedUrad H { nullptr };
            H.SetFixedRows(1);
            C.Load(H, Path);
            EXPECT_EQ(H.GetGridCell(1, 0), u"");
            EXPECT_EQ(H.GetGridCell(1, 1), u"a");
            G.RemoveCheckBoxColumn(1);
            G.GetMouseActions()->SetCheckAllCheck(false);
            G.SetFixedRows(0);
        }
}

// The grid's own cell format gives every text back as it was typed, in any
// locale: only a number written without grouping travels in invariant form,
// so that a grid in another locale reads it in its own ("1,5" written on a
// system with a decimal comma is carried as "1.5" and read as "1,5" again).
TEST_F(CellStream, TextsComeBackAsTypedAndNumbersTravelInvariant)
{
    // The first row of G as a cell stream, and that stream loaded into a
    // grid of its own.
    const auto Written = [&] {
        TMemoryStream M;
        G.SaveRectToBinStream(TRect(0, 0, G.GetColCount() - 1, 0), M, false);
        return std::string(static_cast<const char*>(M.GetMemory()), std::size_t(M.GetSize()));
    };
    const auto Read = [](const std::string& Bytes, TDedOzovedUrad& To) {
        TMemoryStream M;
        M.WriteBuffer(Bytes.data(), Int64(Bytes.size()));
        M.SetPosition(0);
        Plain(To);
        To.LoadAtPointFromBinStream(TPoint(0, 0), M);
    };
    const std::vector<String> Texts = { u"12,5", u"3,14159", u"2,3", u"1,234", u"1.5", u"1.234", u"1.234,5", u"1,234.5",
        u"-1,5", u"-1.5", u".5", u",5", u"5,", u"1.2.3", u"1,2,3", u"12/03/2020", u"10:30", u"10.30", u"1e5", u"1,5e3",
        u"-", u"0012", u"text", u"a.5" };
    const struct {
        const char* Name;
        LocaleGuard::Separators Separators;
        Char TimeSeparator;
    } Locales[] = {
        { "decimal comma", LocaleGuard::CommaDecimal, u':' },
        { "decimal point", LocaleGuard::DotDecimal, u':' },
        // A time such as 10.30 reads like an invariant number there.
        { "decimal comma, time with a point", LocaleGuard::CommaDecimal, u'.' },
    };
    for (const auto& L : Locales) {
        SCOPED_TRACE(L.Name);
        LocaleGuard Locale(L.Separators);
        FormatSettings.TimeSeparator = L.TimeSeparator;
        Fill({ Texts });
        TDedOzovedUrad H { nullptr };
        H.SetColCount(int(Texts.size()));
        Read(Written(), H);
        for (std::size_t i = 0; i < Texts.size(); ++i)
            EXPECT_EQ(H.GetCellEx(int(i), 0), Texts[i]) << StringToUtf8(Texts[i]);
    }

    // Written in one locale, read in the other: numbers change their form,
    // every other text (grouped numbers among them) stays as it is.
    const struct {
        LocaleGuard::Separators Writer;
        const char16_t* Text;
        const char16_t* Read;
    } Across[] = {
        { LocaleGuard::CommaDecimal, u"1,5", u"1.5" },
        { LocaleGuard::CommaDecimal, u"-12,25", u"-12.25" },
        { LocaleGuard::CommaDecimal, u"1.5", u"1.5" },
        { LocaleGuard::CommaDecimal, u"1.234,5", u"1.234,5" },
        { LocaleGuard::DotDecimal, u"1.5", u"1,5" },
        { LocaleGuard::DotDecimal, u"12,5", u"12,5" },
        { LocaleGuard::DotDecimal, u"1,234.5", u"1,234.5" },
        { LocaleGuard::DotDecimal, u"a.5", u"a.5" },
    };
    for (const auto& A : Across) {
        SCOPED_TRACE(StringToUtf8(A.Text));
        std::string Bytes;
        {
            LocaleGuard Locale(A.Writer);
            Fill({ { A.Text } });
            Bytes = Written();
        }
        if (A.Writer == LocaleGuard::CommaDecimal && String(A.Text) == u"1,5") {
            const String Invariant = u"1.5";
            EXPECT_NE(Bytes.find(std::string(reinterpret_cast<const char*>(Invariant.data()), 6)), std::string::npos)
                << "carried as 1.5";
        }
        LocaleGuard Locale(A.Writer == LocaleGuard::CommaDecimal ? LocaleGuard::DotDecimal : LocaleGuard::CommaDecimal);
        TDedOzovedUrad H { nullptr };
        Read(Bytes, H);
        EXPECT_EQ(H.GetCellEx(0, 0), A.Read);
    }
}

// A scroll bar that follows its text gets the range of the text it lands
// with; the stream does not carry ranges.
TEST_F(CellStream, AutoRangeScrollBarsGetTheirRangeFromTheLoadedText)
{
    Fill({ { u"one", u"a\r\nb\r\nc\r\nd" } });
    G.SetRowHeights(0, 20);
    G.AddScrollBar(1, 0, true);
    const TScrollProp Source = G.GetScrollProp(1, 0);
    ASSERT_GT(Source.Range, 0);
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 0, 1, 0), M, false);
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetColCount(2);
    H.SetRowHeights(0, 20);
    H.LoadAtPointFromBinStream(TPoint(0, 0), M);
    ASSERT_TRUE(H.HasAutoRangeScrollBar(1, 0));
    EXPECT_EQ(H.GetScrollProp(1, 0), Source);
}

// Rows past 65,535 keep their places.
TEST_F(CellStream, HundredThousandRowsRoundTrip)
{
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetColCount(2);
    G.SetRowCount(100000);
    for (int r = 0; r < 100000; r += 999)
        G.SetCellEx(1, r, IntToStr(r));
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 0, 1, 99999), M, false);
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetColCount(2);
    H.SetRowCount(100000);
    H.LoadAtPointFromBinStream(TPoint(0, 0), M);
    for (int r : { 0, 65934, 99900 })
        EXPECT_EQ(H.GetCellEx(1, r), IntToStr(r)) << r;
    EXPECT_EQ(H.GetCellEx(1, 65934 - 65536), u"");
}

// A whole grid is rebuilt with its first cell at the place it had: a place
// far out would make a grid no memory holds (or overflow the count).
TEST_F(CellStream, WholeGridFromAFarPlaceIsRefused)
{
    G.SetColCount(2);
    G.SetRowCount(2);
    G.SetFixedCols(1);
    G.SetFixedRows(1);
    G.SetSaveFixedCells(false);
    G.SetCellEx(1, 1, u"x");
    TMemoryStream Good;
    G.SaveToBinStream(Good);
    const std::string Bytes(static_cast<const char*>(Good.GetMemory()), std::size_t(Good.GetSize()));
    // The only cell's place, saved because it is not (0, 0).
    const auto At = [&](const char* Name) { return Bytes.find(std::string(Name)) + std::strlen(Name); };
    ASSERT_NE(Bytes.find("\x03" "Col\x01"), std::string::npos);
    struct TCase {
        const char* Name;
        const char* Field;
        std::int64_t Place;
    };
    const TCase Cases[] = { { "last column", "\x03" "Col\x01", 2147483647 }, { "last row", "\x03" "Row\x01", 2147483647 },
        { "next to last row", "\x03" "Row\x01", 2147483646 }, { "past the columns a grid may have", "\x03" "Col\x01", 16384 },
        { "past the rows a grid may have", "\x03" "Row\x01", 1 << 24 } };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        std::string Far = Bytes;
        std::memcpy(&Far[At(c.Field)], &c.Place, 8);
        TDedOzovedUrad H { nullptr };
        Plain(H);
        H.SetColCount(2);
        H.SetRowCount(3);
        H.SetCellEx(0, 0, u"keep");
        TMemoryStream M;
        M.WriteBuffer(Far.data(), Int64(Far.size()));
        M.SetPosition(0);
        EXPECT_THROW(H.LoadFromBinStream(M), ERirEvozError);
        EXPECT_EQ(H.GetColCount(), 2);
        EXPECT_EQ(H.GetRowCount(), 3);
        EXPECT_EQ(H.GetCellEx(0, 0), u"keep");
    }
    // The same stream from its own place loads.
    TDedOzovedUrad H { nullptr };
    Plain(H);
    Good.SetPosition(0);
    H.LoadFromBinStream(Good);
    EXPECT_EQ(H.GetColCount(), 2);
    EXPECT_EQ(H.GetCellEx(1, 1), u"x");
}

// A paste grows the grid only to a size a load may make it.
TEST_F(CellStream, PasteThatWouldGrowTheGridTooFarIsRefused)
{
    Fill({ { u"a", u"b" } });
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 0, 1, 0), M, false);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetColCount(16384);
    H.SetRowCount(2);
    H.GetNavigation()->SetAllowClipboardAlways(true);
    int Cols = 0, Rows = 0;
    M.SetPosition(0);
    EXPECT_EQ(H.PasteCellStream(16382, 1, M, Cols, Rows), 2);
    EXPECT_EQ(H.GetCellEx(16383, 1), u"b");
    M.SetPosition(0);
    EXPECT_THROW(H.PasteCellStream(16383, 0, M, Cols, Rows), ERirEvozError);
    EXPECT_EQ(H.GetColCount(), 16384);
    EXPECT_EQ(H.GetCellEx(16383, 0), u"");
}

TEST_F(CellStream, OneRowFileReportsProgressWithoutDividingByZero)
{
    Fill({ { u"only" } });
    const auto Path = Dir / "one.txt";
    G.SaveToFile(P(Path));
    TDedOzovedUrad H { nullptr };
    Plain(H);
    std::vector<int> Progress;
    H.OnFileProgress = [&](TObject*, std::int16_t p) { Progress.push_back(p); };
    H.LoadFromFile(P(Path));
    EXPECT_EQ(H.GetCellEx(0, 0), u"only");
    EXPECT_FALSE(Progress.empty());
}

// Damaged and foreign input is refused with the grid as it was.
TEST_F(CellStream, MalformedInputIsRefusedAndChangesNothing)
{
    Fill({ { u"a", u"b" }, { u"c", u"d" } });
    TMemoryStream Good;
    G.SaveRectToBinStream(TRect(0, 0, 1, 1), Good, false);
    const std::string Bytes(static_cast<const char*>(Good.GetMemory()), std::size_t(Good.GetSize()));
    auto Foreign = Bytes;
    const String Cls = u"TGridCellIO";
    const std::string ClsBytes(reinterpret_cast<const char*>(Cls.data()), Cls.size() * 2);
    const String Evil = u"TGridCellXX";
    Foreign.replace(Foreign.find(ClsBytes), ClsBytes.size(),
        std::string(reinterpret_cast<const char*>(Evil.data()), Evil.size() * 2));
    auto Oversized = Bytes;
    // ColCount is the first property of the first record: make it huge.
    const std::size_t At = Oversized.find("ColCount") + 8 + 1;
    const std::int64_t Huge = 99999999;
    std::memcpy(&Oversized[At], &Huge, 8);
    // The last cell record alone: the stream ends at a record's end.
    const std::size_t LastCell = Bytes.rfind(ClsBytes) - 2;
    const std::vector<std::pair<const char*, std::string>> Streams = { { "truncated", Bytes.substr(0, Bytes.size() - 7) },
        { "last record missing", Bytes.substr(0, LastCell) },
        { "foreign class", Foreign }, { "oversized count", Oversized }, { "empty", std::string() },
        { "noise", std::string(64, '\x7f') } };
    for (const auto& [Name, Data] : Streams) {
        SCOPED_TRACE(Name);
        TDedOzovedUrad H { nullptr };
        Plain(H);
        H.SetColCount(2);
        H.SetRowCount(2);
        H.SetCellEx(0, 0, u"keep");
        TMemoryStream M;
        if (!Data.empty())
            M.WriteBuffer(Data.data(), Int64(Data.size()));
        M.SetPosition(0);
        EXPECT_THROW(H.LoadAtPointFromBinStream(TPoint(0, 0), M), ERirEvozError);
        EXPECT_EQ(H.GetCellEx(0, 0), u"keep");
        EXPECT_EQ(H.GetCellEx(1, 1), u"");
    }
    for (const char* Text : { "99999999,99999999\r\n0,0,x\r\n", "-1,2\r\n", "x,y\r\n", "" }) {
        SCOPED_TRACE(Text);
        const auto Path = Dir / "bad.txt";
        WriteBytes(Path, Text);
        TDedOzovedUrad H { nullptr };
        Plain(H);
        H.SetColCount(2);
        H.SetRowCount(2);
        H.SetCellEx(0, 0, u"keep");
        EXPECT_THROW(H.LoadFromFile(P(Path)), ERirEvozError);
        EXPECT_EQ(H.GetCellEx(0, 0), u"keep");
        EXPECT_EQ(H.GetRowCount(), 2);
    }
    TMemoryStream T;
    const String Count = u"99999999,99999999\r\n";
    T.WriteBuffer(Count.data(), Int64(Count.size() * 2));
    T.SetPosition(0);
    EXPECT_THROW(G.LoadFromStream(T), ERirEvozError);
    EXPECT_EQ(G.GetRowCount(), 2);
}

} // namespace

// A merged area the stream holds whole comes back as an area over the cells
// it came with, showing its text, each covered cell keeping the text it
// kept; an area the stream cuts off comes as plain cells showing what they
// showed. Cells placed over an area of the grid take it apart first.
TEST_F(CellStream, MergedAreasTravelWithTheirCells)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Before; // on the grid written
        TRect Written;                                // Left -1: the whole grid to a file
        TPoint At;
        // In the grid read: the area of cell Probe and its text, and the
        // own text of cell Kept.
        TPoint Probe;
        TGridRect Area;
        String Shows;
        TPoint Kept;
        String Keeps;
    } const Cases[] = {
        { "the whole grid to a file", [](TDedOzovedUrad&) { }, TRect(-1, -1, -1, -1), { 0, 0 }, { 2, 2 },
            { 1, 1, 2, 2 }, u"c1r1", { 2, 2 }, u"c2r2" },
        { "a row of the area hidden", [](TDedOzovedUrad& W) { W.HideRow(2); }, TRect(-1, -1, -1, -1), { 0, 0 },
            { 2, 1 }, { 1, 1, 2, 1 }, u"c1r1", { 2, 1 }, u"c2r1" },
        { "the base column hidden", [](TDedOzovedUrad& W) { W.HideColumn(1); }, TRect(0, 0, 3, 4), { 0, 0 },
            { 1, 2 }, { 1, 1, 1, 2 }, u"c1r1", { 1, 2 }, u"c2r2" },
        { "a block holding the area", [](TDedOzovedUrad&) { }, TRect(1, 1, 3, 2), { 2, 3 }, { 3, 4 },
            { 2, 3, 3, 4 }, u"c1r1", { 3, 4 }, u"c2r2" },
        { "a block cutting the area", [](TDedOzovedUrad&) { }, TRect(2, 1, 3, 2), { 0, 0 }, { 0, 1 },
            { 0, 1, 0, 1 }, u"c1r1", { 0, 1 }, u"c1r1" },
        { "a block over an area of the grid read", [](TDedOzovedUrad&) { }, TRect(3, 3, 4, 4), { 1, 1 },
            { 2, 2 }, { 2, 2, 2, 2 }, u"c4r4", { 3, 1 }, u"H3" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad W { nullptr }, H { nullptr };
        for (TDedOzovedUrad* Grid : { &W, &H }) {
            Plain(*Grid);
            Grid->SetColCount(5);
            Grid->SetRowCount(5);
            Grid->MergeCells(1, 1, 2, 2);
        }
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                W.SetGridCell(c, r, u"c" + IntToStr(c) + u"r" + IntToStr(r));
                H.SetGridCell(c, r, u"H" + IntToStr(c));
            }
        C.Before(W);
        if (C.Written.Left < 0) {
            const auto Path = Dir / "merged.bin";
            W.SaveToBinFile(P(Path));
            H.LoadFromBinFile(P(Path));
        } else {
            TMemoryStream M;
            W.SaveRectToBinStream(C.Written, M, false);
            M.SetPosition(0);
            H.LoadAtPointFromBinStream(C.At, M);
        }
        EXPECT_EQ(H.FullCell(C.Probe.X, C.Probe.Y), C.Area);
        EXPECT_EQ(H.GetCellEx(C.Probe.X, C.Probe.Y), C.Shows);
        EXPECT_EQ(H.GetGridCell(C.Kept.X, C.Kept.Y), C.Keeps);
    }
}

// A whole grid read over rows in view whose merged area reaches into a
// hidden column (the last column, or one between columns in view): the
// clear empties the area's text and keeps the area (a line of it is out of
// view), the cell read into its base splits it, and the covered cell in
// the hidden column shows its own text again.
TEST_F(CellStream, AWholeGridReadSplitsAnAreaReachingIntoAHiddenColumn)
{
    for (const int Cols : { 3, 4 })
        for (const bool Stream : { false, true }) {
            SCOPED_TRACE(std::string(Cols == 3 ? "the last column hidden" : "a column between hidden")
                + (Stream ? ", a stream" : ", a file"));
            TDedOzovedUrad W { nullptr }, H { nullptr };
            Plain(W);
            W.SetColCount(Cols - 1);
            W.SetRowCount(3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < Cols - 1; ++c)
                    W.SetCellEx(c, r, u"w" + IntToStr(c) + IntToStr(r));
            Plain(H);
            H.SetColCount(Cols);
            H.SetRowCount(3);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < Cols; ++c)
                    H.SetCellEx(c, r, u"h" + IntToStr(c) + IntToStr(r));
            H.MergeCells(1, 1, 2, 1);
            H.HideColumn(2);
            if (Stream) {
                TMemoryStream M;
                W.SaveToBinStream(M);
                M.SetPosition(0);
                H.LoadFromBinStream(M);
            } else {
                const auto Path = Dir / "hidden.bin";
                W.SaveToBinFile(P(Path));
                H.LoadFromBinFile(P(Path));
            }
            EXPECT_EQ(H.GetCellEx(1, 1), u"w11");
            H.UnHideColumn(2);
            EXPECT_FALSE(H.IsMergedCell(TRealCol(1), TDisplayRow(1)));
            EXPECT_EQ(H.GetCellEx(2, 1), u"h21");
            // A hidden cell outside the area went with the clear.
            EXPECT_EQ(H.GetCellEx(2, 2), u"");
        }
}

// A whole grid read into a grouped grid: the headers go, and every column
// of the file arrives, in view or (with SaveHiddenCells) at its stored
// place; a footer's row stays the footer's.
TEST_F(CellStream, AWholeGridReadIntoAGroupedGridHoldsTheFilesCells)
{
    enum { kPlain, kHiddenCol, kHiddenColSaved, kHiddenLastCol, kHiddenLastColSaved, kLastRowFooter, kPreviewFooter };
    for (const int State :
        { kPlain, kHiddenCol, kHiddenColSaved, kHiddenLastCol, kHiddenLastColSaved, kLastRowFooter, kPreviewFooter }) {
        SCOPED_TRACE(State);
        auto Setup = [](TDedOzovedUrad& Grid, int Cols, int Rows, const String& Word) {
            Grid.SetColCount(Cols);
            Grid.SetRowCount(Rows);
            Grid.SetFixedRows(1);
            Grid.SetFixedCols(1);
            for (int r = 0; r < Rows; ++r)
                for (int c = 0; c < Cols; ++c)
                    Grid.SetCellEx(c, r, Word + IntToStr(c) + IntToStr(r));
        };
        TDedOzovedUrad H { nullptr };
        Setup(H, 5, 6, u"g");
        for (int r = 1; r < 6; ++r)
            H.SetCellEx(1, r, r < 3 ? u"a" : u"b");
        H.GetSortSettings()->SetAutoSortForGrouping(false);
        H.Group(1);
        ASSERT_EQ(H.GetColCount(), 4);
        ASSERT_EQ(H.GetNodeCount(), 2);
        if (State == kHiddenCol || State == kHiddenColSaved)
            H.HideColumn(2);
        if (State == kHiddenLastCol || State == kHiddenLastColSaved)
            H.HideColumn(3);
        const bool Saved = State == kHiddenColSaved || State == kHiddenLastColSaved;
        H.SetSaveHiddenCells(Saved);
        if (State == kLastRowFooter || State == kPreviewFooter) {
            H.GetFloatingFooter()->SetFooterStyle(State == kLastRowFooter ? fsFixedLastRow : fsColumnPreview);
            H.GetFloatingFooter()->SetVisible(true);
        }
        const int Cols = State == kHiddenCol || State == kHiddenLastCol ? 3 : 4;
        TDedOzovedUrad W { nullptr };
        Setup(W, Cols, 4, u"w");
        TMemoryStream M;
        W.SaveToBinStream(M);
        M.SetPosition(0);
        H.LoadFromBinStream(M);
        EXPECT_EQ(H.GetGroupColumn(), -1);
        EXPECT_EQ(H.GetNodeCount(), 0);
        // The file's columns are the columns in view, or with the hidden
        // ones the stored columns, no more.
        EXPECT_EQ(Saved ? H.GetAllColCount() : H.GetColCount(), Cols);
        EXPECT_EQ(H.GetRowCount(), State == kPreviewFooter ? 5 : 4);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < Cols; ++c)
                EXPECT_EQ(Saved ? H.GetGridCell(c, r) : H.GetCellEx(c, r), W.GetCellEx(c, r))
                    << c << "," << r;
    }
}

// A whole grid read into a grid with nodes, one of them contracted: the
// nodes go and every row the file holds is in view with its record, fewer
// rows than the grid's or more, under a footer or not. No row the
// contracted node kept out stays out of view, nor keeps its old text.
TEST_F(CellStream, AWholeGridReadIntoAGridWithNodesHoldsTheFilesRows)
{
    for (const int FileRows : { 4, 9 })
        for (const bool Footer : { false, true }) {
            SCOPED_TRACE(std::to_string(FileRows) + (Footer ? " rows, a footer" : " rows"));
            auto Setup = [](TDedOzovedUrad& Grid, int Rows, const String& Word) {
                Grid.SetColCount(3);
                Grid.SetRowCount(Rows);
                Grid.SetFixedRows(1);
                Grid.SetFixedCols(1);
                for (int r = 0; r < Rows; ++r)
                    for (int c = 0; c < 3; ++c)
                        Grid.SetCellEx(c, r, Word + IntToStr(c) + IntToStr(r));
            };
            TDedOzovedUrad H { nullptr };
            Setup(H, 7, u"g");
            H.AddNode(1, 3);
            H.AddNode(4, 2);
            H.ContractNode(1);
            ASSERT_EQ(H.GetRowCount(), 5);
            if (Footer) {
                H.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
                H.GetFloatingFooter()->SetVisible(true);
            }
            TDedOzovedUrad W { nullptr };
            Setup(W, FileRows, u"w");
            TMemoryStream M;
            W.SaveToBinStream(M);
            M.SetPosition(0);
            H.LoadFromBinStream(M);
            EXPECT_EQ(H.GetNodeCount(), 0);
            EXPECT_EQ(H.NumHiddenRows(), 0);
            ASSERT_EQ(H.GetRowCount(), FileRows);
            for (int r = 0; r < FileRows; ++r) {
                EXPECT_FALSE(H.IsNode(r)) << r;
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(H.GetCellEx(c, r), W.GetCellEx(c, r)) << c << "," << r;
            }
        }
}

// A whole grid of fewer columns read while a filter keeps rows out on a
// column the file does not hold: the condition goes with its column and the
// rows it kept out come back, before the file's rows are counted, so that
// the grid holds the file's rows alone, none of the old ones among them.
TEST_F(CellStream, AWholeGridOfFewerColumnsLeavesNoRowAFilterOnACutColumnHeld)
{
    for (const TGridFilterType Type : { ftHide, ftSuppress })
        for (const bool File : { false, true }) {
            SCOPED_TRACE(std::string(Type == ftHide ? "hiding" : "suppressing") + (File ? ", a file" : ", a stream"));
            TDedOzovedUrad H { nullptr };
            Plain(H);
            H.SetColCount(3);
            H.SetRowCount(6);
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 3; ++c)
                    H.SetCellEx(c, r, c == 2 ? String(r % 2 ? u"in" : u"out") : u"h" + IntToStr(c) + IntToStr(r));
            H.SetFilterType(Type);
            H.GetFilter()->Add(2, u"in", foNONE);
            H.SetFilterActive(true);
            TDedOzovedUrad W { nullptr };
            Plain(W);
            W.SetColCount(2);
            W.SetRowCount(4);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 2; ++c)
                    W.SetCellEx(c, r, u"w" + IntToStr(c) + IntToStr(r));
            if (File) {
                const auto Path = Dir / "fewer.bin";
                W.SaveToBinFile(P(Path));
                H.LoadFromBinFile(P(Path));
            } else {
                TMemoryStream M;
                W.SaveToBinStream(M);
                M.SetPosition(0);
                H.LoadFromBinStream(M);
            }
            EXPECT_EQ(H.GetColCount(), 2);
            EXPECT_EQ(H.NumHiddenRows(), 0);
            EXPECT_EQ(Texts(H), Texts(W));
            for (int r = 0; r < H.GetRowCount(); ++r)
                EXPECT_FALSE(H.IsSuppressedRow(r)) << r;
        }
}

// With SaveHiddenCells a whole grid's columns are stored ones: read into a
// grid of more stored columns whose last one is hidden, every column of the
// file arrives at its stored place and the grid holds as many as the file.
TEST_F(CellStream, AWholeGridWithHiddenCellsKeepsItsLastColumnOverAHiddenOneAfterIt)
{
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.SetColCount(5);
    H.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            H.SetCellEx(c, r, u"h" + IntToStr(c) + IntToStr(r));
    H.HideColumn(4);
    H.SetSaveHiddenCells(true);
    TDedOzovedUrad W { nullptr };
    Plain(W);
    W.SetColCount(4);
    W.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            W.SetCellEx(c, r, u"w" + IntToStr(c) + IntToStr(r));
    TMemoryStream M;
    W.SaveToBinStream(M);
    M.SetPosition(0);
    H.LoadFromBinStream(M);
    EXPECT_EQ(H.GetAllColCount(), 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(H.GetGridCell(c, r), W.GetCellEx(c, r)) << c << "," << r;
}

// A whole grid read back brings its nodes and the level every row holds in
// its node column's cell (a cell with nothing but its level as well), and
// the looks a row under a node has of its own.
TEST_F(CellStream, AWholeGridBringsItsOutline)
{
    TDedOzovedUrad W { nullptr };
    Plain(W);
    W.SetColCount(2);
    W.SetRowCount(6);
    for (int r = 0; r < 6; ++r)
        W.SetCellEx(1, r, u"w" + IntToStr(r));
    W.AddNode(1, 4); // rows 2 to 4 under it
    W.AddNode(2, 2); // row 3 under both
    W.SetColors(0, 4, clYellow);
    auto Level = [](TDedOzovedUrad& Grid, int r) {
        return Grid.HasCellProperties(0, r) ? Grid.GetCellProperties(0, r)->GetNodeLevel() : 0;
    };
    ASSERT_EQ(Level(W, 3), 2);
    TMemoryStream M;
    W.SaveToBinStream(M);
    M.SetPosition(0);
    TDedOzovedUrad H { nullptr };
    Plain(H);
    H.LoadFromBinStream(M);
    ASSERT_EQ(H.GetRowCount(), 6);
    EXPECT_EQ(H.GetNodeCount(), 2);
    EXPECT_TRUE(H.IsNode(1));
    EXPECT_TRUE(H.IsNode(2));
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(Level(H, r), Level(W, r)) << r;
        EXPECT_EQ(H.GetCellEx(1, r), W.GetCellEx(1, r)) << r;
    }
    EXPECT_EQ(H.GetColors(0, 4), clYellow);
}

// A whole grid with nested nodes, one of them contracted, read back into a
// fresh grid through the stream and through the file: every node comes back
// with its span, level and state, the same rows stand in view (in a
// suppressing grid the same rows without height), and the contracted node
// opens over its rows. The save leaves the grid it wrote as it was.
TEST_F(CellStream, AWholeGridBringsItsNodesSpansAndContractedRows)
{
    enum { kOuter, kInner, kBoth };
    for (const TGridFilterType Type : { ftHide, ftSuppress })
        for (const int Closed : { kOuter, kInner, kBoth })
            for (const bool File : { false, true }) {
                SCOPED_TRACE(std::string(Type == ftHide ? "hiding" : "suppressing")
                    + (Closed == kOuter ? ", the outer node" : Closed == kInner ? ", the inner node" : ", both nodes")
                    + " contracted" + (File ? ", a file" : ", a stream"));
                TDedOzovedUrad W { nullptr };
                Plain(W);
                W.SetFilterType(Type);
                W.SetColCount(2);
                W.SetRowCount(9);
                for (int r = 0; r < 9; ++r)
                    W.SetCellEx(1, r, u"w" + IntToStr(r));
                W.AddNode(1, 5); // rows 2 to 5 under it
                W.AddNode(2, 2); // row 3 under both
                W.AddNode(6, 2); // row 7 under it; row 8 in none
                if (Closed != kOuter)
                    W.ContractNode(2);
                if (Closed != kInner)
                    W.ContractNode(1);
                // Each row in view: its text, height, and node (span, level,
                // state) or none.
                auto Outline = [](TDedOzovedUrad& Grid) {
                    std::vector<std::string> Rows;
                    for (int r = 0; r < Grid.GetRowCount(); ++r)
                        Rows.push_back(StringToUtf8(Grid.GetCellEx(1, r)) + " h" + std::to_string(Grid.GetRowHeights(r))
                            + (Grid.IsNode(r) ? " span " + std::to_string(Grid.GetNodeSpan(r)) + " level "
                                        + std::to_string(Grid.GetNodeLevel(r))
                                        + (Grid.GetNodeState(r) ? " contracted" : " expanded")
                                              : std::string()));
                    return Rows;
                };
                const std::vector<std::string> Written = Outline(W);
                W.FocusCell(1, W.GetRowCount() - 1);
                TDedOzovedUrad H { nullptr };
                Plain(H);
                H.SetFilterType(Type);
                if (File) {
                    const auto Path = Dir / "nodes.bin";
                    W.SaveToBinFile(P(Path));
                    H.LoadFromBinFile(P(Path));
                } else {
                    TMemoryStream M;
                    W.SaveToBinStream(M);
                    M.SetPosition(0);
                    H.LoadFromBinStream(M);
                }
                EXPECT_EQ(Outline(W), Written);
                EXPECT_EQ(W.GetCol(), 1);
                EXPECT_EQ(W.GetRow(), W.GetRowCount() - 1);
                EXPECT_EQ(H.GetNodeCount(), 3);
                EXPECT_EQ(H.NumHiddenRows(), W.NumHiddenRows());
                EXPECT_EQ(Outline(H), Written);
                // Opened, the nodes show every row of the grid that wrote
                // them, as that grid does opened.
                H.ExpandNode(1);
                W.ExpandNode(1);
                if (Closed != kOuter) {
                    H.ExpandNode(2);
                    W.ExpandNode(2);
                }
                EXPECT_EQ(H.GetRowCount(), 9);
                EXPECT_EQ(H.NumHiddenRows(), 0);
                EXPECT_EQ(Outline(H), Outline(W));
                for (int r = 0; r < H.GetRowCount(); ++r)
                    EXPECT_EQ(H.GetCellEx(1, r), u"w" + IntToStr(r)) << r;
            }
}

// A whole grid with a hidden column and a contracted node, read back into a
// grid of the stream's size: the node comes back contracted over its rows
// when its column is written; when the node column stays out (hidden, not
// saved with hidden cells) the stream holds no node, and the contracted
// node's rows, written as the grid's rows, come in view as plain rows.
TEST_F(CellStream, AWholeGridWithAHiddenColumnBringsItsNodeOnlyWithItsColumn)
{
    struct {
        const char* Name;
        int Hidden;
        bool SaveHidden;
        int Nodes, InView, Out;
    } const Cases[] = {
        { "the node column hidden", 1, false, 0, 6, 0 },
        { "the node column hidden, saved with hidden cells", 1, true, 1, 4, 2 },
        { "another column hidden", 2, false, 1, 4, 2 },
        { "another column hidden, saved with hidden cells", 2, true, 1, 4, 2 },
    };
    for (const auto& Case : Cases)
        for (const bool File : { false, true }) {
            SCOPED_TRACE(std::string(Case.Name) + (File ? ", a file" : ", a stream"));
            TDedOzovedUrad W { nullptr };
            Plain(W);
            W.SetColCount(3);
            W.SetRowCount(6);
            W.GetCellNode()->SetNodeColumn(1);
            for (int r = 0; r < 6; ++r)
                W.SetCellEx(0, r, u"w" + IntToStr(r));
            W.AddNode(1, 3); // rows 2 and 3 under it
            W.ContractNode(1);
            W.HideColumn(Case.Hidden);
            W.SetSaveHiddenCells(Case.SaveHidden);
            const bool NodeColumn = Case.Hidden != 1 || Case.SaveHidden;
            const int Cols = Case.SaveHidden ? 3 : 2;
            TDedOzovedUrad H { nullptr };
            Plain(H);
            H.SetSaveHiddenCells(Case.SaveHidden);
            H.SetColCount(Cols);
            H.SetRowCount(6);
            if (NodeColumn)
                H.GetCellNode()->SetNodeColumn(1);
            if (File) {
                const auto Path = Dir / "hidden.bin";
                W.SaveToBinFile(P(Path));
                H.LoadFromBinFile(P(Path));
            } else {
                TMemoryStream M;
                W.SaveToBinStream(M);
                M.SetPosition(0);
                H.LoadFromBinStream(M);
            }
            EXPECT_EQ(W.GetRowCount(), 4);
            EXPECT_TRUE(W.GetNodeState(1));
            EXPECT_EQ(H.GetNodeCount(), Case.Nodes);
            EXPECT_EQ(H.GetRowCount(), Case.InView);
            EXPECT_EQ(H.NumHiddenRows(), Case.Out);
            if (Case.Nodes > 0) {
                EXPECT_TRUE(H.GetNodeState(1));
                EXPECT_EQ(H.GetNodeSpan(1), 3);
                H.ExpandNode(1);
            }
            ASSERT_EQ(H.GetRowCount(), 6);
            for (int r = 0; r < 6; ++r)
                EXPECT_EQ(H.GetCellEx(0, r), u"w" + IntToStr(r)) << r;
        }
}
