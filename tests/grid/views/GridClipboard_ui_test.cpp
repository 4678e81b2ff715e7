// The grid on the headless clipboard: copy and cut as text, the private
// cell format and HTML; paste back, with the smart fill of a selection.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/FloatingFooter.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridUtils.h"
#include "grid/views/io/GridOleDrop.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Headless.h"
#include "tests/grid/core/LocaleGuard.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/support/Fixtures.h"

using namespace gridfiletest;

namespace {

using TTable = std::vector<std::vector<String>>;

void SetClipText(const String& Text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    String z = Text;
    z.push_back(0);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, z.size() * 2);
    std::memcpy(GlobalLock(h), z.data(), z.size() * 2);
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();
}

TGridRect Rect(int L, int T, int R, int B)
{
    TGridRect g;
    g.Left = L;
    g.Top = T;
    g.Right = R;
    g.Bottom = B;
    return g;
}

// The screen point inside shown cell (c, r).
TPoint OnCell(TDedOzovedUrad& G, int c, int r)
{
    const TRect R = G.CellRect(c, r);
    return G.ClientToScreen(TPoint(R.Left + 3, R.Top + 3));
}

TComPtr<TGridDropTarget> Target(TDedOzovedUrad& G) { return TComPtr<TGridDropTarget>(new TGridDropTarget(&G)); }

// A grid whose pasted-cells notices are recorded.
struct TNoticeGrid : TDedOzovedUrad {
    using TDedOzovedUrad::TDedOzovedUrad;
    std::vector<std::pair<TPoint, TRect>> Notices;
    void NotifyCellsPasted(TPoint From, const TRect& R, TClipOperation Op) override
    {
        Notices.emplace_back(From, R);
        TDedOzovedUrad::NotifyCellsPasted(From, R, Op);
    }
};

struct GridClipboard : ::testing::Test {
    THeadlessSession Session;
    TNoticeGrid G { nullptr };

    void SetUp() override
    {
        SetClipText(u"");
        Prepare(G);
    }
    static void Prepare(TDedOzovedUrad& Grid)
    {
        Grid.SetFixedRows(0);
        Grid.SetFixedCols(0);
        Grid.SetOptions(Grid.GetOptions() + goEditing);
        Grid.GetNavigation()->SetAllowClipboardRowGrow(false);
        Grid.GetNavigation()->SetAllowClipboardColGrow(false);
    }
    void Fill(TDedOzovedUrad& Grid, const TTable& Rows)
    {
        Grid.SetRowCount(int(Rows.size()));
        Grid.SetColCount(int(Rows[0].size()));
        for (int r = 0; r < int(Rows.size()); ++r)
            for (int c = 0; c < int(Rows[r].size()); ++c)
                Grid.SetCellEx(c, r, Rows[r][c]);
    }
    void Select(TDedOzovedUrad& Grid, int L, int T, int R, int B) { Grid.SetSelection(Rect(L, T, R, B)); }
    // A grid on the shown form of rows "r1" to "r5" below a header row (ids
    // in column 0, texts "c1r1", "c2r1", ... in columns 1 and 2), the filter
    // of the given type taking out "r3"; Before runs ahead of the filter.
    TDedOzovedUrad& RowOutOfSightGrid(
        TForm& Form, TGridFilterType Filter, const std::function<void(TDedOzovedUrad&)>& Before = {})
    {
        Form.SetBounds(100, 100, 400, 300);
        auto* Grid = new TDedOzovedUrad(&Form);
        Grid->SetParent(&Form);
        Grid->SetBounds(0, 0, 380, 260);
        Prepare(*Grid);
        Fill(*Grid, { { u"h0", u"h1", u"h2" }, { u"r1", u"c1r1", u"c2r1" }, { u"r2", u"c1r2", u"c2r2" },
                        { u"r3", u"c1r3", u"c2r3" }, { u"r4", u"c1r4", u"c2r4" }, { u"r5", u"c1r5", u"c2r5" } });
        Grid->SetFixedRows(1);
        Grid->GetNavigation()->SetAllowClipboardShortCuts(true);
        if (Before)
            Before(*Grid);
        Grid->SetFilterType(Filter);
        Grid->GetFilter()->Add(0, u"!r3", foNONE);
        Grid->SetFilterActive(true);
        Form.Show();
        Application->ProcessMessages();
        EXPECT_EQ(Grid->GetRowHeights(std::max(ShownAt(*Grid, u"r3"), 0)) == 0, Filter == ftSuppress);
        return *Grid;
    }
    // The row in view of the row with this id; -1 for none.
    static int ShownAt(TDedOzovedUrad& Grid, const String& Id)
    {
        for (int r = 0; r < Grid.GetRowCount(); ++r)
            if (Grid.GetCellEx(0, r) == Id)
                return r;
        return -1;
    }
    // Every stored row's three cells, the filter switched off.
    static std::string StoredCells(TDedOzovedUrad& Grid)
    {
        Grid.SetFilterActive(false);
        std::string Cells;
        for (int r = 0; r < Grid.TotalRowCount(); ++r) {
            for (int c = 0; c < 3; ++c)
                Cells += StringToUtf8(Grid.GetCellEx(c, r)) + "|";
            Cells += "\n";
        }
        return Cells;
    }
};

TEST_F(GridClipboard, CopyWritesTabsAndLineBreaks)
{
    Fill(G, { { u"a", u"b" }, { u"c", u"d" } });
    Select(G, 0, 0, 1, 1);
    G.CopySelectionToClipboard();
    EXPECT_EQ(ClipText(), u"a\tb\r\nc\td\r\n");
    Select(G, 0, 0, 1, 0);
    G.CopySelectionToClipboard();
    EXPECT_EQ(ClipText(), u"a\tb");
    EXPECT_EQ(G.GetClipTopLeft(), TPoint(0, 0));
    EXPECT_EQ(G.GetClipLastOp(), coCopy);
}

// A paste that runs past the last data row writes neither the floating
// footer's row nor a preview footer's spare row.
TEST_F(GridClipboard, APasteStopsAboveTheFootersRow)
{
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(int(Style));
        Fill(G, { { u"a", u"b" }, { u"c", u"d" }, { u"e", u"f" } });
        G.GetFloatingFooter()->SetFooterStyle(Style);
        G.GetFloatingFooter()->SetVisible(true);
        const int Footer = G.GetRowCount() - 1;
        const String Kept = G.GetCellEx(0, Footer);
        G.FocusCell(0, Footer - 1);
        SetClipText(u"x\ty\r\nz\tw\r\n");
        G.PasteSelectionFromClipboard();
        EXPECT_EQ(G.GetCellEx(0, Footer - 1), u"x");
        EXPECT_EQ(G.GetCellEx(0, Footer), Kept);
        EXPECT_EQ(G.GetCellEx(1, Footer), Style == fsFixedLastRow ? u"f" : u"");
        G.GetFloatingFooter()->SetVisible(false);
    }
}

// With rows allowed to grow, a paste past the last data row grows the data
// by the rows it needs above the floating footer's row or a preview
// footer's spare row, and leaves that row as it was.
TEST_F(GridClipboard, APasteGrowsTheDataAboveTheFootersRow)
{
    for (const bool OwnFormat : { false, true })
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(std::string(OwnFormat ? "the grid's own format" : "text") + ", style " + std::to_string(int(Style)));
        G.GetFloatingFooter()->SetVisible(false);
        Fill(G, { { u"a", u"b" }, { u"c", u"d" }, { u"e", u"f" } });
        G.GetNavigation()->SetAllowClipboardRowGrow(true);
        G.GetNavigation()->SetAllowFmtClipboard(OwnFormat);
        G.GetFloatingFooter()->SetFooterStyle(Style);
        G.GetFloatingFooter()->SetVisible(true);
        const int Count = G.GetRowCount(), Footer = Count - 1;
        const String Kept0 = G.GetCellEx(0, Footer), Kept1 = G.GetCellEx(1, Footer);
        if (OwnFormat) {
            TDedOzovedUrad H { nullptr };
            Prepare(H);
            Fill(H, { { u"x" }, { u"y" }, { u"z" } });
            H.GetNavigation()->SetAllowFmtClipboard(true);
            Select(H, 0, 0, 0, 2);
            H.CopySelectionToClipboard();
        } else {
            SetClipText(u"x\r\ny\r\nz");
        }
        G.FocusCell(1, Footer - 1);
        G.PasteSelectionFromClipboard();
        EXPECT_EQ(G.GetRowCount(), Count + 2);
        EXPECT_EQ(G.GetCellEx(1, Footer - 1), u"x");
        EXPECT_EQ(G.GetCellEx(1, Footer), u"y");
        EXPECT_EQ(G.GetCellEx(1, Footer + 1), u"z");
        EXPECT_EQ(G.GetCellEx(0, Footer + 2), Kept0);
        EXPECT_EQ(G.GetCellEx(1, Footer + 2), Kept1);
        // The rows written are data: they stay when the footer goes.
        G.GetFloatingFooter()->SetVisible(false);
        EXPECT_EQ(G.GetCellEx(1, Footer + 1), u"z");
        G.GetNavigation()->SetAllowClipboardRowGrow(false);
        G.GetNavigation()->SetAllowFmtClipboard(false);
    }
}

// Text set as the selection's that runs past the last data row grows the
// data by a row above the floating footer's row or a preview footer's spare
// row, and leaves that row as it was.
TEST_F(GridClipboard, SelectionTextGrowsTheDataAboveTheFootersRow)
{
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(int(Style));
        G.GetFloatingFooter()->SetVisible(false);
        Fill(G, { { u"a", u"b" }, { u"c", u"d" }, { u"e", u"f" } });
        G.GetFloatingFooter()->SetFooterStyle(Style);
        G.GetFloatingFooter()->SetVisible(true);
        const int Count = G.GetRowCount(), Footer = Count - 1;
        const String Kept0 = G.GetCellEx(0, Footer), Kept1 = G.GetCellEx(1, Footer);
        Select(G, 1, Footer - 1, 1, Footer - 1);
        G.SetSelectionAsText(u"x\r\ny");
        EXPECT_EQ(G.GetRowCount(), Count + 1);
        EXPECT_EQ(G.GetCellEx(1, Footer - 1), u"x");
        EXPECT_EQ(G.GetCellEx(1, Footer), u"y");
        EXPECT_EQ(G.GetCellEx(0, Footer + 1), Kept0);
        EXPECT_EQ(G.GetCellEx(1, Footer + 1), Kept1);
        // The row written is data: it stays when the footer goes.
        G.GetFloatingFooter()->SetVisible(false);
        EXPECT_EQ(G.GetCellEx(1, Footer), u"y");
    }
}

// Line breaks and quotes survive a copy and a paste; the Excel form writes
// character 11 for the break.
TEST_F(GridClipboard, MultiLineCellsWithQuotesRoundTrip)
{
    struct TCase {
        String Cell;
        bool Excel;
        String Clip;
    };
    const TCase Cases[] = {
        { u"say \"hi\"\r\nbye", false, u"\"say \"\"hi\"\"\nbye\"" },
        { u"one\r\ntwo", true, String(u"\"one\x0Btwo\"", 9) },
        { u"plain \"q\"", false, u"plain \"q\"" },
        // What a paste would unquote or split is quoted too.
        { u"\"Smith\"", false, u"\"\"\"Smith\"\"\"" },
        { u"a\tb", true, u"\"a\tb\"" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Cell));
        Fill(G, { { C.Cell, u"x" } });
        G.SetExcelClipboardFormat(C.Excel);
        Select(G, 0, 0, 0, 0);
        G.CopySelectionToClipboard();
        EXPECT_EQ(ClipText(), C.Clip);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        H.SetColCount(2);
        H.SetRowCount(1);
        Select(H, 0, 0, 0, 0);
        H.PasteSelectionFromClipboard();
        EXPECT_EQ(H.GetCellEx(0, 0), C.Cell);
    }
}

// Every cell comes back from a copy and a paste into an empty grid, on every
// road, and the pasted grid has the copied one's size; a line break may come
// back as CR LF, the grid's own form.
TEST_F(GridClipboard, EveryCellSurvivesEveryRoad)
{
    const TTable Cells = {
        { u"\"Smith\"", u"\"\"", u"\"x\"\"y\"", u"a\tb", u"\"", u"end" },
        { u"say \"hi\"", u"\t", u"one\r\ntwo", u"\"q\"\r\n\"r\"", u"lf\nonly", u"" },
        { u"lone\rcr", u"", u"trail\"", u"\"open", u"tab\tand\r\nbreak", u"end" },
    };
    String Text;
    struct TRoad {
        const char* Name;
        bool Fmt, Excel;
        std::function<void(TDedOzovedUrad&)> Copy, Paste;
    };
    const auto CopySelection = [&](TDedOzovedUrad& From) {
        Select(From, 0, 0, 5, 2);
        From.CopySelectionToClipboard();
    };
    const auto PasteSelection = [&](TDedOzovedUrad& To) {
        Select(To, 0, 0, 0, 0);
        To.PasteSelectionFromClipboard();
    };
    const TRoad Roads[] = {
        { "selection as text", false, false, CopySelection, PasteSelection },
        { "selection as cells", true, false, CopySelection, PasteSelection },
        { "selection in the Excel form", false, true, CopySelection, PasteSelection },
        { "save range", false, false, [](TDedOzovedUrad& From) { From.CopyToClipBoard(); },
            [](TDedOzovedUrad& To) { To.PasteFromClipboard(); } },
        { "selection text without the clipboard", false, false,
            [&](TDedOzovedUrad& From) {
                Select(From, 0, 0, 5, 2);
                Text = From.GetSelectionAsText();
            },
            [&](TDedOzovedUrad& To) {
                Select(To, 0, 0, 0, 0);
                To.SetSelectionAsText(Text);
            } },
    };
    for (const TRoad& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        Fill(G, Cells);
        G.GetNavigation()->SetAllowFmtClipboard(Road.Fmt);
        G.SetExcelClipboardFormat(Road.Excel);
        Road.Copy(G);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        H.GetNavigation()->SetAllowFmtClipboard(Road.Fmt);
        H.GetNavigation()->SetAllowClipboardRowGrow(true);
        H.GetNavigation()->SetAllowClipboardColGrow(true);
        H.SetColCount(1);
        H.SetRowCount(1);
        Road.Paste(H);
        ASSERT_EQ(H.GetColCount(), 6);
        ASSERT_EQ(H.GetRowCount(), 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(H.GetCellEx(c, r), Road.Fmt ? Cells[r][c] : AdjustLineBreaks(Cells[r][c])) << r << "," << c;
    }
}

// Texts that read like numbers come back from the grid's own format as
// they were typed, pasted or dropped, in a locale with a decimal comma and
// in one with a decimal point.
TEST_F(GridClipboard, NumberLikeTextsTravelInTheGridsOwnFormatAsTyped)
{
    const TTable Cells = { { u"12,5", u"3,14159", u"2,3", u"1.234", u"1.5", u"1,234.5", u"-1,5" } };
    const int N = int(Cells[0].size());
    const auto Receiver = [&](TDedOzovedUrad& To) {
        Prepare(To);
        To.GetNavigation()->SetAllowFmtClipboard(true);
        To.SetColCount(N);
        To.SetRowCount(1);
    };
    const auto Row = [&](TDedOzovedUrad& Grid) {
        std::vector<String> r;
        for (int c = 0; c < N; ++c)
            r.push_back(Grid.GetCellEx(c, 0));
        return r;
    };
    for (const auto Separators : { LocaleGuard::CommaDecimal, LocaleGuard::DotDecimal }) {
        SCOPED_TRACE(Separators == LocaleGuard::CommaDecimal ? "decimal comma" : "decimal point");
        LocaleGuard Locale(Separators);
        Fill(G, Cells);
        G.GetNavigation()->SetAllowFmtClipboard(true);
        Select(G, 0, 0, N - 1, 0);
        G.CopySelectionToClipboard();
        TDedOzovedUrad Pasted { nullptr };
        Receiver(Pasted);
        Select(Pasted, 0, 0, 0, 0);
        Pasted.PasteSelectionFromClipboard();
        EXPECT_EQ(Row(Pasted), Cells[0]) << "pasted";

        TDedOzovedUrad Dropped { nullptr };
        Receiver(Dropped);
        auto Stream = std::make_unique<TMemoryStream>();
        G.SaveRectToBinStream(TRect(0, 0, N - 1, 0), *Stream, false);
        Target(Dropped)->DropStream(OnCell(Dropped, 0, 0), std::move(Stream));
        EXPECT_EQ(Row(Dropped), Cells[0]) << "dropped";
    }
}

TEST_F(GridClipboard, DisjunctRowsAndMergedCorners)
{
    Fill(G, { { u"a", u"b", u"c" }, { u"d", u"e", u"f" }, { u"g", u"h", u"i" } });
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    G.SetRowSelect(0, true);
    G.SetRowSelect(2, true);
    G.CopySelectionToClipboard();
    EXPECT_EQ(ClipText(), u"a\tb\tc\r\ng\th\ti\r\n");
    G.GetMouseActions()->SetDisjunctRowSelect(false);

    G.MergeCells(1, 1, 2, 2);
    Select(G, 0, 0, 1, 1);
    G.CopySelectionToClipboard();
    const TGridRect S = G.GetSelection();
    EXPECT_EQ(S.Right, 2);
    EXPECT_EQ(S.Bottom, 2);
}

// A selection whose corner lies in a merged area grows over that area
// whole before it is copied, also where the area reaches past the other
// corner, and again where the growth moves a corner into another area: a
// copy in the grid's own format then holds every such area, and a paste
// elsewhere makes each one again over the cells that came, the covered
// cells' own texts under it. (Grown only to an area's base, the copy cut
// the area: pasted, its covered cells took the area's text as their own
// and no area was made.)
TEST_F(GridClipboard, ACopyGrowsOverTheAreasAtItsCornersWhole)
{
    struct TArea {
        int Left, Top, Right, Bottom;
    };
    const struct {
        const char* Name;
        std::vector<TArea> Areas;
        TGridRect Selected, Grown;
    } Cases[] = {
        { "the first corner's area reaching past the last corner", { { 1, 1, 2, 3 } }, Rect(2, 2, 3, 2),
            Rect(1, 1, 3, 3) },
        { "the last corner's area reaching before the first corner", { { 1, 1, 3, 2 } }, Rect(2, 2, 2, 3),
            Rect(1, 1, 3, 3) },
        { "a corner moved into another area", { { 1, 1, 1, 3 }, { 3, 3, 4, 4 } }, Rect(1, 2, 3, 2),
            Rect(1, 1, 4, 4) },
    };
    const auto Own = [](int c, int r) { return u"c" + IntToStr(c) + u"r" + IntToStr(r); };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTable Cells(6, std::vector<String>(6));
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                Cells[std::size_t(r)][std::size_t(c)] = Own(c, r);
        G.SplitAllCells();
        Fill(G, Cells);
        for (const TArea& A : C.Areas)
            G.MergeCells(A.Left, A.Top, A.Right - A.Left + 1, A.Bottom - A.Top + 1);
        G.GetNavigation()->SetAllowFmtClipboard(true);
        G.SetSelection(C.Selected);
        G.CopySelectionToClipboard();
        const TGridRect S = G.GetSelection();
        EXPECT_EQ(std::vector<int>({ S.Left, S.Top, S.Right, S.Bottom }),
            std::vector<int>({ C.Grown.Left, C.Grown.Top, C.Grown.Right, C.Grown.Bottom }));

        TDedOzovedUrad Pasted { nullptr };
        Prepare(Pasted);
        Pasted.GetNavigation()->SetAllowFmtClipboard(true);
        Fill(Pasted, TTable(6, std::vector<String>(6)));
        Pasted.SetSelection(Rect(0, 0, 0, 0));
        Pasted.PasteSelectionFromClipboard();
        for (const TArea& A : C.Areas) {
            const int L = A.Left - C.Grown.Left, T = A.Top - C.Grown.Top;
            const int R = A.Right - C.Grown.Left, B = A.Bottom - C.Grown.Top;
            EXPECT_TRUE(Pasted.IsMergedCell(L, T)) << L << "," << T;
            EXPECT_EQ(Pasted.GetCellEx(R, B), Own(A.Left, A.Top));
        }
        Pasted.SplitAllCells();
        for (const TArea& A : C.Areas)
            EXPECT_EQ(Pasted.GetCellEx(A.Right - C.Grown.Left, A.Bottom - C.Grown.Top), Own(A.Right, A.Bottom));
    }
}

// A copy of selected columns holds those columns alone: no field follows
// the last one selected, so pasted back it writes no cell beside them.
TEST_F(GridClipboard, SelectedColumnsCopyNoFieldAfterTheLast)
{
    Fill(G, { { u"a", u"b", u"c" }, { u"d", u"e", u"f" } });
    G.GetMouseActions()->SetDisjunctColSelect(true);
    G.SetColSelect(0, true);
    G.CopySelectionToClipboard();
    EXPECT_EQ(ClipText(), u"a\r\nd\r\n");
    G.SetColSelect(2, true);
    G.CopySelectionToClipboard();
    EXPECT_EQ(ClipText(), u"a\tc\r\nd\tf\r\n");
    G.SetColSelect(0, false);
    G.SetColSelect(1, true);
    G.CopySelectionToClipboard();
    EXPECT_EQ(ClipText(), u"b\tc\r\ne\tf\r\n");
}

// Disjunct selected rows with the grid's own format on: a copy and a cut
// put exactly the selected rows on the clipboard, as text and in the
// grid's own format, and a cut empties exactly those rows.
TEST_F(GridClipboard, DisjunctRowsTravelWholeInTheGridsOwnFormat)
{
    for (const bool Cut : { false, true }) {
        SCOPED_TRACE(Cut ? "cut" : "copy");
        Fill(G, { { u"a", u"b", u"c" }, { u"d", u"e", u"f" }, { u"g", u"h", u"i" }, { u"j", u"k", u"l" } });
        G.GetNavigation()->SetAllowFmtClipboard(true);
        G.GetMouseActions()->SetDisjunctRowSelect(true);
        G.ClearRowSelect();
        G.SetRowSelect(1, true);
        G.SetRowSelect(3, true);
        G.GetCellProperties(0, 3)->SetBrushColor(clYellow);
        if (Cut)
            G.CutSelectionToClipboard();
        else
            G.CopySelectionToClipboard();
        EXPECT_EQ(ClipText(), u"d\te\tf\r\nj\tk\tl\r\n");
        const TTable Left = Cut ? TTable { { u"a", u"b", u"c" }, { u"", u"", u"" }, { u"g", u"h", u"i" }, { u"", u"", u"" } }
                                : TTable { { u"a", u"b", u"c" }, { u"d", u"e", u"f" }, { u"g", u"h", u"i" }, { u"j", u"k", u"l" } };
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ((std::vector<String> { G.GetCellEx(0, r), G.GetCellEx(1, r), G.GetCellEx(2, r) }), Left[r]) << r;

        TNoticeGrid H { nullptr };
        Prepare(H);
        H.GetNavigation()->SetAllowFmtClipboard(true);
        Fill(H, { { u"", u"", u"" }, { u"", u"", u"" } });
        Select(H, 0, 0, 0, 0);
        H.PasteSelectionFromClipboard();
        EXPECT_EQ((std::vector<String> { H.GetCellEx(0, 0), H.GetCellEx(2, 1) }), (std::vector<String> { u"d", u"l" }));
        EXPECT_EQ(H.GetCellProperties(0, 1)->GetBrushColor(), clYellow);
    }
}

// A merged area over rows out of view, on a node row: contracted or not,
// the rows copied in the grid's own format paste as they showed.
TEST_F(GridClipboard, RowsOfAnAreaOnAContractedNodeRowTravelAsTheyShow)
{
    const struct {
        const char* Name;
        bool Node, Contract;
    } Cases[] = {
        { "no node", false, false },
        { "an open node", true, false },
        { "a contracted node", true, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill(G, { { u"", u"a1", u"a2", u"a3" }, { u"", u"b1", u"b2", u"b3" }, { u"", u"c1", u"c2", u"c3" },
                    { u"", u"d1", u"d2", u"d3" }, { u"", u"e1", u"e2", u"e3" }, { u"", u"f1", u"f2", u"f3" } });
        G.GetNavigation()->SetAllowFmtClipboard(true);
        if (C.Node)
            G.AddNode(2, 2); // c over d
        G.HideRows(3, 4);  // d and e
        G.MergeCells(2, 2, 2, 2); // c2 over c3, f2 and f3
        if (C.Contract)
            G.ContractNode(2);
        ASSERT_EQ(G.GetRowCount(), 4);
        G.GetMouseActions()->SetDisjunctRowSelect(true);
        for (int r = 0; r < 4; ++r)
            G.SetRowSelect(r, true);
        G.CopySelectionToClipboard();
        TNoticeGrid H { nullptr };
        Prepare(H);
        H.GetNavigation()->SetAllowFmtClipboard(true);
        Fill(H, TTable(4, std::vector<String>(4)));
        Select(H, 0, 0, 0, 0);
        H.PasteSelectionFromClipboard();
        for (int r = 0; r < 4; ++r)
            for (int c = 1; c < 4; ++c)
                EXPECT_EQ(H.GetCellEx(c, r), G.GetCellEx(c, r)) << c << "," << r;
        // The area came whole, its covered cells with their own texts.
        H.SplitAllCells();
        EXPECT_EQ((std::vector<String> { H.GetCellEx(2, 2), H.GetCellEx(3, 2), H.GetCellEx(2, 3), H.GetCellEx(3, 3) }),
            (std::vector<String> { u"c2", u"c3", u"f2", u"f3" }));
        G.UnHideRowsAll();
        G.RemoveAllNodes();
        G.SplitAllCells();
        G.GetMouseActions()->SetDisjunctRowSelect(false);
    }
}

// An area that reaches below a contracted node's row, one column wide or
// two, with the node's rows out of view or in view without height: the
// whole grid copied in the grid's own format pastes the rows as they show
// (a row without height stays out, as a hidden one), and saved to a cell
// stream loads every row of the range, the area whole either way with its
// covered cells' own texts under it.
TEST_F(GridClipboard, AnAreaReachingBelowAContractedNodeTravelsWhole)
{
    const struct {
        const char* Name;
        TGridFilterType Filter;
        int Wide;
    } Cases[] = {
        { "one column, rows out of view", ftHide, 1 },
        { "one column, rows without height", ftSuppress, 1 },
        { "two columns, rows out of view", ftHide, 2 },
        { "two columns, rows without height", ftSuppress, 2 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill(G, { { u"", u"a1", u"a2", u"a3" }, { u"", u"b1", u"b2", u"b3" }, { u"", u"c1", u"c2", u"c3" },
                    { u"", u"d1", u"d2", u"d3" }, { u"", u"e1", u"e2", u"e3" }, { u"", u"f1", u"f2", u"f3" } });
        G.SetFilterType(C.Filter);
        G.GetNavigation()->SetAllowFmtClipboard(true);
        G.AddNode(2, 2);               // c over d
        G.MergeCells(2, 2, C.Wide, 3); // c2 over d and e
        G.ContractNode(2);
        const int Rows = G.GetRowCount();
        ASSERT_EQ(G.GetCellEx(2, Rows - 2), u"c2"); // e2 shows the area
        // Copied whole to the clipboard, and saved to a cell stream (the
        // same writer) and loaded at the first cell.
        G.CopyToClipBoard();
        TMemoryStream M;
        G.SaveRectToBinStream(TRect(0, 0, 3, Rows - 1), M, false);
        TNoticeGrid Pasted { nullptr }, Loaded { nullptr };
        for (TNoticeGrid* H : { &Pasted, &Loaded }) {
            Prepare(*H);
            H->GetNavigation()->SetAllowFmtClipboard(true);
            Fill(*H, TTable(std::size_t(Rows), std::vector<String>(4)));
        }
        Select(Pasted, 0, 0, 0, 0);
        Pasted.PasteSelectionFromClipboard();
        M.SetPosition(0);
        Loaded.LoadAtPointFromBinStream(ShownColOf(0), ShownRowOf(0), M);
        for (TNoticeGrid* H : { &Pasted, &Loaded }) {
            SCOPED_TRACE(H == &Pasted ? "pasted" : "loaded");
            std::vector<int> From;
            for (int r = 0; r < Rows; ++r)
                if (H == &Loaded || G.GetRowHeights(r) > 0)
                    From.push_back(r);
            for (int k = 0; k < int(From.size()); ++k)
                for (int c = 1; c < 4; ++c)
                    EXPECT_EQ(H->GetCellEx(c, k), G.GetCellEx(c, From[std::size_t(k)])) << c << "," << From[std::size_t(k)];
            H->SplitAllCells();
            EXPECT_EQ(H->GetCellEx(2, int(From.size()) - 2), u"e2");
        }
        G.RemoveAllNodes();
        G.SplitAllCells();
    }
}

// A contracted node's row marks the properties its cells have (for the
// areas on it); a cell in no area with nothing else of its own carries no
// looks in the grid's own format, open or contracted: the cell it lands on
// keeps its own.
TEST_F(GridClipboard, ACellOfAContractedNodeRowCarriesNoLooksItHasNot)
{
    for (const bool Contract : { false, true }) {
        SCOPED_TRACE(Contract ? "contracted" : "open");
        Fill(G, { { u"", u"a1", u"a2" }, { u"", u"b1", u"b2" }, { u"", u"c1", u"c2" }, { u"", u"d1", u"d2" } });
        G.GetNavigation()->SetAllowFmtClipboard(true);
        G.GetCellProperties(2, 1); // properties as a new cell gets them
        G.GetCellProperties(2, 3)->SetAlignment(taCenter);
        G.AddNode(1, 2); // b over c
        if (Contract)
            G.ContractNode(1);
        const int Last = G.GetRowCount() - 1;
        ASSERT_EQ(G.GetCellEx(1, Last), u"d1");
        Select(G, 1, 1, 2, 1);
        G.CopySelectionToClipboard();
        G.FocusCell(1, Last);
        G.PasteSelectionFromClipboard();
        EXPECT_EQ(G.GetCellEx(2, Last), u"b2");
        EXPECT_EQ(G.GetCellProperties(2, Last)->GetAlignment(), taCenter);
        G.RemoveAllNodes();
    }
}

// Selected columns with the grid's own format on: a copy and a cut put
// exactly those columns on the clipboard, as text and in the grid's own
// format, side by side, and a cut empties exactly them.
TEST_F(GridClipboard, SelectedColumnsTravelWholeInTheGridsOwnFormat)
{
    for (const bool Cut : { false, true }) {
        SCOPED_TRACE(Cut ? "cut" : "copy");
        Fill(G, { { u"a", u"b", u"c" }, { u"d", u"e", u"f" } });
        G.GetNavigation()->SetAllowFmtClipboard(true);
        G.GetMouseActions()->SetDisjunctColSelect(true);
        // The range selection covers every column: only the selected ones go.
        Select(G, 0, 0, 2, 1);
        G.ClearColSelect();
        G.SetColSelect(0, true);
        G.SetColSelect(2, true);
        G.GetCellProperties(2, 1)->SetBrushColor(clYellow);
        if (Cut)
            G.CutSelectionToClipboard();
        else
            G.CopySelectionToClipboard();
        EXPECT_EQ(ClipText(), u"a\tc\r\nd\tf\r\n");
        EXPECT_EQ((std::vector<String> { G.GetCellEx(0, 0), G.GetCellEx(1, 0), G.GetCellEx(2, 1) }),
            Cut ? (std::vector<String> { u"", u"b", u"" }) : (std::vector<String> { u"a", u"b", u"f" }));

        TNoticeGrid H { nullptr };
        Prepare(H);
        H.GetNavigation()->SetAllowFmtClipboard(true);
        Fill(H, { { u"", u"", u"" }, { u"", u"", u"" } });
        Select(H, 0, 0, 0, 0);
        H.PasteSelectionFromClipboard();
        EXPECT_EQ((std::vector<String> { H.GetCellEx(0, 0), H.GetCellEx(1, 0), H.GetCellEx(1, 1), H.GetCellEx(2, 1) }),
            (std::vector<String> { u"a", u"c", u"f", u"" }));
        EXPECT_EQ(H.GetCellProperties(1, 1)->GetBrushColor(), clYellow);
    }
}

// A merged area right of a hidden column is grown into the selection
// before a copy and counted whole, as one left of it is.
TEST_F(GridClipboard, MergedAreaRightOfAHiddenColumnCountsWhole)
{
    Fill(G, { { u"a", u"b", u"c", u"d", u"e" }, { u"f", u"g", u"h", u"i", u"j" }, { u"k", u"l", u"m", u"n", u"o" } });
    G.MergeCells(3, 1, 2, 2); // stored columns 3-4, shown 2-3 below
    G.HideColumn(1);
    Select(G, 2, 1, 2, 1);
    EXPECT_EQ(G.GetSelectedColCount(), 2);
    EXPECT_EQ(G.GetSelectedRowCount(), 2);
    G.CopySelectionToClipboard();
    const TGridRect S = G.GetSelection();
    EXPECT_EQ(TRect(S.Left, S.Top, S.Right, S.Bottom), TRect(2, 1, 3, 2));
}

// A cut of selected rows empties what it copied, the shown normal cells,
// and leaves the fixed column and a hidden column as they were.
TEST_F(GridClipboard, CutOfSelectedRowsKeepsFixedAndHiddenCells)
{
    Fill(G, { { u"1", u"a", u"b", u"c" }, { u"2", u"d", u"e", u"f" } });
    G.SetFixedCols(1);
    G.HideColumn(2);
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    G.SetRowSelect(1, true);
    G.CutSelectionToClipboard();
    EXPECT_EQ(ClipText(), u"d\tf\r\n");
    G.UnHideColumnsAll();
    const std::vector<String> Row1 = { G.GetCellEx(0, 1), G.GetCellEx(1, 1), G.GetCellEx(2, 1), G.GetCellEx(3, 1) };
    EXPECT_EQ(Row1, (std::vector<String> { u"2", u"", u"e", u"" }));
    EXPECT_EQ(G.GetCellEx(1, 0), u"a");
}

TEST_F(GridClipboard, CutEmptiesEditableCellsOnlyAndRemovesRows)
{
    Fill(G, { { u"a", u"b" }, { u"c", u"d" } });
    G.OnCanEditCell = [](TObject*, int ARow, int ACol, bool& CanEdit) { CanEdit = !(ACol == 1 && ARow == 0); };
    G.GetShowModified()->SetEnabled(true);
    G.CutToClipboard();
    EXPECT_EQ(ClipText(), u"a\tb\r\nc\td\r\n");
    EXPECT_EQ(G.GetCellEx(0, 0), u"");
    EXPECT_EQ(G.GetCellEx(1, 0), u"b");
    EXPECT_TRUE(G.GetRowModified(1));
    EXPECT_EQ(G.GetClipLastOp(), coCut);
    G.GetNavigation()->SetAllowClipboardAlways(true);
    G.CutToClipboard();
    EXPECT_EQ(G.GetCellEx(1, 0), u"");

    Fill(G, { { u"1" }, { u"2" }, { u"3" } });
    G.SetOptions(G.GetOptions() + goRowSelect);
    G.GetNavigation()->SetClipboardCutAction(caRemove);
    Select(G, 0, 1, 0, 1);
    G.CutSelectionToClipboard();
    EXPECT_EQ(ClipText(), u"2");
    ASSERT_EQ(G.GetRowCount(), 2);
    EXPECT_EQ(G.GetCellEx(0, 1), u"3");
}

// The whole grid's cut copies the last-row footer's row with the rest,
// but empties only the data rows: the footer's row is no data, takes
// nothing a paste brings back, and is not marked modified.
TEST_F(GridClipboard, CutOfTheWholeGridLeavesTheFootersRow)
{
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(int(Style));
        const bool Fixed = Style == fsFixedLastRow;
        G.GetFloatingFooter()->SetVisible(false);
        Fill(G, { { u"a", u"b" }, { u"c", u"d" }, { u"e", u"f" } });
        G.GetShowModified()->SetEnabled(true);
        G.ClearModifiedRows();
        G.GetFloatingFooter()->SetFooterStyle(Style);
        G.GetFloatingFooter()->SetVisible(true);
        G.CutToClipboard();
        EXPECT_EQ(ClipText(), u"a\tb\r\nc\td\r\ne\tf\r\n");
        const int Data = Fixed ? 2 : 3;
        for (int r = 0; r < Data; ++r) {
            EXPECT_EQ(G.GetCellEx(1, r), u"") << r;
            EXPECT_TRUE(G.GetRowModified(r)) << r;
        }
        if (Fixed) {
            EXPECT_EQ(G.GetCellEx(0, 2), u"e");
            EXPECT_EQ(G.GetCellEx(1, 2), u"f");
            EXPECT_FALSE(G.GetRowModified(2));
        }
    }
}

// Pasted and cut rows are marked modified at their stored rows while a
// row above them is hidden (stored row 1; the selection is display row 2,
// stored row 3).
TEST_F(GridClipboard, PasteAndCutMarkTheirStoredRowsModified)
{
    struct Case {
        const char* Name;
        std::function<void(TNoticeGrid&)> Op;
        std::vector<int> Modified;
    } const Cases[] = {
        { "paste", [](TNoticeGrid& G) {
             SetClipText(u"X\r\n");
             G.PasteSelectionFromClipboard();
         }, { 3 } },
        { "cut (every row in view)", [](TNoticeGrid& G) { G.CutToClipboard(); }, { 0, 2, 3, 4 } },
        { "cut selection", [](TNoticeGrid& G) { G.CutSelectionToClipboard(); }, { 3 } },
        { "cut selected rows", [](TNoticeGrid& G) {
             G.GetMouseActions()->SetDisjunctRowSelect(true);
             G.SetRowSelect(2, true);
             G.CutSelectionToClipboard();
         }, { 3 } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        G.UnHideRowsAll();
        G.GetMouseActions()->SetDisjunctRowSelect(false);
        Fill(G, { { u"a" }, { u"b" }, { u"c" }, { u"d" }, { u"e" } });
        G.GetShowModified()->SetEnabled(true);
        G.ClearModifiedRows();
        G.HideRow(1); // display row 2 is stored row 3
        Select(G, 0, 2, 0, 2);
        c.Op(G);
        std::vector<int> Modified;
        for (int r = 0; r < G.TotalRowCount(); ++r)
            if (G.GetRowModified(r))
                Modified.push_back(r);
        EXPECT_EQ(Modified, c.Modified);
    }
}

// A text paste marks modified the rows it wrote a cell of and no other: a
// row whose cells under the paste are all read-only keeps its flag clear,
// first, in the middle or last.
TEST_F(GridClipboard, APasteLeavesRowsItWroteNothingIntoUnmodified)
{
    const struct {
        const char* Name;
        std::vector<int> ReadOnly; // rows read-only in both pasted columns
        std::vector<int> Modified;
    } Cases[] = {
        { "none read-only", {}, { 1, 2, 3 } },
        { "the first row", { 1 }, { 2, 3 } },
        { "the middle row", { 2 }, { 1, 3 } },
        { "the last row", { 3 }, { 1, 2 } },
        { "all but one", { 1, 3 }, { 2 } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Fill(G, { { u"a", u"b" }, { u"c", u"d" }, { u"e", u"f" }, { u"g", u"h" }, { u"i", u"j" } });
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c)
                G.SetReadOnly(c, r, false);
        for (int r : C.ReadOnly)
            for (int c = 0; c < 2; ++c)
                G.SetReadOnly(c, r, true);
        G.GetShowModified()->SetEnabled(true);
        G.ClearModifiedRows();
        SetClipText(u"1\t2\r\n3\t4\r\n5\t6\r\n");
        Select(G, 0, 1, 0, 1);
        G.PasteSelectionFromClipboard();
        std::vector<int> Modified;
        for (int r = 0; r < G.TotalRowCount(); ++r)
            if (G.GetRowModified(r))
                Modified.push_back(r);
        EXPECT_EQ(Modified, C.Modified);
        // The read-only rows kept their texts.
        for (int r : C.ReadOnly)
            EXPECT_EQ(G.GetCellEx(0, r), String(1, char16_t(u'a' + 2 * r)));
    }
}

// A paste that reaches the footer's row marks the data rows it wrote
// modified, never the footer's row: neither the last-row footer's nor the
// spare row a preview footer adds, in either clipboard format.
TEST_F(GridClipboard, PasteOverTheFootersRowLeavesItUnmodified)
{
    const struct {
        const char* Name;
        TFooterStyle Style;
        int Row; // the last data row, where the paste lands
    } Cases[] = {
        { "the last row", fsFixedLastRow, 3 },
        { "a column preview", fsColumnPreview, 4 },
        { "a custom preview", fsCustomPreview, 4 },
    };
    for (const auto& C : Cases)
        for (const bool OwnFormat : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (OwnFormat ? ", the grid's own format" : ", text"));
            G.GetFloatingFooter()->SetVisible(false);
            Fill(G, { { u"a" }, { u"b" }, { u"c" }, { u"d" }, { u"e" } });
            G.GetNavigation()->SetAllowFmtClipboard(OwnFormat);
            G.GetFloatingFooter()->SetFooterStyle(C.Style);
            G.GetFloatingFooter()->SetVisible(true);
            G.GetShowModified()->SetEnabled(true);
            Select(G, 0, 1, 0, 2);
            G.CopySelectionToClipboard();
            G.ClearModifiedRows();
            Select(G, 0, C.Row, 0, C.Row);
            G.PasteSelectionFromClipboard();
            EXPECT_EQ(G.GetCellEx(0, C.Row), u"b");
            std::vector<int> Modified;
            for (int r = 0; r < G.TotalRowCount(); ++r)
                if (G.GetRowModified(r))
                    Modified.push_back(r);
            EXPECT_EQ(Modified, (std::vector<int> { C.Row }));
        }
}

// A cut of selected columns empties the footer's cell of each, but the sum
// the program set there stays and is calculated afresh, in either format.
TEST_F(GridClipboard, ACutColumnKeepsItsFooterCalculation)
{
    for (const bool OwnFormat : { false, true }) {
        SCOPED_TRACE(OwnFormat ? "the grid's own format" : "text");
        G.GetFloatingFooter()->SetVisible(false);
        Fill(G, { { u"1", u"2" }, { u"3", u"4" }, { u"", u"" } });
        G.GetNavigation()->SetAllowFmtClipboard(OwnFormat);
        TFloatingFooter& Footer = *G.GetFloatingFooter();
        Footer.SetFooterStyle(fsFixedLastRow);
        Footer.SetVisible(true);
        Footer.SetColumnCalc(0, acSUM);
        Footer.SetColumnCalc(1, acSUM);
        EXPECT_EQ(G.GetCellEx(1, 2), u"6.00");
        G.GetMouseActions()->SetDisjunctColSelect(true);
        G.SetColSelect(1, true);
        G.CutSelectionToClipboard();
        G.SetColSelect(1, false);
        G.GetMouseActions()->SetDisjunctColSelect(false);
        EXPECT_EQ(Footer.GetColumnCalc(1), acSUM);
        G.CalcFooter(-1);
        EXPECT_EQ(G.GetCellEx(1, 2), u"0.00");
        EXPECT_EQ(G.GetCellEx(0, 2), u"4.00");
    }
}

TEST_F(GridClipboard, HTMLFormatOffsetsAndPicturesOutsideTheCurrentFolder)
{
    Fill(G, { { u"a", u"b" } });
    TBitmap Bmp;
    Bmp.SetSize(4, 4);
    G.AddBitmap(1, 0, &Bmp, false, haLeft, vaTop);
    testsupport::TempDir Cwd;
    const auto Saved = std::filesystem::current_path();
    std::filesystem::current_path(Cwd.path());
    G.CopyRectToClipboardAsHTML(Rect(0, 0, 1, 0));
    std::filesystem::current_path(Saved);
    EXPECT_TRUE(std::filesystem::is_empty(Cwd.path()));

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(RegisterClipboardFormat(u"HTML Format"));
    ASSERT_NE(h, nullptr);
    const std::string Html(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    CloseClipboard();
    auto Number = [&](const char* Key) {
        const std::size_t p = Html.find(Key);
        return std::stoul(Html.substr(p + std::strlen(Key), 10));
    };
    const auto Start = Number("StartFragment:"), End = Number("EndFragment:");
    EXPECT_EQ(Html.substr(Number("EndHTML:")), "");
    EXPECT_EQ(Html.compare(Start, 7, "<style>"), 0);
    EXPECT_EQ(Html.compare(End, 18, "<!--EndFragment-->"), 0);
    const std::size_t Src = Html.find("file:///");
    ASSERT_NE(Src, std::string::npos);
    const std::string Path = Html.substr(Src + 7, Html.find('"', Src) - Src - 7);
    EXPECT_TRUE(std::filesystem::exists(Path)) << Path;
    EXPECT_EQ(ClipText().substr(0, 12), u"Version:1.0\r");
}

// A single value fills the selection; no event for the top-left cell.
TEST_F(GridClipboard, SmartPasteOfOneValue)
{
    Fill(G, { { u"", u"", u"" }, { u"", u"", u"" }, { u"", u"", u"" } });
    G.GetNavigation()->SetAllowSmartClipboard(true);
    std::vector<TPoint> Before;
    G.OnClipboardBeforePasteCell = [&](TObject*, int c, int r, String&, bool&) { Before.emplace_back(c, r); };
    SetClipText(u"v");
    Select(G, 0, 0, 2, 2);
    G.PasteSelectionFromClipboard();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(G.GetCellEx(c, r), u"v");
    // Only the text paste itself asks about the top-left cell.
    EXPECT_EQ(std::count(Before.begin(), Before.end(), TPoint(0, 0)), 1);
    EXPECT_EQ(std::count(Before.begin(), Before.end(), TPoint(2, 2)), 1);
}

// One value pasted over check boxes sets each box by the state of the top
// left box in view, whatever rows are hidden above it.
TEST_F(GridClipboard, SmartPasteOfOneValueOverCheckBoxes)
{
    for (const bool Data : { false, true })
        for (const bool HideFirst : { false, true }) {
            SCOPED_TRACE(std::string(Data ? "data boxes" : "plain boxes") + (HideFirst ? ", row 0 hidden" : ""));
            G.UnHideRowsAll();
            Fill(G, { { u"Y" }, { u"N" }, { u"N" }, { u"N" }, { u"N" } });
            for (int r = 0; r < 5; ++r)
                G.AddCheckBox(0, r, r == 0, Data);
            G.GetNavigation()->SetAllowSmartClipboard(true);
            if (HideFirst)
                G.HideRow(0);
            SetClipText(u"N");
            Select(G, 0, 0, 0, 3);
            G.PasteSelectionFromClipboard();
            std::string States;
            for (int r = 0; r < 5; ++r) {
                bool On = false;
                G.GetCheckBoxState(0, r, On);
                States += On ? 'Y' : 'N';
            }
            // The hidden row keeps its box as it was.
            EXPECT_EQ(States, HideFirst ? "YNNNN" : "NNNNN");
        }
}

// A narrow-down keeps marks in the boxes' objects; a data box still shows
// its text, and that is the state one value pasted over a range fills with.
TEST_F(GridClipboard, SmartPasteFillsWithTheStateADataBoxShowsUnderANarrowDown)
{
    Fill(G, { { u"N", u"ab" }, { u"N", u"ab" }, { u"N", u"ab" }, { u"N", u"x" } });
    for (int r = 0; r < 4; ++r)
        G.AddCheckBox(0, r, false, true);
    G.NarrowDown(u"a", 1);
    ASSERT_EQ(G.GetRowCount(), 3);
    G.GetNavigation()->SetAllowSmartClipboard(true);
    SetClipText(u"Y");
    Select(G, 0, 0, 0, 2);
    G.PasteSelectionFromClipboard();
    EXPECT_EQ(G.GetCellsEx(0, 0), u"Y");
    EXPECT_EQ(G.GetCellsEx(0, 1), u"Y");
    EXPECT_EQ(G.GetCellsEx(0, 2), u"Y");
    EXPECT_EQ(G.GetCellsEx(0, 3), u"N");
}

TEST_F(GridClipboard, SmartPasteContinuesSeries)
{
    const TFormatSettings Saved = ProcessFormatSettings();
    ProcessFormatSettings().DecimalSeparator = u'.';
    ProcessFormatSettings().DateSeparator = u'/';
    ProcessFormatSettings().ShortDateFormat = u"dd/MM/yyyy";
    struct TCase {
        String Clip;
        std::vector<String> Expected;
    };
    const TCase Cases[] = {
        { u"1\r\n2\r\n", { u"1", u"2", u"3", u"4", u"5" } },
        { u"1.5\r\n2\r\n", { u"1.50", u"2.00", u"2.50", u"3.00", u"3.50" } },
        { u"10/05/2024\r\n09/05/2024\r\n", { u"10/05/2024", u"09/05/2024", u"08/05/2024", u"07/05/2024", u"06/05/2024" } },
        { u"15/11/2024\r\n15/12/2024\r\n", { u"15/11/2024", u"15/12/2024", u"15/01/2025", u"15/02/2025", u"15/03/2025" } },
        // The day cut short by February comes back in March.
        { u"30/11/2023\r\n30/12/2023\r\n", { u"30/11/2023", u"30/12/2023", u"30/01/2024", u"29/02/2024", u"30/03/2024" } },
        { u"x\r\ny\r\n", { u"x", u"y", u"x", u"y", u"x" } },
    };
    G.GetNavigation()->SetAllowSmartClipboard(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Clip));
        Fill(G, { { u"" }, { u"" }, { u"" }, { u"" }, { u"" } });
        SetClipText(C.Clip);
        Select(G, 0, 0, 0, 4);
        G.PasteSelectionFromClipboard();
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(G.GetCellEx(0, r), C.Expected[r]) << r;
    }
    ProcessFormatSettings() = Saved;
}

TEST_F(GridClipboard, TextPasteCountsInsertsAndWideCells)
{
    Fill(G, { { u"", u"" }, { u"", u"" }, { u"", u"" } });
    struct TCase {
        String Text;
        int N, Cols, Rows;
    };
    const TCase Cases[] = { { u"a\tb\r\nc\td\r\n", 5, 2, 2 }, { u"a\tb", 2, 2, 1 }, { u"a\r\n", 2, 1, 1 } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Text));
        int Cols = -1, Rows = -1;
        EXPECT_EQ(G.PasteTextAt(0, 0, C.Text, Cols, Rows), C.N);
        EXPECT_EQ(Cols, C.Cols);
        EXPECT_EQ(Rows, C.Rows);
    }
    // A wide-encoded field at the end of a line fires the wide events.
    int Wide = 0;
    G.OnClipboardBeforePasteWideCell = [&](TObject*, int, int, String& V, bool&) {
        ++Wide;
        EXPECT_EQ(V, u"W");
    };
    G.OnClipboardAfterPasteWideCell = [&](TObject*, int, int, const String&) { ++Wide; };
    int Cols, Rows;
    G.PasteTextAt(0, 0, u"x\t" + VuzEraz::EncodeWideCellText(u"W") + u"\r\n", Cols, Rows);
    EXPECT_EQ(Wide, 2);

    G.GetNavigation()->SetClipboardPasteAction(paInsert);
    Fill(G, { { u"keep", u"" } });
    G.PasteTextAt(0, 0, u"1\r\n2\r\n3\r\n", Cols, Rows);
    ASSERT_EQ(G.GetRowCount(), 4);
    EXPECT_EQ(G.GetCellEx(0, 2), u"3");
    EXPECT_EQ(G.GetCellEx(0, 3), u"keep");
}

// A pasted field goes into a text cell and a data check box as text, into
// a plain or three-state check box as its state (checked by CheckTrue), as
// the before-paste hook left it; the after-paste hook hears that value, and
// one undo gives the texts back. Without an after-paste hook the paste
// hands each field over to its cell instead of copying it.
TEST_F(GridClipboard, TextPasteOverCheckBoxesThroughTheHooksAndBackByUndo)
{
    for (const bool AfterHook : { false, true }) {
        SCOPED_TRACE(AfterHook ? "with an after-paste hook" : "without one");
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        Fill(H, { { u"old", u"", u"N", u"", u"keep" } });
        H.AddCheckBox(1, 0, false, false);
        H.AddCheckBox(2, 0, false, true);
        H.AddCheckBox(3, 0, cbChecked);
        H.SetUndoRedo(new TRirEvozUndoRedo(&H));
        H.OnClipboardBeforePasteCell = [](TObject*, int c, int, String& V, bool& Allow) {
            if (c == 0)
                V += u"!";
            Allow = c != 4;
        };
        std::vector<String> Heard;
        if (AfterHook)
            H.OnClipboardAfterPasteCell = [&](TObject*, int, int, const String& V) { Heard.push_back(V); };
        int Cols = 0, Rows = 0;
        EXPECT_EQ(H.PasteTextAt(0, 0, u"new\tY\tY\tN\tgone", Cols, Rows), 5);
        EXPECT_EQ(H.GetCellEx(0, 0), u"new!");
        EXPECT_TRUE(H.IsChecked(1, 0));
        EXPECT_EQ(H.GetCellEx(2, 0), u"Y");
        EXPECT_FALSE(H.IsChecked(3, 0));
        EXPECT_EQ(H.GetCellEx(4, 0), u"keep");
        const std::vector<String> Expected { u"new!", u"Y", u"Y", u"N" };
        EXPECT_EQ(Heard, AfterHook ? Expected : std::vector<String>());
        H.GetUndoRedo()->Undo();
        EXPECT_EQ(H.GetCellEx(0, 0), u"old");
        EXPECT_EQ(H.GetCellEx(2, 0), u"N");
    }
}

// A hook that puts something else on the clipboard halfway through a text
// paste changes nothing the paste places: it split the text before the
// first cell changed, with the clipboard closed again.
TEST_F(GridClipboard, ATextPasteKeepsItsTextWhenAHookTakesTheClipboard)
{
    Fill(G, { { u"", u"" }, { u"", u"" } });
    SetClipText(u"a\t\"b\r\nc\"\r\nd\te");
    int Emptied = 0;
    G.OnClipboardBeforePasteCell = [&](TObject*, int, int, String&, bool&) {
        if (OpenClipboard(nullptr)) {
            ++Emptied;
            EmptyClipboard();
            CloseClipboard();
        }
    };
    Select(G, 0, 0, 0, 0);
    G.PasteSelectionFromClipboard();
    EXPECT_EQ(Emptied, 4);
    EXPECT_EQ(G.GetCellEx(0, 0), u"a");
    EXPECT_EQ(G.GetCellEx(1, 0), u"b\r\nc");
    EXPECT_EQ(G.GetCellEx(0, 1), u"d");
    EXPECT_EQ(G.GetCellEx(1, 1), u"e");
}

namespace {

// The pasted text split in one walk over the whole text, as a plain
// reference: lines of fields, a quoted field running over line breaks to
// its closing quote, its inner breaks (LF, character 11, a lone CR) and
// those of unquoted fields (character 11) as CR LF.
struct TRefClipLine {
    std::vector<String> Fields;
    bool Broken { false };
    bool Empty { true };
};

String RefLineBreaks(StringView s)
{
    String r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            ++i;
        if (s[i] == u'\r' || s[i] == u'\n' || s[i] == 11)
            r += u"\r\n";
        else
            r += s[i];
    }
    return r;
}

std::vector<TRefClipLine> RefSplitClipText(StringView T)
{
    std::vector<TRefClipLine> Lines;
    TRefClipLine Line;
    std::size_t i = 0;
    const std::size_t n = T.size();
    while (true) {
        String Field;
        bool Quoted = false;
        if (i < n && T[i] == u'"') {
            String Inner;
            std::size_t j = i + 1;
            bool Closed = false;
            while (j < n) {
                if (T[j] == u'"') {
                    if (j + 1 < n && T[j + 1] == u'"') {
                        Inner += u'"';
                        j += 2;
                        continue;
                    }
                    Closed = true;
                    ++j;
                    break;
                }
                Inner += T[j++];
            }
            if (Closed && (j >= n || T[j] == u'\t' || T[j] == u'\r' || T[j] == u'\n')) {
                Field = RefLineBreaks(Inner);
                Quoted = true;
                i = j;
            }
        }
        if (!Quoted) {
            const std::size_t s = i;
            while (i < n && T[i] != u'\t' && T[i] != u'\r' && T[i] != u'\n')
                ++i;
            Field = RefLineBreaks(T.substr(s, i - s));
        }
        if (Quoted || !Field.empty())
            Line.Empty = false;
        Line.Fields.push_back(Field);
        if (i >= n) {
            Lines.push_back(Line);
            break;
        }
        if (T[i] == u'\t') {
            Line.Empty = false;
            ++i;
            continue;
        }
        if (T[i] == u'\r' && i + 1 < n && T[i + 1] == u'\n')
            ++i;
        ++i;
        Line.Broken = true;
        Line.Empty = false;
        Lines.push_back(Line);
        Line = TRefClipLine();
        if (i >= n) {
            Lines.push_back(TRefClipLine());
            break;
        }
    }
    return Lines;
}

} // namespace

// Random texts of quotes, doubled quotes, TABs, line breaks of every kind
// and characters 11, pasted into a grid that grows: every cell holds what
// one walk over the whole text puts there (the paste splits each line's
// text on its own), and no other cell holds anything.
TEST_F(GridClipboard, ATextPastePlacesWhatOneWalkOverTheWholeTextFinds)
{
    std::mt19937 Rng(5);
    const Char Units[] = { u'a', u'b', u'"', u'"', u'\t', u'\r', u'\n', Char(11) };
    std::uniform_int_distribution<int> Length(0, 24);
    std::uniform_int_distribution<std::size_t> Unit(0, std::size(Units) - 1);
    for (int k = 0; k < 1500; ++k) {
        String Text;
        for (int i = Length(Rng); i > 0; --i)
            Text += Units[Unit(Rng)];
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(StringToUtf8(Text)));
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        H.GetNavigation()->SetAllowClipboardRowGrow(true);
        H.GetNavigation()->SetAllowClipboardColGrow(true);
        H.SetColCount(1);
        H.SetRowCount(1);
        int Cols = 0, Rows = 0;
        H.PasteTextAt(0, 0, Text, Cols, Rows);
        std::map<std::pair<int, int>, String> Expected;
        const std::vector<TRefClipLine> Lines = RefSplitClipText(Text);
        for (std::size_t li = 0; li < Lines.size(); ++li) {
            const TRefClipLine& L = Lines[li];
            if (li > 0 && li + 1 == Lines.size() && L.Empty)
                break;
            for (std::size_t fi = 0; fi < L.Fields.size(); ++fi)
                if (fi + 1 < L.Fields.size() || !L.Fields[fi].empty() || L.Broken)
                    Expected[{ int(fi), int(li) }] = L.Fields[fi];
        }
        for (int r = 0; r < H.GetRowCount(); ++r)
            for (int c = 0; c < H.GetColCount(); ++c) {
                const auto It = Expected.find({ c, r });
                ASSERT_EQ(H.GetCellEx(c, r), It == Expected.end() ? String() : It->second) << "cell " << c << ", " << r;
            }
        for (const auto& [Cell, Value] : Expected)
            ASSERT_TRUE(Cell.first < H.GetColCount() && Cell.second < H.GetRowCount()) << "cell " << Cell.first << ", " << Cell.second;
    }
}

// The grid grows by the columns of the fields a paste places: an empty last
// field that no TAB and no line break ends is not placed and needs none.
TEST_F(GridClipboard, ATextPasteGrowsTheGridOnlyForTheFieldsItPlaces)
{
    struct TCase {
        const char16_t* Text;
        int Col;
        TClipboardPasteAction Action;
        int ColCount;
    };
    const TCase Cases[] = {
        { u"a\t", 1, paReplace, 2 },
        { u"\t", 1, paReplace, 2 },
        { u"a\t\t", 0, paReplace, 2 },
        { u"a\r\nb\tc\t", 1, paReplace, 3 },
        { u"a\tb", 1, paReplace, 3 },
        { u"a\t\r\n", 1, paReplace, 3 },
        { u"a\t\r\nb", 1, paReplace, 3 },
        { u"a\t", 1, paInsert, 2 },
        { u"a\tb", 1, paInsert, 3 },
    };
    G.GetNavigation()->SetAllowClipboardColGrow(true);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Text) + " at column " + std::to_string(C.Col) + (C.Action == paInsert ? ", inserted" : ""));
        Fill(G, { { u"", u"" }, { u"", u"" }, { u"", u"" } });
        G.GetNavigation()->SetClipboardPasteAction(C.Action);
        int Cols = 0, Rows = 0;
        G.PasteTextAt(C.Col, 0, C.Text, Cols, Rows);
        EXPECT_EQ(G.GetColCount(), C.ColCount);
        // The first field is placed where the paste begins.
        const String Text = C.Text;
        EXPECT_EQ(G.GetCellEx(C.Col, 0), Text.substr(0, Text.find_first_of(u"\t\r")));
    }
}

TEST_F(GridClipboard, PasteFromClipboardReportsTheDoneRectangle)
{
    Fill(G, { { u"", u"", u"" }, { u"", u"", u"" }, { u"", u"", u"" } });
    TGridRect Done = Rect(-1, -1, -1, -1);
    G.OnClipboardPasteDone = [&](TObject*, const TGridRect& R) { Done = R; };
    SetClipText(u"1\t2\r\n3\t4\r\n");
    G.PasteFromClipboard();
    EXPECT_EQ(Done.Left, 0);
    EXPECT_EQ(Done.Top, 0);
    EXPECT_EQ(Done.Right, 1);
    EXPECT_EQ(Done.Bottom, 1);
    EXPECT_EQ(G.GetCellEx(1, 1), u"4");
}

// Another program may put an empty block on the clipboard: it is empty
// text, so a text paste changes nothing and a rich text paste empties the
// cell.
TEST_F(GridClipboard, EmptyBlocksPasteAsEmptyText)
{
    Fill(G, { { u"a", u"b" }, { u"c", u"d" } });
    G.GetNavigation()->SetAllowRTFClipboard(true);
    for (const char16_t* Format : { u"", u"Rich Text Format" }) {
        SCOPED_TRACE(StringToUtf8(Format));
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(*Format ? RegisterClipboardFormat(Format) : UINT(CF_UNICODETEXT), GlobalAlloc(GMEM_MOVEABLE, 0));
        CloseClipboard();
        Select(G, 1, 1, 1, 1);
        G.PasteSelectionFromClipboard();
        EXPECT_EQ(G.GetCellEx(0, 0), u"a");
        EXPECT_EQ(G.GetCellEx(1, 1), *Format ? u"" : u"d");
    }
}

// The private format carries texts with their looks; from this grid the
// copy's top-left cell is the origin, from another none; read-only cells
// keep their texts unless AllowClipboardAlways.
TEST_F(GridClipboard, PrivateFormatFromThisGridAndAnother)
{
    Fill(G, { { u"a", u"b", u"" }, { u"c", u"d", u"" } });
    G.GetNavigation()->SetAllowFmtClipboard(true);
    G.GetCellProperties(0, 0)->SetBrushColor(clYellow);
    Select(G, 0, 0, 1, 1);
    G.CopySelectionToClipboard();
    // The text is there too, beside the private block.
    EXPECT_EQ(ClipText(), u"a\tb\r\nc\td\r\n");

    G.Notices.clear();
    G.SetCellEx(2, 0, u"x");
    Select(G, 1, 0, 1, 0);
    G.PasteSelectionFromClipboard();
    EXPECT_EQ(G.GetCellEx(1, 0), u"a");
    EXPECT_EQ(G.GetCellEx(2, 1), u"d");
    EXPECT_EQ(G.GetCellProperties(1, 0)->GetBrushColor(), clYellow);
    ASSERT_FALSE(G.Notices.empty());
    EXPECT_EQ(G.Notices[0].first, TPoint(0, 0));

    TNoticeGrid H { nullptr };
    Prepare(H);
    H.GetNavigation()->SetAllowFmtClipboard(true);
    H.GetNavigation()->SetAllowClipboardRowGrow(true);
    H.SetColCount(2);
    H.SetRowCount(1);
    H.SetCellEx(1, 0, u"locked");
    H.OnCanEditCell = [](TObject*, int ARow, int ACol, bool& CanEdit) { CanEdit = !(ACol == 1 && ARow == 0); };
    Select(H, 0, 0, 0, 0);
    H.PasteSelectionFromClipboard();
    EXPECT_EQ(H.GetRowCount(), 2);
    EXPECT_EQ(H.GetCellEx(0, 0), u"a");
    EXPECT_EQ(H.GetCellEx(1, 0), u"locked");
    EXPECT_EQ(H.GetCellEx(1, 1), u"d");
    ASSERT_FALSE(H.Notices.empty());
    EXPECT_EQ(H.Notices[0].first, TPoint(-1, -1));
    H.GetNavigation()->SetAllowClipboardAlways(true);
    H.PasteSelectionFromClipboard();
    EXPECT_EQ(H.GetCellEx(1, 0), u"b");
}

// A node belongs to its row: cells copied in the grid's own format from a
// node row make no node where they are pasted or dropped, and cells put
// over a node row (itself included) leave its node, span and level as they
// were; the texts and looks travel as ever.
TEST_F(GridClipboard, NodesStayWithTheirRowsThroughThePrivateFormat)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&, TRect, int)> Put; // the cells of a rect at row r, column 0
    } Roads[] = {
        { "paste",
            [](TDedOzovedUrad& G, TRect R, int r) {
                G.SetSelection(Rect(R.Left, R.Top, R.Right, R.Bottom));
                G.CopySelectionToClipboard();
                G.SetSelection(Rect(0, r, 0, r));
                G.PasteSelectionFromClipboard();
            } },
        { "drop",
            [](TDedOzovedUrad& G, TRect R, int r) {
                TMemoryStream M;
                G.SaveRectToBinStream(R, M, false);
                M.SetPosition(0);
                G.LoadAtPointFromBinStream(ShownColOf(0), ShownRowOf(r), M);
            } },
    };
    for (const auto& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        Fill(H, { { u"a0", u"a1" }, { u"b0", u"b1" }, { u"c0", u"c1" }, { u"d0", u"d1" }, { u"e0", u"e1" } });
        H.GetNavigation()->SetAllowFmtClipboard(true);
        H.AddNode(1, 2);
        H.GetCellProperties(0, 3)->SetBrushColor(clYellow);
        auto Level = [&](int r) { return H.HasCellProperties(0, r) ? H.GetCellProperties(0, r)->GetNodeLevel() : 0; };

        Road.Put(H, TRect(0, 1, 1, 1), 4);
        EXPECT_EQ(H.GetCellEx(1, 4), u"b1");
        EXPECT_FALSE(H.IsNode(4));
        EXPECT_EQ(Level(4), 0);

        Road.Put(H, TRect(0, 3, 1, 3), 1);
        EXPECT_EQ(H.GetCellEx(1, 1), u"d1");
        EXPECT_EQ(H.GetCellProperties(0, 1)->GetBrushColor(), clYellow);
        Road.Put(H, TRect(0, 1, 1, 1), 1);
        EXPECT_TRUE(H.IsNode(1));
        EXPECT_EQ(H.GetNodeSpan(1), 2);
        EXPECT_EQ(Level(1), 1);
        EXPECT_EQ(H.GetNodeCount(), 1);
        // Contracted and opened again, the node still heads its rows.
        H.ContractNode(1);
        EXPECT_EQ(H.GetRowCount(), 4);
        H.ExpandNode(1);
        EXPECT_EQ(H.GetCellEx(1, 2), u"c1");
    }
}

// A cell whose properties hold only what a new cell gets carries no looks
// in the grid's own format, and the cell it lands on keeps its own; a
// contracted node marks its row's properties collapsed, which is no look
// either (the format carries no collapse). A look of the source's own
// travels over the target's, contracted or not.
TEST_F(GridClipboard, AContractedNodeRowsDefaultCellCarriesNoLooks)
{
    const TColor Own = TColor(0x808000), Given = TColor(0x800080);
    const struct {
        const char* Name;
        bool Contracted;
        bool SourceLook; // the source cell has a font colour of its own
        TColor Want;
    } Cases[] = {
        { "open node, defaults", false, false, Own },
        { "contracted node, defaults", true, false, Own },
        { "open node, a look", false, true, Given },
        { "contracted node, a look", true, true, Given },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        Fill(H, { { u"a0", u"a1" }, { u"b0", u"b1" }, { u"c0", u"c1" }, { u"d0", u"d1" }, { u"e0", u"e1" } });
        H.GetNavigation()->SetAllowFmtClipboard(true);
        H.AddNode(1, 2);
        // Properties made by a look set to what every cell shows.
        H.SetFontStyles(1, 1, TFontStyles());
        if (C.SourceLook)
            H.SetFontColors(1, 1, Given);
        H.SetFontColors(1, 4, Own);
        if (C.Contracted)
            H.ContractNode(1);
        const int Target = C.Contracted ? 3 : 4; // shown row of stored row 4
        ASSERT_EQ(H.GetCellEx(1, Target), u"e1");
        Select(H, 0, 1, 1, 1);
        H.CopySelectionToClipboard();
        Select(H, 0, Target, 0, Target);
        H.PasteSelectionFromClipboard();
        EXPECT_EQ(H.GetCellEx(1, Target), u"b1");
        EXPECT_EQ(H.GetFontColors(1, Target), C.Want);
    }
}

// A cell's properties made for something other than its colour take no
// colour from the grid: when the grid's colour changes afterwards, the cell
// still has none of its own. In the grid's own format such a cell brings no
// looks to a paste or a load at a point (the cell it lands on keeps its
// colour) and a plain cell's to a drop; a colour somebody gave the cell, a
// check box's cell too, travels with it.
TEST_F(GridClipboard, TheGridsColourIsNoColourOfACellsOwn)
{
    const TColor Own = TColor(0x808000), Given = TColor(0x800080);
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Source; // sets up cell (1, 1)
        bool Box;
        TColor Pasted; // the target's colour after a paste or a load
        TColor Dropped; // and after a drop
    } Cases[] = {
        { "properties made by a look every cell shows", [](TDedOzovedUrad& H) { H.SetFontStyles(1, 1, TFontStyles()); },
            false, Own, clNone },
        { "a check box taken off again",
            [](TDedOzovedUrad& H) {
                H.AddCheckBox(1, 1, false, false);
                H.RemoveCheckBox(1, 1);
            },
            false, Own, clNone },
        { "a check box", [](TDedOzovedUrad& H) { H.AddCheckBox(1, 1, true, false); }, true, clNone, clNone },
        { "a colour of its own", [=](TDedOzovedUrad& H) { H.SetColors(1, 1, Given); }, false, Given, Given },
        { "a check box with a colour",
            [=](TDedOzovedUrad& H) {
                H.AddCheckBox(1, 1, true, false);
                H.SetColors(1, 1, Given);
            },
            true, Given, Given },
    };
    const struct {
        const char* Name;
        bool Drop;
        std::function<void(TDedOzovedUrad&)> Put; // cell (1, 1) onto cell (1, 3)
    } Roads[] = {
        { "paste", false,
            [](TDedOzovedUrad& H) {
                H.SetSelection(Rect(1, 1, 1, 1));
                H.CopySelectionToClipboard();
                H.SetSelection(Rect(1, 3, 1, 3));
                H.PasteSelectionFromClipboard();
            } },
        { "load at a point", false,
            [](TDedOzovedUrad& H) {
                TMemoryStream M;
                H.SaveRectToBinStream(TRect(1, 1, 1, 1), M, false);
                M.SetPosition(0);
                H.LoadAtPointFromBinStream(TPoint(1, 3), M);
            } },
        { "drop", true,
            [](TDedOzovedUrad& H) {
                TMemoryStream M;
                H.SaveRectToBinStream(TRect(1, 1, 1, 1), M, false);
                M.SetPosition(0);
                H.LoadAtPointFromBinStream(ShownColOf(1), ShownRowOf(3), M);
            } },
    };
    for (const auto& Road : Roads)
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(Road.Name) + ", " + C.Name);
            TDedOzovedUrad H { nullptr };
            Prepare(H);
            Fill(H, { { u"a0", u"a1" }, { u"b0", u"b1" }, { u"c0", u"c1" }, { u"d0", u"d1" } });
            H.GetNavigation()->SetAllowFmtClipboard(true);
            H.SetSelection(Rect(0, 0, 0, 0));
            C.Source(H);
            H.SetColors(1, 3, Own);
            H.SetColor(TColor(0xE0E0E0));
            Road.Put(H);
            EXPECT_EQ(H.GetCellEx(1, 3), u"b1");
            EXPECT_EQ(H.HasCheckBox(1, 3), C.Box);
            EXPECT_EQ(H.GetColors(1, 3), Road.Drop ? C.Dropped : C.Pasted);
        }
}

// So is the grid's font colour: a cell whose properties were made before the
// grid's font took another colour shows the new one, and brings no font
// colour of its own to a paste; one somebody gave it travels.
TEST_F(GridClipboard, TheGridsFontColourIsNoFontColourOfACellsOwn)
{
    const TColor Own = TColor(0x808000), Given = TColor(0x800080);
    const struct {
        const char* Name;
        bool Given; // the source cell has a font colour of its own
        TColor Shown, Pasted; // the source's font colour, the target's after the paste
    } Cases[] = {
        { "properties made by a look every cell shows", false, clRed, Own },
        { "a font colour of its own", true, Given, Given },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        Fill(H, { { u"a0", u"a1" }, { u"b0", u"b1" }, { u"c0", u"c1" }, { u"d0", u"d1" } });
        H.GetNavigation()->SetAllowFmtClipboard(true);
        H.SetSelection(Rect(0, 0, 0, 0));
        H.SetFontStyles(1, 1, TFontStyles());
        if (C.Given)
            H.SetFontColors(1, 1, Given);
        H.SetFontColors(1, 3, Own);
        H.GetFont()->SetColor(clRed);
        EXPECT_EQ(H.GetFonts(1, 1)->GetColor(), C.Shown);
        H.SetSelection(Rect(1, 1, 1, 1));
        H.CopySelectionToClipboard();
        H.SetSelection(Rect(1, 3, 1, 3));
        H.PasteSelectionFromClipboard();
        EXPECT_EQ(H.GetCellEx(1, 3), u"b1");
        EXPECT_EQ(H.GetFontColors(1, 3), C.Pasted);
    }
}

// And so is the grid's font, its name, size and styles: a cell whose
// properties were made for something else shows the grid's font once it
// changes, and brings none of it to a paste in the grid's own format (a cell
// without looks of its own leaves the target's font, a check box's cell
// gives it its own, none); a font set on purpose travels, also the one the
// grid had at the time.
TEST_F(GridClipboard, TheGridsFontIsNoFontOfACellsOwn)
{
    const struct {
        const char* Name;
        std::function<void(TFont*, int)> Give; // the grid's font gets value 0 or 1
        std::function<void(TDedOzovedUrad&, int, int, int)> Set; // a cell gets value 0 or 2 on purpose
        std::function<int(const TFont*)> Which; // the value a font has, -1 for none
    } Aspects[] = {
        { "name", [](TFont* F, int k) { F->SetName(k ? u"Verdana" : u"Tahoma"); },
            [](TDedOzovedUrad& H, int c, int r, int k) { H.SetFontNames(c, r, k ? u"Courier New" : u"Tahoma"); },
            [](const TFont* F) {
                const String N = F->GetName();
                return N == u"Tahoma" ? 0 : N == u"Verdana" ? 1 : N == u"Courier New" ? 2 : -1;
            } },
        { "size", [](TFont* F, int k) { F->SetHeight(k ? -20 : -16); },
            [](TDedOzovedUrad& H, int c, int r, int k) { H.SetFontSizes(c, r, k ? 18 : 12); },
            [](const TFont* F) {
                const int h = F->GetHeight();
                return h == -16 ? 0 : h == -20 ? 1 : h == -24 ? 2 : -1;
            } },
        { "styles", [](TFont* F, int k) { F->SetStyle(k ? TFontStyles { fsItalic } : TFontStyles { fsBold }); },
            [](TDedOzovedUrad& H, int c, int r, int k) {
                H.SetFontStyles(c, r, k ? TFontStyles { fsUnderline } : TFontStyles { fsBold });
            },
            [](const TFont* F) {
                const TFontStyles S = F->GetStyle();
                return S == TFontStyles { fsBold } ? 0 : S == TFontStyles { fsItalic } ? 1 : S == TFontStyles { fsUnderline } ? 2 : -1;
            } },
    };
    const struct {
        const char* Name;
        int Source; // how cell (1, 1) gets properties: 0 a look every cell shows, 1 a check box, 2 on purpose
        int Shown, Pasted; // the value the source shows after the grid's font changed, the target's after the paste
    } Cases[] = {
        { "properties made by a look every cell shows", 0, 1, 2 },
        { "a check box", 1, 1, 1 },
        { "the grid's font set on purpose", 2, 0, 0 },
    };
    for (const auto& A : Aspects)
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(A.Name) + ", " + C.Name);
            TDedOzovedUrad H { nullptr };
            Prepare(H);
            Fill(H, { { u"a0", u"a1" }, { u"b0", u"b1" }, { u"c0", u"c1" }, { u"d0", u"d1" } });
            H.GetNavigation()->SetAllowFmtClipboard(true);
            H.SetSelection(Rect(0, 0, 0, 0));
            A.Give(H.GetFont(), 0);
            if (C.Source == 0)
                H.SetAlignments(1, 1, H.GetDefaultAlignment());
            else if (C.Source == 1)
                H.AddCheckBox(1, 1, false, false);
            else
                A.Set(H, 1, 1, 0);
            A.Set(H, 1, 3, 2);
            A.Give(H.GetFont(), 1);
            EXPECT_EQ(A.Which(H.GetFonts(1, 1)), C.Shown);
            H.SetSelection(Rect(1, 1, 1, 1));
            H.CopySelectionToClipboard();
            H.SetSelection(Rect(1, 3, 1, 3));
            H.PasteSelectionFromClipboard();
            EXPECT_EQ(H.GetCellEx(1, 3), u"b1");
            EXPECT_EQ(A.Which(H.GetFonts(1, 3)), C.Pasted);
        }
}

// A row's place in the outline is no look of its cells: the node column's
// cell of a node's row, or of a row under a node, holding nothing else
// brings no looks in the grid's own format, and the cell it lands on keeps
// its colour (a drop leaves a plain cell's looks, as under any cell without
// looks). A colour of the source cell's own travels.
TEST_F(GridClipboard, ACellHoldingOnlyItsPlaceInTheOutlineBringsNoLooks)
{
    const TColor Own = TColor(0x808000), Given = TColor(0x800080);
    const struct {
        const char* Name;
        int Row; // the source cell is (0, Row)
        bool Coloured; // it has a colour of its own
        TColor Pasted, Dropped;
    } Cases[] = {
        { "a row under a node", 2, false, Own, clNone },
        { "the node's row", 1, false, Own, clNone },
        { "a row under a node, coloured", 2, true, Given, Given },
        { "the node's row, coloured", 1, true, Given, Given },
    };
    const struct {
        const char* Name;
        bool Drop;
        std::function<void(TDedOzovedUrad&, int)> Put; // cell (0, r) onto cell (0, 4)
    } Roads[] = {
        { "paste", false,
            [](TDedOzovedUrad& H, int r) {
                H.SetSelection(Rect(0, r, 0, r));
                H.CopySelectionToClipboard();
                H.SetSelection(Rect(0, 4, 0, 4));
                H.PasteSelectionFromClipboard();
            } },
        { "load at a point", false,
            [](TDedOzovedUrad& H, int r) {
                TMemoryStream M;
                H.SaveRectToBinStream(TRect(0, r, 0, r), M, false);
                M.SetPosition(0);
                H.LoadAtPointFromBinStream(TPoint(0, 4), M);
            } },
        { "drop", true,
            [](TDedOzovedUrad& H, int r) {
                TMemoryStream M;
                H.SaveRectToBinStream(TRect(0, r, 0, r), M, false);
                M.SetPosition(0);
                H.LoadAtPointFromBinStream(ShownColOf(0), ShownRowOf(4), M);
            } },
    };
    for (const auto& Road : Roads)
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(Road.Name) + ", " + C.Name);
            TDedOzovedUrad H { nullptr };
            Prepare(H);
            Fill(H, { { u"a0", u"a1" }, { u"b0", u"b1" }, { u"c0", u"c1" }, { u"d0", u"d1" }, { u"e0", u"e1" } });
            H.GetNavigation()->SetAllowFmtClipboard(true);
            H.SetSelection(Rect(1, 0, 1, 0));
            H.AddNode(1, 2); // b over c
            if (C.Coloured)
                H.SetColors(0, C.Row, Given);
            H.SetColors(0, 4, Own);
            Road.Put(H, C.Row);
            EXPECT_EQ(H.GetCellEx(0, 4), C.Row == 1 ? u"b0" : u"c0");
            EXPECT_EQ(H.GetColors(0, 4), Road.Drop ? C.Dropped : C.Pasted);
            // The node stays where it was.
            EXPECT_TRUE(H.IsNode(1));
            EXPECT_EQ(H.GetNodeSpan(1), 2);
        }
}

// The private block is read while the clipboard is open, and the clipboard
// is closed again before any cell changes: a hook that runs while the cells
// come in can open it (and empty it) without harm to the paste.
TEST_F(GridClipboard, PrivateFormatPasteClosesTheClipboardBeforeTheCellsChange)
{
    Fill(G, { { u"a", u"b" }, { u"c", u"d" } });
    G.GetNavigation()->SetAllowFmtClipboard(true);
    Select(G, 0, 0, 1, 1);
    G.CopySelectionToClipboard();

    TNoticeGrid H { nullptr };
    Prepare(H);
    H.GetNavigation()->SetAllowFmtClipboard(true);
    H.SetColCount(2);
    H.SetRowCount(2);
    int Opened = 0;
    H.OnLoadCell = [&](TObject*, int, int, String&) {
        if (OpenClipboard(reinterpret_cast<HWND>(std::intptr_t(0x5EED)))) {
            ++Opened;
            EmptyClipboard();
            CloseClipboard();
        }
    };
    Select(H, 0, 0, 0, 0);
    H.PasteSelectionFromClipboard();
    EXPECT_EQ(Opened, 4);
    EXPECT_EQ(H.GetCellEx(0, 0), u"a");
    EXPECT_EQ(H.GetCellEx(1, 1), u"d");
}

// The clipboard's block is gone once the paste closes the clipboard (a hook
// empties it at the first cell): what the paste places, over many cells, a
// text longer than any block the paste keeps, texts of odd and even
// lengths, looks, a check box, a comment and a merged area, is what a load
// of the same cells places from a stream that stays.
TEST_F(GridClipboard, PrivateFormatPasteAfterTheClipboardIsEmptiedPlacesWhatALoadPlaces)
{
    constexpr int Rows = 1500, Cols = 3;
    G.SetColCount(Cols);
    G.SetRowCount(Rows);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            G.SetCellEx(c, r, r % 7 == 3 ? String() : u"cell " + IntToStr(r * Cols + c) + String(std::size_t(c), u'x'));
    G.SetCellEx(1, 700, String(50000, u'w') + u"end");
    G.SetColors(0, 2, clYellow);
    G.SetColors(2, 1499, clAqua);
    G.AddCheckBox(1, 5, true, false);
    G.AddComment(2, 900, u"note");
    G.MergeCells(0, 1000, 2, 2);
    G.GetNavigation()->SetAllowFmtClipboard(true);
    Select(G, 0, 0, Cols - 1, Rows - 1);
    G.CopySelectionToClipboard();
    TMemoryStream M;
    G.SaveRectToBinStream(TRect(0, 0, Cols - 1, Rows - 1), M, false);

    TNoticeGrid Pasted { nullptr }, Loaded { nullptr };
    for (TNoticeGrid* H : { &Pasted, &Loaded }) {
        Prepare(*H);
        H->GetNavigation()->SetAllowFmtClipboard(true);
        H->SetColCount(Cols);
        H->SetRowCount(Rows);
    }
    int Emptied = 0;
    Pasted.OnLoadCell = [&](TObject*, int, int, String&) {
        if (Emptied == 0 && OpenClipboard(reinterpret_cast<HWND>(std::intptr_t(0x5EED)))) {
            ++Emptied;
            EmptyClipboard();
            CloseClipboard();
        }
    };
    Select(Pasted, 0, 0, 0, 0);
    Pasted.PasteSelectionFromClipboard();
    EXPECT_EQ(Emptied, 1);
    M.SetPosition(0);
    Loaded.LoadAtPointFromBinStream(ShownColOf(0), ShownRowOf(0), M);

    EXPECT_EQ(Pasted.GetCellEx(1, 700), String(50000, u'w') + u"end");
    EXPECT_EQ(Pasted.GetCellEx(2, 1499), u"cell 4499xx");
    EXPECT_EQ(Pasted.GetColors(0, 2), clYellow);
    EXPECT_TRUE(Pasted.HasCheckBox(1, 5));
    EXPECT_EQ(Pasted.GetComment(2, 900), u"note");
    EXPECT_TRUE(Pasted.IsMergedCell(1, 1001));
    int Differ = 0;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            const bool Same = Pasted.GetCellEx(c, r) == G.GetCellEx(c, r)
                && Pasted.GetCellEx(c, r) == Loaded.GetCellEx(c, r)
                && Pasted.GetColors(c, r) == Loaded.GetColors(c, r)
                && Pasted.HasCheckBox(c, r) == Loaded.HasCheckBox(c, r)
                && Pasted.GetComment(c, r) == Loaded.GetComment(c, r)
                && Pasted.IsMergedCell(c, r) == Loaded.IsMergedCell(c, r)
                && Pasted.FullCell(c, r) == Loaded.FullCell(c, r);
            if (!Same && ++Differ <= 3)
                ADD_FAILURE() << "cell " << c << "," << r;
        }
    EXPECT_EQ(Differ, 0);
}

// With stored column 1 hidden (shown 1 is stored 2), what the user cuts,
// pastes or sets at the shown selection lands in its stored cells, looks
// included, and the hidden column keeps its text and its look; also with
// SaveHiddenCells left on from an export.
TEST_F(GridClipboard, WritesAtTheShownSelectionLandInItsStoredCells)
{
    struct TCase {
        const char* What;
        std::function<void(TNoticeGrid&)> Act;
        std::vector<String> Row1; // stored columns 0-4 afterwards
        TColor Look; // of stored (2, 1) afterwards; clNone: none of its own
    };
    const TCase Cases[] = {
        { "cut of a selected column",
            [](TNoticeGrid& G) {
                G.GetMouseActions()->SetDisjunctColSelect(true);
                G.SetColSelect(1, true);
                G.CutSelectionToClipboard();
            },
            { u"c0r1", u"c1r1", u"", u"c3r1", u"c4r1" }, clNone },
        { "cut of a range with its looks",
            [](TNoticeGrid& G) {
                G.GetNavigation()->SetAllowFmtClipboard(true);
                G.SetSelection(Rect(1, 1, 1, 1));
                G.CutSelectionToClipboard();
            },
            { u"c0r1", u"c1r1", u"", u"c3r1", u"c4r1" }, clNone },
        { "paste of the grid's own format",
            [](TNoticeGrid& G) {
                G.GetNavigation()->SetAllowFmtClipboard(true);
                G.SetSelection(Rect(3, 0, 3, 0));
                G.CopySelectionToClipboard();
                G.SetSelection(Rect(1, 1, 1, 1));
                G.PasteSelectionFromClipboard();
            },
            { u"c0r1", u"c1r1", u"c4r0", u"c3r1", u"c4r1" }, clLime },
        { "text paste with SaveHiddenCells on",
            [](TNoticeGrid& G) {
                SetClipText(u"P");
                G.SetSaveHiddenCells(true);
                G.SetSelection(Rect(1, 1, 1, 1));
                G.PasteSelectionFromClipboard();
            },
            { u"c0r1", u"c1r1", u"P", u"c3r1", u"c4r1" }, clYellow },
        { "SetSelectionAsText",
            [](TNoticeGrid& G) {
                G.SetSelection(Rect(1, 1, 2, 1));
                G.SetSelectionAsText(u"X\tY");
            },
            { u"c0r1", u"c1r1", u"X", u"Y", u"c4r1" }, clYellow },
        { "a dropped link", [](TNoticeGrid& G) { Target(G)->DropURL(OnCell(G, 1, 1), u"http://x"); },
            { u"c0r1", u"c1r1", u"http://x", u"c3r1", u"c4r1" }, clYellow },
        { "a dropped rich text", [](TNoticeGrid& G) { Target(G)->DropRTF(OnCell(G, 1, 1), u"{\\rtf1 R}"); },
            { u"c0r1", u"c1r1", u"{\\rtf1 R}", u"c3r1", u"c4r1" }, clYellow },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TNoticeGrid H { nullptr };
        Prepare(H);
        TTable Cells(3);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 5; ++col)
                Cells[r].push_back(u"c" + IntToStr(col) + u"r" + IntToStr(r));
        Fill(H, Cells);
        H.SetColors(1, 1, clRed);
        H.SetColors(2, 1, clYellow);
        H.SetColors(4, 0, clLime);
        H.HideColumn(1);
        c.Act(H);
        std::vector<String> Row1;
        for (int col = 0; col < 5; ++col)
            Row1.push_back(H.GetCellEx(col, 1));
        EXPECT_EQ(Row1, c.Row1);
        EXPECT_EQ(H.GetColors(1, 1), clRed);
        EXPECT_EQ(H.GetColors(2, 1), c.Look);
    }
}

} // namespace

// One value pasted over a merged area of check boxes sets its base's box;
// the box a covered cell keeps for the day the area comes apart stays as it
// was.
TEST_F(GridClipboard, SmartPasteOfOneValueOverAMergedAreaOfCheckBoxes)
{
    Fill(G, { { u"a", u"N" }, { u"b", u"N" }, { u"c", u"N" }, { u"d", u"Y" } });
    for (int r = 0; r < 4; ++r)
        G.AddCheckBox(1, r, r == 3, false);
    G.GetNavigation()->SetAllowSmartClipboard(true);
    G.MergeCells(1, 1, 1, 2);
    SetClipText(u"Y");
    Select(G, 1, 0, 1, 3);
    G.PasteSelectionFromClipboard();
    auto States = [this] {
        std::string S;
        for (int r = 0; r < 4; ++r) {
            bool On = false;
            G.GetCheckBoxState(1, r, On);
            S += On ? 'Y' : 'N';
        }
        return S;
    };
    // Each cell's own box: the covered cell's stays unchecked, and shows
    // again once the area is split.
    EXPECT_EQ(States(), "YYNY");
    G.SplitCells(1, 1);
    EXPECT_EQ(States(), "YYNY");
}

// A paste into a merged area of plain check boxes sets the box the area
// shows: its first cell in view, the base while the base is in view. A box
// out of view (the base's on a hidden row, or one a covered cell keeps for
// the day the area comes apart) is left as it was, and where the area shows
// no box the text goes to the base. Stored rows 0 to 2 of column 1 are
// merged; every row has an unchecked box but the one checked, or the base
// alone has one.
TEST_F(GridClipboard, APasteIntoAMergedAreaSetsTheBoxItShows)
{
    struct TCase {
        const char* What;
        int Checked;                            // the stored row checked first, -1 none
        std::function<void(TNoticeGrid&)> Before; // what hides or removes rows
        std::function<void(TNoticeGrid&)> Paste;
        std::string States;                     // each stored row's box after
        bool BaseBoxOnly = false;
        String AreaText = u"";                  // what stored row 1, in the area, reads after
    };
    auto Smart = [](String Text, int Top, int Bottom) {
        return [=](TNoticeGrid& H) {
            H.GetNavigation()->SetAllowSmartClipboard(true);
            SetClipText(Text);
            TGridRect Sel;
            Sel.Left = Sel.Right = 1;
            Sel.Top = Top;
            Sel.Bottom = Bottom;
            H.SetSelection(Sel);
            H.PasteSelectionFromClipboard();
        };
    };
    auto At = [](String Text, int Row) {
        return [=](TNoticeGrid& H) {
            int Cols = 0, Rows = 0;
            H.PasteTextAt(1, Row, Text, Cols, Rows);
        };
    };
    auto HideBase = [](TNoticeGrid& H) { H.HideRow(0); };
    const TCase Cases[] = {
        { "one value over the area and the row below, base in view", -1, nullptr, Smart(u"Y", 0, 3), "YNNY" },
        { "one value over the area and the row below, base hidden", -1, HideBase, Smart(u"Y", 0, 2), "NYNY" },
        { "one value from a covered corner, base hidden, disjunct rows", 2,
            [](TNoticeGrid& H) {
                H.HideRow(0);
                H.GetMouseActions()->SetDisjunctRowSelect(true);
            },
            Smart(u"x", 1, 2), "NNYN" },
        { "one value over the area after its base row went", -1, [](TNoticeGrid& H) { H.RemoveRows(0, 1); },
            Smart(u"Y", 0, 2), "YNY" },
        { "a text into a covered cell, base in view", -1, nullptr, At(u"Y", 2), "YNNN" },
        { "a text into a covered cell, base hidden", -1, HideBase, At(u"Y", 1), "NYNN" },
        { "a text into a covered cell after its base row went", -1, [](TNoticeGrid& H) { H.RemoveRows(0, 1); },
            At(u"Y", 1), "YNN" },
        { "three texts down the area in view and the row below, base hidden", -1, HideBase, At(u"N\r\nY\r\nY", 0),
            "NYNY" },
        { "a text into the area in view, the base's box hidden", -1, HideBase, At(u"bb", 0), "NNNN", true, u"bb" },
        { "one value over the area in view, the base's box hidden", -1, HideBase, Smart(u"bb", 0, 1), "NNNN", true,
            u"bb" },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        TNoticeGrid H { nullptr };
        Prepare(H);
        Fill(H, { { u"a", u"" }, { u"b", u"" }, { u"c", u"" }, { u"d", u"" } });
        for (int r = 0; r < (c.BaseBoxOnly ? 1 : 4); ++r)
            H.AddCheckBox(1, r, r == c.Checked, false);
        H.MergeCells(1, 0, 1, 3);
        if (c.Before)
            c.Before(H);
        c.Paste(H);
        std::string States;
        for (int r = 0; r < H.TotalRowCount(); ++r) {
            bool On = false;
            H.GetCheckBoxState(1, r, On);
            States += On ? 'Y' : 'N';
        }
        EXPECT_EQ(States, c.States);
        // A plain box takes the pasted text as its state, not as its text.
        EXPECT_EQ(H.GetCellsEx(1, 1), c.AreaText);
        EXPECT_EQ(H.GetCellsEx(1, H.TotalRowCount() - 1), u"");
    }
}

// The same across the columns: with the base's column hidden the area shows
// its first column in view, whose box a paste sets, by a text or one value.
TEST_F(GridClipboard, APasteIntoAnAreaWhoseBaseColumnIsHiddenSetsTheBoxItShows)
{
    for (const bool Smart : { false, true }) {
        SCOPED_TRACE(Smart ? "one value" : "a text");
        TNoticeGrid H { nullptr };
        Prepare(H);
        Fill(H, { { u"a", u"", u"", u"" }, { u"b", u"", u"", u"" } });
        for (int c = 1; c < 4; ++c)
            for (int r = 0; r < 2; ++r)
                H.AddCheckBox(c, r, false, false);
        H.MergeCells(1, 0, 3, 1);
        H.HideColumn(1);
        if (Smart) {
            H.GetNavigation()->SetAllowSmartClipboard(true);
            SetClipText(u"Y");
            TGridRect Sel;
            Sel.Left = Sel.Right = 2; // stored column 3
            Sel.Top = 0;
            Sel.Bottom = 1;
            H.SetSelection(Sel);
            H.PasteSelectionFromClipboard();
        } else {
            int Cols = 0, Rows = 0;
            H.PasteTextAt(2, 0, u"Y\tY", Cols, Rows);
        }
        std::string States;
        for (int r = 0; r < 2; ++r)
            for (int c = 1; c < 4; ++c)
                States += H.IsChecked(c, r) ? 'Y' : 'N';
        // Row 0: the hidden base's box, the box shown, a covered cell's own.
        EXPECT_EQ(States, Smart ? "NYNNYY" : "NYNNNN");
    }
}

// A plain check box keeps its state in its object, not in the text: a
// covered cell of a merged area with no text of its own goes to the grid's
// own format with its box and the state's text, as every other cell with
// such a box does, on a copy and on a cut.
TEST_F(GridClipboard, ACoveredCellsPlainBoxTravelsWithItsState)
{
    for (bool Cut : { false, true }) {
        SCOPED_TRACE(Cut ? "cut" : "copy");
        TNoticeGrid Src { nullptr }, Dst { nullptr };
        for (TNoticeGrid* H : { &Src, &Dst }) {
            Prepare(*H);
            H->GetNavigation()->SetAllowFmtClipboard(true);
            Fill(*H, { { u"a", u"" }, { u"b", u"" }, { u"c", u"" } });
        }
        for (int r = 0; r < 3; ++r)
            Src.AddCheckBox(1, r, r == 1, false);
        Src.MergeCells(1, 0, 1, 2);
        Select(Src, 0, 0, 1, 2);
        if (Cut)
            Src.CutSelectionToClipboard();
        else
            Src.CopySelectionToClipboard();
        Select(Dst, 0, 0, 0, 0);
        Dst.PasteSelectionFromClipboard();
        Dst.SplitCells(1, 0);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(Dst.GetCellEx(1, r), r == 1 ? u"Y" : u"N") << r;
        std::string States;
        for (int r = 0; r < 3; ++r) {
            bool On = false;
            EXPECT_TRUE(Dst.HasCheckBox(1, r)) << r;
            Dst.GetCheckBoxState(1, r, On);
            States += On ? 'Y' : 'N';
        }
        EXPECT_EQ(States, "NYN");
    }
}

// A covered cell whose area the copy cuts off (the area reaches past the
// selected rows or columns) goes as it shows: with its area's text, and so
// with its area's check box, never with the box of its own the area hides.
// The text copy, a copy and a cut in the grid's own format, pasted into
// another grid, all give the same.
TEST_F(GridClipboard, ACoveredCellCutOffFromItsAreaTravelsWithTheAreasBox)
{
    struct TCase {
        const char* Name;
        String BaseText;
        int BaseBox; // 0 none, 'p' plain and checked, 'd' data
        bool OwnBox; // the covered cell (1,1) holds a plain checked box of its own
        String Want;
        TCellType WantType;
    };
    const TCase Cases[] = {
        { "plain box on the base", u"", 'p', false, u"Y", ctCheckBox },
        { "data box on the base, a plain one under it", u"Y", 'd', true, u"Y", ctDataCheckBox },
        { "no box on the base, a plain one under it", u"x", 0, true, u"x", ctEmpty },
    };
    for (const TCase& C : Cases)
        for (const bool Rows : { true, false })
            for (const bool Cut : { false, true }) {
                SCOPED_TRACE(std::string(C.Name) + (Rows ? ", selected row" : ", selected column") + (Cut ? ", cut" : ", copy"));
                SetClipText(u"");
                TNoticeGrid Src { nullptr }, Dst { nullptr };
                for (TNoticeGrid* H : { &Src, &Dst }) {
                    Prepare(*H);
                    H->GetNavigation()->SetAllowFmtClipboard(true);
                    Fill(*H, { { u"", u"" }, { u"", u"" } });
                }
                Src.SetCellEx(0, 0, C.BaseText);
                if (C.BaseBox)
                    Src.AddCheckBox(0, 0, true, C.BaseBox == 'd');
                if (C.OwnBox)
                    Src.AddCheckBox(1, 1, true, false);
                Src.MergeCells(0, 0, 2, 2);
                // Row 1 or column 1 alone: both its cells are covered ones.
                if (Rows) {
                    Src.GetMouseActions()->SetDisjunctRowSelect(true);
                    Src.SetRowSelect(1, true);
                } else {
                    Src.GetMouseActions()->SetDisjunctColSelect(true);
                    Src.SetColSelect(1, true);
                }
                if (Cut)
                    Src.CutSelectionToClipboard();
                else
                    Src.CopySelectionToClipboard();
                EXPECT_EQ(ClipText(), Rows ? C.Want + u"\t" + C.Want + u"\r\n" : C.Want + u"\r\n" + C.Want + u"\r\n");
                auto Expect = [&](TDedOzovedUrad& H, TPoint P) {
                    SCOPED_TRACE("pasted at " + std::to_string(P.X) + "," + std::to_string(P.Y));
                    EXPECT_EQ(H.GetCellEx(P.X, P.Y), C.Want);
                    const TCellGraphic* Gr = H.GetCellGraphic(P.X, P.Y);
                    EXPECT_EQ(Gr ? Gr->GetCellType() : ctEmpty, C.WantType);
                    if (C.WantType == ctCheckBox) {
                        bool On = false;
                        H.GetCheckBoxState(P.X, P.Y, On);
                        EXPECT_TRUE(On);
                    }
                };
                Select(Dst, 0, 0, 0, 0);
                Dst.PasteSelectionFromClipboard();
                Expect(Dst, TPoint(0, 0));
                Expect(Dst, Rows ? TPoint(1, 0) : TPoint(0, 1));
                // A cut pasted back where it came from once the area is
                // split (a paste at a covered cell starts at its area's
                // first cell) shows the cells as they were in the area. (A
                // copy's cells land over their own boxes, which a paste of
                // a cell without one leaves.)
                if (!Cut)
                    continue;
                Src.GetMouseActions()->SetDisjunctRowSelect(false);
                Src.GetMouseActions()->SetDisjunctColSelect(false);
                Src.SplitCells(0, 0);
                Src.FocusCell(Rows ? 0 : 1, Rows ? 1 : 0);
                Src.PasteSelectionFromClipboard();
                Expect(Src, Rows ? TPoint(0, 1) : TPoint(1, 0));
                Expect(Src, TPoint(1, 1));
            }
}

// A user's cut empties the cells the user may change, whichever way the
// selection is kept: a read-only cell keeps its text and its flag unless
// AllowClipboardAlways lets the clipboard reach every cell.
TEST_F(GridClipboard, CutLeavesReadOnlyCellsInEverySelectionKind)
{
    struct TCase {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Select;
    };
    const TCase Cases[] = {
        { "disjunct rows",
            [](TDedOzovedUrad& G) {
                G.GetMouseActions()->SetDisjunctRowSelect(true);
                G.SetRowSelect(1, true);
            } },
        { "selected columns",
            [](TDedOzovedUrad& G) {
                G.GetMouseActions()->SetDisjunctColSelect(true);
                G.SetColSelect(1, true);
            } },
        { "one range in the grid's own format",
            [](TDedOzovedUrad& G) {
                G.GetNavigation()->SetAllowFmtClipboard(true);
                G.SetSelection(TGridRect { 0, 1, 2, 1 });
            } },
    };
    for (const TCase& C : Cases)
        for (const bool Always : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Always ? ", AllowClipboardAlways" : ""));
            TDedOzovedUrad Grid { nullptr };
            Prepare(Grid);
            Fill(Grid, { { u"a", u"b", u"c" }, { u"d", u"e", u"f" } });
            Grid.SetReadOnly(1, 1, true);
            Grid.GetNavigation()->SetAllowClipboardAlways(Always);
            C.Select(Grid);
            Grid.CutSelectionToClipboard();
            EXPECT_EQ(Grid.GetCellEx(1, 1), Always ? u"" : u"e");
            EXPECT_EQ(Grid.GetReadOnly(1, 1), !Always);
            EXPECT_EQ(Grid.GetCellEx(1, 0), C.Name[0] == 's' ? u"" : u"b");
        }
}

// Editing left off while the focus stood on a read-only cell is the grid's
// editing suspended, not switched off: a paste at an editable cell the
// program moved the focus to lands there, and the read-only cell still
// takes nothing.
TEST_F(GridClipboard, APasteLandsAfterEditingWasSuspendedOnAReadOnlyCell)
{
    TForm Form(nullptr);
    Form.SetBounds(100, 100, 400, 300);
    auto* Grid = new TDedOzovedUrad(&Form);
    Grid->SetParent(&Form);
    Prepare(*Grid);
    Fill(*Grid, { { u"a", u"b" }, { u"c", u"d" } });
    auto* Other = new TEdit(&Form);
    Other->SetParent(&Form);
    Form.Show();
    Application->ProcessMessages();
    Other->SetFocus();
    Application->ProcessMessages();
    Grid->FocusCell(1, 0);
    Grid->SetReadOnly(1, 0, true);
    Grid->SetFocus();
    Application->ProcessMessages();
    ASSERT_FALSE(Grid->GetOptions().Contains(goEditing));
    Grid->FocusCell(0, 1);
    SetClipText(u"x\ty");
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->GetCellEx(0, 1), u"x");
    EXPECT_EQ(Grid->GetCellEx(1, 1), u"y");
    Grid->FocusCell(0, 0);
    Grid->PasteSelectionFromClipboard();
    EXPECT_EQ(Grid->GetCellEx(0, 0), u"x");
    EXPECT_EQ(Grid->GetCellEx(1, 0), u"b");
}

namespace {

// A grid whose first row holds the texts, from which that row goes in the
// grid's own format (a row below it, so that the row is no whole grid).
void OwnFormatSource(TDedOzovedUrad& W, const std::vector<String>& Texts)
{
    W.SetFixedRows(0);
    W.SetFixedCols(0);
    W.SetColCount(int(Texts.size()));
    W.SetRowCount(2);
    for (int c = 0; c < int(Texts.size()); ++c)
        W.SetCellEx(c, 0, Texts[std::size_t(c)]);
}

// The roads by which cells in the grid's own format land at a shown cell
// of G: each takes the row of texts as a source grid writes it.
struct TOwnFormatRoad {
    const char* Name;
    std::function<void(TDedOzovedUrad&, const std::vector<String>&, int, int)> Put;
};

void OwnFormatStream(const std::vector<String>& Texts, TMemoryStream& M)
{
    TDedOzovedUrad W { nullptr };
    OwnFormatSource(W, Texts);
    W.SaveRectToBinStream(TRect(0, 0, int(Texts.size()) - 1, 0), M, false);
    M.SetPosition(0);
}

const TOwnFormatRoad kOwnFormatRoads[] = {
    { "a cell stream pasted",
        [](TDedOzovedUrad& G, const std::vector<String>& Texts, int c, int r) {
            TMemoryStream M;
            OwnFormatStream(Texts, M);
            int Cols = 0, Rows = 0;
            G.PasteCellStream(c, r, M, Cols, Rows);
        } },
    { "the clipboard in the grid's own format",
        [](TDedOzovedUrad& G, const std::vector<String>& Texts, int c, int r) {
            TDedOzovedUrad W { nullptr };
            OwnFormatSource(W, Texts);
            W.GetNavigation()->SetAllowFmtClipboard(true);
            W.SetSelection(Rect(0, 0, int(Texts.size()) - 1, 0));
            W.CopySelectionToClipboard();
            G.GetNavigation()->SetAllowFmtClipboard(true);
            int Cols = 0, Rows = 0;
            G.PasteFromClipboardFormats(c, r, Cols, Rows);
            ASSERT_EQ(Cols, int(Texts.size()));
        } },
    { "a drop",
        [](TDedOzovedUrad& G, const std::vector<String>& Texts, int c, int r) {
            TMemoryStream M;
            OwnFormatStream(Texts, M);
            G.LoadAtPointFromBinStream(ShownColOf(c), ShownRowOf(r), M);
        } },
};

// Cells put on the header row of a contracted node, where a merged area
// down the node's rows reads as that one row: the cell pointed at takes
// the cell, the area comes apart, and the rows out of view keep their own
// texts when the node opens again, none of them taking what was put.
TEST_F(GridClipboard, CellsPutOnAContractedNodesAreaLeaveItsRowsOutOfViewAsTheyWere)
{
    std::vector<TOwnFormatRoad> Roads(std::begin(kOwnFormatRoads), std::end(kOwnFormatRoads));
    Roads.push_back({ "a load at a cell", [](TDedOzovedUrad& G, const std::vector<String>& Texts, int c, int r) {
                         TMemoryStream M;
                         OwnFormatStream(Texts, M);
                         G.LoadAtPointFromBinStream(TPoint(c, r), M);
                     } });
    for (const TOwnFormatRoad& Road : Roads) {
        SCOPED_TRACE(Road.Name);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        Fill(H, { { u"a0", u"a1", u"a2" }, { u"h0", u"h1", u"h2" }, { u"b0", u"b1", u"b2" }, { u"c0", u"c1", u"c2" } });
        H.SetFixedCols(1);
        H.AddNode(1, 3);
        H.MergeCells(1, 1, 1, 3);
        H.ContractNode(1);
        ASSERT_EQ(H.GetRowCount(), 2);
        Road.Put(H, { u"Y" }, 1, 1);
        EXPECT_EQ(H.GetCellEx(1, 1), u"Y");
        H.ExpandNode(1);
        ASSERT_EQ(H.GetRowCount(), 4);
        EXPECT_FALSE(H.IsMergedCell(1, 1));
        EXPECT_EQ(H.GetCellEx(1, 1), u"Y");
        EXPECT_EQ(H.GetCellEx(1, 2), u"b1");
        EXPECT_EQ(H.GetCellEx(1, 3), u"c1");
        EXPECT_EQ(H.GetCellEx(2, 1), u"h2");
    }
}

// A user's paste or drop that meets a covered cell read-only of its own
// before any other cell of its area (the area's base, not read-only, lies
// outside the block): the cell keeps its text, and the area, of which
// nothing was written, stays whole. A covered cell that is not read-only
// takes its cell and takes the area apart, the read-only one still keeping
// its own text.
TEST_F(GridClipboard, AReadOnlyCoveredCellKeepsItsTextUnderThePasteThatMeetsItFirst)
{
    for (const TOwnFormatRoad& Road : kOwnFormatRoads) {
        SCOPED_TRACE(Road.Name);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        Fill(H, { { u"a0", u"a1", u"a2", u"a3" }, { u"b0", u"b1", u"b2", u"b3" } });
        H.MergeCells(1, 0, 2, 2);
        H.SetReadOnly(2, 0, true);
        ASSERT_FALSE(H.GetReadOnly(1, 0));
        Road.Put(H, { u"p", u"q" }, 2, 0);
        EXPECT_EQ(H.GetGridCell(2, 0), u"a2");
        EXPECT_EQ(H.GetCellEx(3, 0), u"q");
        EXPECT_TRUE(H.IsMergedCell(1, 0));
        EXPECT_EQ(H.GetCellEx(1, 0), u"a1");

        Road.Put(H, { u"r" }, 2, 1);
        EXPECT_FALSE(H.IsMergedCell(1, 0));
        EXPECT_EQ(H.GetCellEx(2, 1), u"r");
        EXPECT_EQ(H.GetCellEx(2, 0), u"a2");
        EXPECT_EQ(H.GetCellEx(1, 0), u"a1");
    }
}

// Every data cell of a grid dragged in the grid's own format is a whole
// grid in the stream; dropped at a cell, anywhere, it lands there as a
// block: the grid it is dropped on keeps its size and every cell around
// the block.
TEST_F(GridClipboard, AWholeGridDroppedAtACellLandsThereAsABlock)
{
    for (const TPoint At : { TPoint(1, 2), TPoint(0, 0) }) {
        SCOPED_TRACE(std::to_string(At.X) + "," + std::to_string(At.Y));
        TDedOzovedUrad W { nullptr };
        Prepare(W);
        Fill(W, { { u"p", u"q" }, { u"r", u"s" } });
        TMemoryStream M;
        W.SaveRectToBinStream(TRect(0, 0, 1, 1), M, false);
        M.SetPosition(0);
        TDedOzovedUrad H { nullptr };
        Prepare(H);
        Fill(H, { { u"a0", u"a1", u"a2" }, { u"b0", u"b1", u"b2" }, { u"c0", u"c1", u"c2" }, { u"d0", u"d1", u"d2" } });
        TTable Want;
        for (int r = 0; r < 4; ++r) {
            Want.emplace_back();
            for (int c = 0; c < 3; ++c)
                Want.back().push_back(H.GetCellEx(c, r));
        }
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                Want[std::size_t(At.Y + r)][std::size_t(At.X + c)] = W.GetCellEx(c, r);
        H.LoadAtPointFromBinStream(ShownColOf(At.X), ShownRowOf(At.Y), M);
        if (H.GetRowCount() != 4 || H.GetColCount() != 3) {
            ADD_FAILURE() << "the grid dropped on is " << H.GetColCount() << "x" << H.GetRowCount();
            continue;
        }
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(H.GetCellEx(c, r), Want[std::size_t(r)][std::size_t(c)]) << c << "," << r;
    }
}

} // namespace

// A user's Delete, Ctrl+X and Ctrl+C act on the rows the user sees: a row
// a suppressing filter took out (in view at no height) between the rows
// selected keeps its cells and stays off the clipboard, as the same row
// does under a hiding filter. Whatever the selection kind, both filters
// leave the same stored cells and the same clipboard.
TEST_F(GridClipboard, KeysLeaveARowWithoutHeightAsAHiddenRow)
{
    struct TCase {
        const char* Name;
        WORD Key;
        bool Ctrl;
        // Selects the rows of "r2" to "r4" as they show (display rows).
        std::function<void(TDedOzovedUrad&, int, int)> Select;
    };
    auto Range = [](TDedOzovedUrad& G, int Top, int Bottom) { G.SetSelection(TGridRect { 1, Top, 2, Bottom }); };
    auto Rows = [](TDedOzovedUrad& G, int Top, int Bottom) {
        G.GetMouseActions()->SetDisjunctRowSelect(true);
        for (int r = Top; r <= Bottom; ++r)
            G.SetRowSelect(r, true);
    };
    auto Column = [](TDedOzovedUrad& G, int, int) {
        G.GetMouseActions()->SetDisjunctColSelect(true);
        G.SetColSelect(1, true);
    };
    auto RemovedRows = [](TDedOzovedUrad& G, int Top, int Bottom) {
        G.SetOptions(G.GetOptions() + goRowSelect);
        G.GetNavigation()->SetClipboardCutAction(caRemove);
        G.SetSelection(TGridRect { 0, Top, 2, Bottom });
    };
    const TCase Cases[] = {
        { "Delete of one range", VK_DELETE, false, Range },
        { "Ctrl+X of one range", 'X', true, Range },
        { "Ctrl+C of one range", 'C', true, Range },
        { "Ctrl+X of selected rows", 'X', true, Rows },
        { "Ctrl+C of selected rows", 'C', true, Rows },
        { "Ctrl+X of a selected column", 'X', true, Column },
        { "Ctrl+X removing the rows", 'X', true, RemovedRows },
    };
    for (const TCase& C : Cases)
        for (const bool Own : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Own ? ", the grid's own format too" : ""));
            std::string Result[2];
            for (const TGridFilterType Filter : { ftHide, ftSuppress }) {
                TForm Form(nullptr);
                TDedOzovedUrad* Grid = &RowOutOfSightGrid(Form, Filter, [&](TDedOzovedUrad& G) {
                    G.GetNavigation()->SetAllowDeleteCells(true);
                    G.GetNavigation()->SetAllowFmtClipboard(Own);
                });
                C.Select(*Grid, ShownAt(*Grid, u"r2"), ShownAt(*Grid, u"r4"));
                Grid->SetFocus();
                Application->ProcessMessages();
                SetClipText(u"");
                Headless::Key(C.Key, false, C.Ctrl);
                Application->ProcessMessages();
                std::string Clip = StringToUtf8(ClipText());
                if (Own) {
                    // What the grid's own format carries, pasted into a grid
                    // of its own.
                    TDedOzovedUrad Pasted { nullptr };
                    Prepare(Pasted);
                    Pasted.GetNavigation()->SetAllowFmtClipboard(true);
                    Fill(Pasted, TTable(6, std::vector<String>(3)));
                    Pasted.SetSelection(TGridRect { 0, 0, 0, 0 });
                    Pasted.PasteSelectionFromClipboard();
                    for (int r = 0; r < 6; ++r)
                        for (int c = 0; c < 3; ++c)
                            Clip += " " + StringToUtf8(Pasted.GetCellEx(c, r));
                }
                EXPECT_EQ(Clip.find("r3"), std::string::npos) << Clip;
                const std::string Cells = StoredCells(*Grid);
                EXPECT_NE(Cells.find("r3|c1r3|c2r3|"), std::string::npos) << Cells;
                Result[Filter == ftSuppress] = "clipboard: " + Clip + "\ncells:\n" + Cells;
            }
            EXPECT_EQ(Result[1], Result[0]);
        }
}

// A paste writes the rows the user sees: a row a suppressing filter took
// out (in view at no height) takes no line and keeps its cells, and the
// lines after it go on below it, as under a hiding filter, where the row is
// no row in view at all; a paste pointed at such a row starts below it.
// Every road a paste takes leaves the same cells under either filter, the
// row taken out as it was and the last rows reached.
TEST_F(GridClipboard, APasteLeavesARowWithoutHeightAsAHiddenRow)
{
    const String Lines = u"x2\ty2\r\nx4\ty4\r\nx5\ty5\r\n";
    // Each road pastes at column 1 of a row (Top) in a grid of rows "r1" to
    // "r5" below a header, the selection reaching down to the row of "r5"
    // (Bottom) where the road takes a range: the row of "r2", or the row
    // of "r3" the suppressing filter took out (under the hiding filter, the
    // row of "r4" in its place).
    struct TRoad {
        const char* Name;
        std::function<void(TDedOzovedUrad&, int, int)> Paste;
    };
    auto OwnFormat = [](TDedOzovedUrad& G) {
        TDedOzovedUrad W { nullptr };
        Prepare(W);
        W.SetRowCount(3);
        W.SetColCount(2);
        for (int r = 0; r < 3; ++r) {
            W.SetCellEx(0, r, u"x" + IntToStr(r == 0 ? 2 : r + 3));
            W.SetCellEx(1, r, u"y" + IntToStr(r == 0 ? 2 : r + 3));
        }
        W.GetNavigation()->SetAllowFmtClipboard(true);
        W.SetSelection(TGridRect { 0, 0, 1, 2 });
        W.CopySelectionToClipboard();
        G.GetNavigation()->SetAllowFmtClipboard(true);
    };
    auto CtrlV = [](TDedOzovedUrad& G, int Top) {
        G.SetSelection(TGridRect { 1, Top, 1, Top });
        G.SetFocus();
        Application->ProcessMessages();
        Headless::Key('V', false, true);
        Application->ProcessMessages();
    };
    const TRoad Roads[] = {
        { "Ctrl+V of text", [&](TDedOzovedUrad& G, int Top, int) {
             SetClipText(Lines);
             CtrlV(G, Top);
         } },
        { "Ctrl+V of the grid's own format", [&](TDedOzovedUrad& G, int Top, int) {
             OwnFormat(G);
             CtrlV(G, Top);
         } },
        { "PasteFromClipboardFormats of text", [&](TDedOzovedUrad& G, int Top, int) {
             SetClipText(Lines);
             int Cols = 0, Rows = 0;
             G.PasteFromClipboardFormats(1, Top, Cols, Rows);
         } },
        { "PasteFromClipboardFormats of the grid's own format", [&](TDedOzovedUrad& G, int Top, int) {
             OwnFormat(G);
             int Cols = 0, Rows = 0;
             G.PasteFromClipboardFormats(1, Top, Cols, Rows);
         } },
        { "PasteTextAt", [&](TDedOzovedUrad& G, int Top, int) {
             int Cols = 0, Rows = 0;
             G.PasteTextAt(1, Top, Lines, Cols, Rows);
         } },
        { "PasteTextAt of a line more, the grid growing", [&](TDedOzovedUrad& G, int Top, int) {
             G.GetNavigation()->SetAllowClipboardRowGrow(true);
             int Cols = 0, Rows = 0;
             G.PasteTextAt(1, Top, Lines + u"x6\ty6", Cols, Rows);
         } },
        { "PasteCellStream", [&](TDedOzovedUrad& G, int Top, int) {
             TDedOzovedUrad W { nullptr };
             Prepare(W);
             W.SetRowCount(3);
             W.SetColCount(2);
             W.SetSelectionAsText(Lines);
             TMemoryStream M;
             W.SaveRectToBinStream(TRect(0, 0, 1, 2), M, false);
             M.SetPosition(0);
             int Cols = 0, Rows = 0;
             G.PasteCellStream(1, Top, M, Cols, Rows);
         } },
        { "SetSelectionAsText", [&](TDedOzovedUrad& G, int Top, int) {
             G.SetSelection(TGridRect { 1, Top, 1, Top });
             G.SetSelectionAsText(Lines);
         } },
        { "a text dropped", [&](TDedOzovedUrad& G, int Top, int) {
             Target(G)->DropText(OnCell(G, 1, Top), Lines);
         } },
        { "cells dropped", [&](TDedOzovedUrad& G, int Top, int) {
             TDedOzovedUrad W { nullptr };
             Prepare(W);
             W.SetRowCount(3);
             W.SetColCount(2);
             W.SetSelectionAsText(Lines);
             auto Stream = std::make_unique<TMemoryStream>();
             W.SaveRectToBinStream(TRect(0, 0, 1, 2), *Stream, false);
             Target(G)->DropStream(OnCell(G, 1, Top), std::move(Stream));
         } },
        { "a smart paste of one value", [&](TDedOzovedUrad& G, int Top, int Bottom) {
             SetClipText(u"v");
             G.GetNavigation()->SetAllowSmartClipboard(true);
             G.SetSelection(TGridRect { 1, Top, 2, Bottom });
             G.PasteSelectionFromClipboard();
         } },
        { "a smart paste of a series", [&](TDedOzovedUrad& G, int Top, int Bottom) {
             SetClipText(u"1\r\n2");
             G.GetNavigation()->SetAllowSmartClipboard(true);
             G.SetSelection(TGridRect { 1, Top, 1, Bottom });
             G.PasteSelectionFromClipboard();
         } },
        { "a rich text", [&](TDedOzovedUrad& G, int Top, int) {
             ASSERT_TRUE(OpenClipboard(nullptr));
             EmptyClipboard();
             const String Rich = u"{\\rtf1 x}";
             HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (Rich.size() + 1) * 2);
             std::memcpy(GlobalLock(h), Rich.c_str(), (Rich.size() + 1) * 2);
             GlobalUnlock(h);
             SetClipboardData(RegisterClipboardFormat(u"Rich Text Format"), h);
             CloseClipboard();
             G.GetNavigation()->SetAllowRTFClipboard(true);
             int Cols = 0, Rows = 0;
             G.PasteFromClipboardFormats(1, Top, Cols, Rows);
         } },
    };
    for (const TRoad& Road : Roads)
        for (const bool OnTheRowOutOfSight : { false, true }) {
            SCOPED_TRACE(std::string(Road.Name) + (OnTheRowOutOfSight ? ", pointed at the row out of sight" : ""));
            std::string Result[2];
            for (const TGridFilterType Filter : { ftHide, ftSuppress }) {
                TForm Form(nullptr);
                TDedOzovedUrad& Grid = RowOutOfSightGrid(Form, Filter);
                const int Top = ShownAt(Grid, !OnTheRowOutOfSight ? u"r2" : Filter == ftSuppress ? u"r3" : u"r4");
                Road.Paste(Grid, Top, ShownAt(Grid, u"r5"));
                Application->ProcessMessages();
                const std::string Cells = StoredCells(Grid);
                EXPECT_NE(Cells.find("r3|c1r3|c2r3|"), std::string::npos) << Cells;
                // A rich text is one cell; every other road reaches the last row.
                if (std::string(Road.Name) != "a rich text") {
                    EXPECT_EQ(Cells.find("c1r5|"), std::string::npos) << Cells;
                }
                Result[Filter == ftSuppress] = Cells;
            }
            EXPECT_EQ(Result[1], Result[0]);
        }
}

// A program's copy and its paste agree, as the user's do: CopyToClipBoard,
// CutToClipboard and GetSelectionAsText hold the rows in sight, which every
// paste writes, so a row a suppressing filter took out travels as a hidden
// row does: not at all. Copied from the grid of rows "r1" to "r5" with
// "r3" taken out into one holding their ids alone under the same filter,
// each line lands on its own record, "r3" keeps its cells on both sides
// and no row is added, under either filter. (Copied whole, the row's line
// went into the next row, every later line one down and a row more.)
TEST_F(GridClipboard, AProgramsCopyAndPasteAgreeOverARowWithoutHeight)
{
    struct TRoad {
        const char* Name;
        // What the copy gives: the clipboard's text, or the text returned.
        std::function<String(TDedOzovedUrad&)> Copy;
        std::function<void(TDedOzovedUrad&, const String&)> Paste;
    };
    auto Rows = [](TDedOzovedUrad& G) { G.SetSelection(TGridRect { 0, ShownAt(G, u"r1"), 2, ShownAt(G, u"r5") }); };
    auto FromClipboard = [](TDedOzovedUrad& G, const String&) { G.PasteFromClipboard(); };
    const TRoad Roads[] = {
        { "CopyToClipBoard, PasteFromClipboard", [](TDedOzovedUrad& G) { G.CopyToClipBoard(); return ClipText(); },
            FromClipboard },
        { "CutToClipboard, PasteFromClipboard", [](TDedOzovedUrad& G) { G.CutToClipboard(); return ClipText(); },
            FromClipboard },
        { "CopyToClipBoard, PasteFromClipboardFormats",
            [](TDedOzovedUrad& G) {
                G.CopyToClipBoard();
                return ClipText();
            },
            [](TDedOzovedUrad& G, const String&) {
                int Cols = 0, Lines = 0;
                G.PasteFromClipboardFormats(0, 0, Cols, Lines);
            } },
        { "GetSelectionAsText, SetSelectionAsText",
            [&](TDedOzovedUrad& G) {
                Rows(G);
                return G.GetSelectionAsText();
            },
            [](TDedOzovedUrad& G, const String& Text) {
                G.SetSelection(TGridRect { 0, ShownAt(G, u"r1"), 0, ShownAt(G, u"r1") });
                G.SetSelectionAsText(Text);
            } },
        { "GetSelectionAsText, PasteTextAt",
            [&](TDedOzovedUrad& G) {
                Rows(G);
                return G.GetSelectionAsText();
            },
            [](TDedOzovedUrad& G, const String& Text) {
                int Cols = 0, Lines = 0;
                G.PasteTextAt(0, ShownAt(G, u"r1"), Text, Cols, Lines);
            } },
    };
    const std::string Records = "r1|c1r1|c2r1|\nr2|c1r2|c2r2|\nr3|||\nr4|c1r4|c2r4|\nr5|c1r5|c2r5|\n";
    for (const TRoad& Road : Roads)
        for (const bool Own : { false, true }) {
            SCOPED_TRACE(std::string(Road.Name) + (Own ? ", the grid's own format too" : ""));
            std::string Result[2];
            for (const TGridFilterType Filter : { ftHide, ftSuppress }) {
                SCOPED_TRACE(Filter == ftHide ? "hiding" : "suppressing");
                TForm Form(nullptr), Other(nullptr);
                TDedOzovedUrad& From = RowOutOfSightGrid(
                    Form, Filter, [&](TDedOzovedUrad& G) { G.GetNavigation()->SetAllowFmtClipboard(Own); });
                TDedOzovedUrad& To = RowOutOfSightGrid(Other, Filter, [&](TDedOzovedUrad& G) {
                    G.GetNavigation()->SetAllowFmtClipboard(Own);
                    G.GetNavigation()->SetAllowClipboardRowGrow(true);
                    for (int r = 1; r <= 5; ++r)
                        for (int c = 1; c <= 2; ++c)
                            G.SetCellEx(c, r, String());
                });
                const String Text = Road.Copy(From);
                EXPECT_EQ(Text.find(u"r3"), String::npos) << StringToUtf8(Text);
                Road.Paste(To, Text);
                Application->ProcessMessages();
                const std::string Pasted = StoredCells(To);
                EXPECT_NE(Pasted.find(Records), std::string::npos) << Pasted;
                EXPECT_EQ(To.GetRowCount(), 6);
                // The cut empties the rows it copied; "r3" keeps its cells.
                const std::string Source = StoredCells(From);
                EXPECT_NE(Source.find("r3|c1r3|c2r3|"), std::string::npos) << Source;
                Result[Filter == ftSuppress] = Pasted + "\n" + Source;
            }
            EXPECT_EQ(Result[1], Result[0]);
        }
}

// A merged area over a row a suppressing filter took out: a user's copy in
// the grid's own format holds the rows in sight, and with them the area
// whole, as under a hiding filter, where the row is no row in view: pasted,
// it is an area again over the rows that came, each covered cell with its
// own text under it. Cut off at that row, the area went as plain cells,
// the area's text pasted where the covered cell kept its own.
TEST_F(GridClipboard, ACopyHoldsAnAreaWholeOverARowWithoutHeight)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&, int, int)> Select; // rows of r2 and r4
    } Cases[] = {
        { "one range", [](TDedOzovedUrad& G, int Top, int Bottom) { G.SetSelection(TGridRect { 1, Top, 2, Bottom }); } },
        { "selected rows",
            [](TDedOzovedUrad& G, int Top, int Bottom) {
                G.GetMouseActions()->SetDisjunctRowSelect(true);
                for (int r = Top; r <= Bottom; ++r)
                    G.SetRowSelect(r, true);
            } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string Result[2];
        for (const TGridFilterType Filter : { ftHide, ftSuppress }) {
            SCOPED_TRACE(Filter == ftHide ? "hiding" : "suppressing");
            TForm Form(nullptr);
            TDedOzovedUrad* Grid = &RowOutOfSightGrid(Form, Filter, [](TDedOzovedUrad& G) {
                G.MergeCells(1, 2, 1, 3); // c1r2 over r3 and r4
                G.GetNavigation()->SetAllowFmtClipboard(true);
            });
            const int Top = 2, Bottom = Filter == ftHide ? 3 : 4;
            ASSERT_EQ(Grid->GetCellEx(0, Bottom), u"r4");
            C.Select(*Grid, Top, Bottom);
            Grid->SetFocus();
            Application->ProcessMessages();
            Headless::Key('C', false, true);
            Application->ProcessMessages();
            TDedOzovedUrad Pasted { nullptr };
            Prepare(Pasted);
            Pasted.GetNavigation()->SetAllowFmtClipboard(true);
            Fill(Pasted, TTable(3, std::vector<String>(3)));
            Pasted.SetSelection(TGridRect { 0, 0, 0, 0 });
            Pasted.PasteSelectionFromClipboard();
            const int First = C.Name[0] == 'o' ? 0 : 1; // the selected rows bring the header's column
            EXPECT_TRUE(Pasted.IsMergedCell(First, 0));
            EXPECT_EQ(Pasted.GetCellEx(First, 1), u"c1r2");
            Pasted.SplitAllCells();
            EXPECT_EQ(Pasted.GetCellEx(First, 1), u"c1r4");
            std::string Cells;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    Cells += StringToUtf8(Pasted.GetCellEx(c, r)) + "|";
            Result[Filter == ftSuppress] = Cells;
        }
        EXPECT_EQ(Result[1], Result[0]);
    }
}
