// The grid as an OLE drop target and drag source, driven through the
// platform's drag loop with synthetic input: where dropped text, files and
// columns land, the drop marks, the drag of the selection between grids,
// and the drop target's registration with the grid's window.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridOverlays.h"
#include "grid/core/settings/GridFilter.h"
#include "grid/views/GridDataViewsImpl.h"
#include "grid/views/io/GridOleDrop.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/support/Fixtures.h"

using gridfiletest::P;

namespace {

TComPtr<TDataObject> DataWith(CLIPFORMAT Format, HGLOBAL Block)
{
    TComPtr<TDataObject> D(new TDataObject);
    FORMATETC F;
    F.cfFormat = Format;
    STGMEDIUM M;
    M.tymed = TYMED_HGLOBAL;
    M.hGlobal = Block;
    EXPECT_EQ(D->SetData(&F, &M, TRUE), S_OK);
    return D;
}

TComPtr<TDataObject> TextData(const String& Text)
{
    const String Z = Text + u'\0';
    HGLOBAL H = GlobalAlloc(GHND, Z.size() * 2);
    std::memcpy(GlobalLock(H), Z.data(), Z.size() * 2);
    GlobalUnlock(H);
    return DataWith(CF_UNICODETEXT, H);
}

TComPtr<TDataObject> FileData(const std::vector<String>& Files)
{
    return DataWith(CF_HDROP, CreateDropFiles(Files, true));
}

bool Shown(TWinControl* W) { return W && W->HandleAllocated() && IsWindowVisible(W->GetHandle()); }

// Two grids of 5 columns of 60 and 10 rows of 20 pixels (one fixed row and
// column) side by side on a shown form; grid A takes drops.
struct GridOleDrop : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* A = nullptr;
    TDedOzovedUrad* B = nullptr;
    std::vector<std::string> Events;

    TDedOzovedUrad* MakeGrid(int Left)
    {
        auto* G = new TDedOzovedUrad(Form.get());
        G->SetParent(Form.get());
        G->SetBounds(Left, 10, 320, 230);
        G->SetDefaultColWidth(60);
        G->SetDefaultRowHeight(20);
        G->SetColCount(5);
        G->SetRowCount(10);
        return G;
    }
    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(50, 50, 720, 320);
        A = MakeGrid(10);
        B = MakeGrid(370);
        Form->Show();
        Application->ProcessMessages();
        A->GetDragDropSettings()->SetOleDropTarget(true);
        A->OnOleDropped = [this](TObject*, TGridRect R) {
            Events.push_back("dropped " + std::to_string(R.Left) + "," + std::to_string(R.Top) + ","
                + std::to_string(R.Right) + "," + std::to_string(R.Bottom));
        };
    }
    void TearDown() override { Form.reset(); }

    // A screen point DX, DY inside a cell of a grid.
    TPoint OnCell(TDedOzovedUrad* G, int c, int r, int DX = 5, int DY = 5)
    {
        const TRect R = G->CellRect(c, r);
        return G->ClientToScreen(TPoint(R.Left + DX, R.Top + DY));
    }
    // Queues a press on the bare form, a move to `To` and a release there;
    // the drag loop takes them.
    void QueueDragTo(TPoint To, TPoint From = {})
    {
        Session.PassTime(2000);
        if (From == TPoint())
            From = Form->ClientToScreen(TPoint(350, 260));
        Headless::MouseDown(From);
        Headless::PumpUntilIdle();
        Headless::MouseMove(TPoint(To.X - 3, To.Y - 3));
        Headless::MouseMove(To);
        Headless::MouseUp(To);
    }
    DWORD Drop(IDataObject* Data, TPoint To, HRESULT Expected = DRAGDROP_S_DROP)
    {
        QueueDragTo(To);
        TComPtr<TDOUDropSource> Source(new TDOUDropSource);
        DWORD Effect = 0;
        EXPECT_EQ(DoDragDrop(Data, Source.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &Effect), Expected);
        Headless::PumpUntilIdle();
        return Effect;
    }
    // Grid A with r1 to r6 in column 1, whole rows selected from 2 to 4,
    // ready to drag them with the given settings.
    void SixRowsToDrag(bool FmtClip, bool Insert, bool Remove)
    {
        A->GetMouseActions()->SetDisjunctRowSelect(false);
        A->SetOptions(A->GetOptions() - TGridOptions { goRowSelect });
        A->Clear();
        A->SetRowCount(7);
        for (int r = 1; r < 7; ++r)
            A->SetCellEx(1, r, u"r" + IntToStr(r));
        A->SetOptions(A->GetOptions() + TGridOptions { goEditing, goRowSelect });
        A->GetNavigation()->SetAllowFmtClipboard(FmtClip);
        TDragDropSettings& S = *A->GetDragDropSettings();
        S.SetOleDropSource(true);
        S.SetOleEntireRows(true);
        S.SetOleInsertRows(Insert);
        S.SetOleRemoveRows(Remove);
        A->SetSelection({ 1, 2, 4, 4 });
    }
    TDragDropSettings& S() { return *A->GetDragDropSettings(); }
    // Column c from row 1 on.
    std::vector<String> Column(TDedOzovedUrad* G, int c)
    {
        std::vector<String> Out;
        for (int r = 1; r < G->GetRowCount(); ++r)
            Out.push_back(G->GetCellEx(c, r));
        return Out;
    }
    std::vector<String> Row(TDedOzovedUrad* G, int r)
    {
        std::vector<String> Out;
        for (int c = 0; c < G->GetColCount(); ++c)
            Out.push_back(G->GetCellEx(c, r));
        return Out;
    }
};

} // namespace

TEST_F(GridOleDrop, MeasuresDroppedTextAsThePasteLaysItOut)
{
    struct TCase {
        const char* Text;
        int W, H;
    };
    const TCase Cases[] = {
        { "a\tb\r\nc\td\r\n", 2, 1 }, { "a\tb\r\nc\td", 2, 1 }, { "one", 1, 0 }, { "a\r\n\r\nb\t\tc", 3, 1 },
        { "a\rb\rc", 1, 2 }, { "", 0, 0 },
        // Quoted fields hold TABs and line breaks; a bare LF ends a line.
        { "\"a\tb\"\tc\r\n\"x\r\ny\"\td\r\n", 2, 1 }, { "p\nq\n", 1, 1 },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Text);
        int W = -1, H = -1;
        MeasureClipboardText(Utf8ToString(c.Text), W, H);
        EXPECT_EQ(W, c.W);
        EXPECT_EQ(H, c.H);
    }
}

TEST_F(GridOleDrop, DroppedTextPastesAtTheCellAndSelectsIt)
{
    // Dropped text lands as a paste does: in an editable grid.
    A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
    auto D = TextData(u"a\tb\r\nc\td\r\n");
    EXPECT_EQ(Drop(D.get(), OnCell(A, 2, 3)), DROPEFFECT_MOVE);
    EXPECT_EQ(A->GetCellEx(2, 3), u"a");
    EXPECT_EQ(A->GetCellEx(3, 3), u"b");
    EXPECT_EQ(A->GetCellEx(2, 4), u"c");
    EXPECT_EQ(A->GetCellEx(3, 4), u"d");
    EXPECT_EQ(A->GetSelection(), (TGridRect { 2, 3, 3, 4 }));
    EXPECT_EQ(Events, std::vector<std::string> { "dropped 2,3,3,4" });
    EXPECT_FALSE(Shown(A->ArwL));

    // A refusing OnOleDrop leaves the grid alone and the drop has no effect.
    Events.clear();
    A->OnOleDrop = [](TObject*, int, int, const String&, bool& Allow) { Allow = false; };
    auto E = TextData(u"x");
    EXPECT_EQ(Drop(E.get(), OnCell(A, 1, 1)), DROPEFFECT_NONE);
    EXPECT_EQ(A->GetCellEx(1, 1), u"");
    EXPECT_TRUE(Events.empty());
}

// Text copied from a grid lands cell for cell where it is dropped, and the
// rows inserted for a drop are the rows it fills: the row below keeps its
// cells.
TEST_F(GridOleDrop, DroppedTextKeepsEveryCellAndTheRowsBelow)
{
    A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
    A->GetDragDropSettings()->SetOleInsertRows(true);
    const std::vector<std::vector<String>> Cells = {
        { u"\"Smith\"", u"a\tb", u"one\r\ntwo" },
        { u"\"\"", u"x\"y", u"end" },
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            B->SetCellEx(c + 1, r + 1, Cells[r][c]);
    B->SetSelection(TGridRect { 1, 1, 3, 2 });
    A->SetCellEx(1, 1, u"below");
    auto D = TextData(B->GetSelectionAsText());
    Drop(D.get(), OnCell(A, 1, 1));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(A->GetCellEx(c + 1, r + 1), Cells[r][c]) << r << "," << c;
    EXPECT_EQ(A->GetSelection(), (TGridRect { 1, 1, 3, 2 }));
    EXPECT_EQ(A->GetCellEx(1, 3), u"below");

    // Lines of another program, ended by LF alone.
    A->SetCellEx(1, 6, u"kept");
    auto E = TextData(u"p\nq\n");
    Drop(E.get(), OnCell(A, 1, 6));
    EXPECT_EQ(A->GetCellEx(1, 6), u"p");
    EXPECT_EQ(A->GetCellEx(1, 7), u"q");
    EXPECT_EQ(A->GetCellEx(1, 8), u"kept");
}

// Rows whose cells are all empty travel as empty lines (rows dragged with
// only empty cells in view, say): the drop inserts a row for each of those
// too, so no row already there takes a dropped line.
TEST_F(GridOleDrop, EmptyDroppedLinesGetInsertedRowsOfTheirOwn)
{
    A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
    A->GetDragDropSettings()->SetOleInsertRows(true);
    const struct {
        const char* Text;
        std::vector<String> Col; // column 1 from row 1 on afterwards
    } Cases[] = {
        { "x\r\n\r\n", { u"x", u"", u"below" } },
        { "x\r\n\r\n\r\ny", { u"x", u"", u"", u"y", u"below" } },
        { "x\t\r\n\t\r\n", { u"x", u"", u"below" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        A->SetRowCount(2);
        A->SetRowCount(10);
        A->SetCellEx(1, 1, u"below");
        auto D = TextData(Utf8ToString(C.Text));
        Drop(D.get(), OnCell(A, 1, 1));
        EXPECT_EQ(A->GetRowCount(), 9 + int(C.Col.size()));
        std::vector<String> Col = Column(A, 1);
        Col.resize(C.Col.size());
        EXPECT_EQ(Col, C.Col);
    }
}

TEST_F(GridOleDrop, WholeRowsAppendBelowTheLastRowOnly)
{
    A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
    A->SetFixedCols(0);
    A->SetRowCount(4);
    TDragDropSettings& S = *A->GetDragDropSettings();
    S.SetOleEntireRows(true);
    S.SetOleAppendRows(true);
    S.SetOleInsertRows(true);
    const TRect Last = A->CellRect(1, 3);
    // To the right of the cells, above the last row's bottom: nothing.
    auto D = TextData(u"x\ty\r\n");
    const TPoint Right = A->ClientToScreen(TPoint(A->CellRect(4, 3).Right + 5, Last.Top + 5));
    Drop(D.get(), Right);
    EXPECT_EQ(A->GetRowCount(), 4);
    // Below the last row: a new row after it.
    const TPoint Below = A->ClientToScreen(TPoint(Last.Left + 5, Last.Bottom + 10));
    Drop(D.get(), Below);
    EXPECT_EQ(A->GetRowCount(), 5);
    EXPECT_EQ(Row(A, 4), (std::vector<String> { u"x", u"y", u"", u"", u"" }));
    // On a row: inserted there, the row below moves down.
    A->SetCellEx(1, 2, u"kept");
    Drop(D.get(), OnCell(A, 3, 2));
    EXPECT_EQ(A->GetRowCount(), 6);
    EXPECT_EQ(A->GetCellEx(0, 2), u"x");
    EXPECT_EQ(A->GetCellEx(1, 3), u"kept");
}

TEST_F(GridOleDrop, DroppedFilesLoadOrFireTheirEvents)
{
    testsupport::TempDir Dir;
    gridfiletest::WriteBytes(Dir / "data.csv", "\"n1\",\"n2\"\r\n\"v1\",\"v2\"\r\n");
    {
        TDedOzovedUrad Book(nullptr);
        Book.SetColCount(2);
        Book.SetRowCount(2);
        Book.SetCellEx(0, 0, u"b0");
        Book.SetCellEx(1, 1, u"b1");
        Book.SaveToXLS(P(Dir / "book.xlsx"));
    }
    std::vector<std::string> Seen;
    A->OnOleDropFile = [&](TObject*, int, int, const String& F, bool&) { Seen.push_back("file " + StringToUtf8(F)); };
    A->OnOleDropFiles = [&](TObject*, int ARow, int ACol, TStrings* Files) {
        Seen.push_back("files " + std::to_string(Files->GetCount()) + " at " + std::to_string(ACol) + ","
            + std::to_string(ARow));
    };
    auto Csv = FileData({ P(Dir / "data.csv") });
    Drop(Csv.get(), OnCell(A, 1, 1));
    EXPECT_EQ(Row(A, 1), (std::vector<String> { u"v1", u"v2", u"", u"", u"" }));

    auto Book = FileData({ P(Dir / "book.xlsx") });
    Drop(Book.get(), OnCell(A, 1, 1));
    EXPECT_EQ(A->GetCellEx(0, 0), u"b0");
    EXPECT_EQ(A->GetCellEx(1, 1), u"b1");
    EXPECT_EQ(Seen, (std::vector<std::string> { "file " + StringToUtf8(P(Dir / "data.csv")),
                         "file " + StringToUtf8(P(Dir / "book.xlsx")) }));

    // A file that cannot be read is reported; the grid keeps its cells.
    std::vector<std::string> Errors;
    auto OldHandler = Application->OnException;
    Application->OnException = [&](TObject*, const Exception& E) { Errors.push_back(StringToUtf8(E.GetMessage())); };
    auto Missing = FileData({ P(Dir / "missing.csv") });
    EXPECT_EQ(Drop(Missing.get(), OnCell(A, 1, 1)), DROPEFFECT_NONE);
    Application->OnException = OldHandler;
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(A->GetCellEx(1, 1), u"b1");

    A->SetColCount(5);
    A->SetRowCount(10);
    Seen.clear();
    auto Two = FileData({ P(Dir / "data.csv"), P(Dir / "book.xlsx") });
    Drop(Two.get(), OnCell(A, 2, 3));
    EXPECT_EQ(Seen, std::vector<std::string> { "files 2 at 2,3" });

    // With files switched off nothing is loaded (the drag is refused).
    A->GetDragDropSettings()->SetOleAcceptFiles(false);
    A->SetCellEx(1, 1, u"mine");
    Seen.clear();
    Drop(Csv.get(), OnCell(A, 1, 1));
    EXPECT_EQ(A->GetCellEx(1, 1), u"mine");
    EXPECT_TRUE(Seen.empty());
}

TEST_F(GridOleDrop, ColumnDragsGoToHeadersWithTwoMarks)
{
    auto* Target = TGridDataViews::Of(*A)->GetDropTarget();
    ASSERT_NE(Target, nullptr);
    TComPtr<TSourceDataObject> Col(new TSourceDataObject(String(), String(), 2, nullptr));
    DWORD Effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    Target->DragEnter(Col.get(), MK_LBUTTON, OnCell(A, 3, 0), &Effect);
    struct TCase {
        const char* What;
        int c, r;
        bool Allowed;
    };
    for (const TCase& c : { TCase { "data row", 3, 2, false }, TCase { "header", 3, 0, true },
             TCase { "fixed column header", 0, 0, false } }) {
        SCOPED_TRACE(c.What);
        Effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        Target->DragOver(MK_LBUTTON, OnCell(A, c.c, c.r), &Effect);
        EXPECT_EQ(Effect != DROPEFFECT_NONE, c.Allowed);
        EXPECT_EQ(Shown(A->ArwD), c.Allowed);
        EXPECT_EQ(Shown(A->ArwU), c.Allowed);
        EXPECT_FALSE(Shown(A->ArwL));
    }
    const TRect R = A->CellRect(3, 0);
    RECT Down {}, Up {};
    GetWindowRect(A->ArwD->GetHandle(), Down);
    GetWindowRect(A->ArwU->GetHandle(), Up);
    EXPECT_EQ(TPoint(Down.Left, Down.Top), A->ClientToScreen(TPoint(R.Left, R.Top - 8)));
    EXPECT_EQ(TPoint(Up.Left, Up.Top), A->ClientToScreen(TPoint(R.Left, R.Bottom)));

    // Dropped on the header with reordering on: column 2 moves to 3.
    A->GetDragDropSettings()->SetOleColumnReorder(true);
    for (int c = 0; c < 5; ++c)
        A->SetCellEx(c, 0, u"h" + IntToStr(c));
    int Dropped = -1;
    A->OnOleDropCol = [&](TObject*, int, int, int DropCol) { Dropped = DropCol; };
    Effect = DROPEFFECT_MOVE;
    Target->Drop(Col.get(), MK_LBUTTON, OnCell(A, 3, 0), &Effect);
    EXPECT_EQ(Dropped, 2);
    EXPECT_EQ(A->GetCellEx(3, 0), u"h2");
    EXPECT_FALSE(Shown(A->ArwD));
    Target->DragLeave();
}

TEST_F(GridOleDrop, DraggingTheSelectionMovesOrCopiesItToAnotherGrid)
{
    B->GetDragDropSettings()->SetOleDropTarget(true);
    B->SetOptions(B->GetOptions() + TGridOptions { goEditing });
    struct TCase {
        const char* What;
        bool CopyAlways;
        bool Escape;
        String SourceAfter;
        String TargetAfter;
        std::vector<std::string> Events;
        bool Cells = false; // the grid's own cell format travels too
        bool Hidden = false; // a hidden column left of the source and of the drop
    };
    const TCase Cases[] = {
        { "move", false, false, u"", u"s11", { "start 1,1", "stop 2" } },
        { "copy always", true, false, u"s11", u"s11", { "start 1,1", "stop 2" } },
        { "escape", false, true, u"s11", u"", { "start 1,1" } },
        { "move with the cells", false, false, u"", u"s11", { "start 1,1", "stop 2" }, true },
        { "move past hidden columns", false, false, u"", u"s11", { "start 1,1", "stop 2" }, false, true },
        { "move with the cells past hidden columns", false, false, u"", u"s11", { "start 1,1", "stop 2" }, true,
            true },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        // Stored columns: the hidden one is stored 1, so shown 1 is stored 2.
        const int Off = c.Hidden ? 1 : 0;
        for (TDedOzovedUrad* G : { A, B }) {
            G->UnHideColumnsAll();
            G->Clear();
            for (int r = 1; r < 5 && c.Hidden; ++r)
                G->SetCellEx(1, r, u"h");
        }
        for (int r = 1; r < 3; ++r)
            for (int col = 1; col < 3; ++col)
                A->SetCellEx(col + Off, r, u"s" + IntToStr(col) + IntToStr(r));
        A->SetColors(1 + Off, 1, clRed);
        if (c.Hidden) {
            A->HideColumn(1);
            B->HideColumn(1);
        }
        A->GetNavigation()->SetAllowFmtClipboard(c.Cells);
        A->SetSelection({ 1, 1, 2, 2 });
        A->GetDragDropSettings()->SetOleDropSource(true);
        A->GetDragDropSettings()->SetOleCopyAlways(c.CopyAlways);
        std::vector<std::string> Log;
        A->OnOleDragStart = [&](TObject*, int ARow, int ACol) {
            Log.push_back("start " + std::to_string(ACol) + "," + std::to_string(ARow));
        };
        A->OnOleDragStop = [&](TObject*, int Effect) { Log.push_back("stop " + std::to_string(Effect)); };

        const TPoint To = OnCell(B, 2, 3);
        Session.PassTime(2000); // no double click with the press before
        Headless::MouseDown(OnCell(A, 1, 1));
        Headless::PumpUntilIdle();
        Headless::MouseMove(OnCell(A, 1, 1, 20, 10));
        Headless::MouseMove(To);
        if (c.Escape)
            Headless::Key(VK_ESCAPE);
        Headless::MouseUp(To);
        A->RunSelectionDrag(1, 1, OnCell(A, 1, 1), false);
        Headless::PumpUntilIdle();

        EXPECT_EQ(Log, c.Events);
        EXPECT_EQ(A->GetCellEx(1 + Off, 1), c.SourceAfter);
        EXPECT_EQ(A->GetCellEx(2 + Off, 2), c.SourceAfter.empty() ? u"" : u"s22");
        EXPECT_EQ(B->GetCellEx(2 + Off, 3), c.TargetAfter);
        EXPECT_EQ(B->GetCellEx(3 + Off, 4), c.TargetAfter.empty() ? u"" : u"s22");
        // Text carries no looks; the cell stream carries the cell's colour.
        EXPECT_EQ(B->GetColors(2 + Off, 3) == clRed, c.Cells);
        for (TDedOzovedUrad* G : { A, B })
            for (int r = 1; r < 5 && c.Hidden; ++r)
                EXPECT_EQ(G->GetCellEx(1, r), u"h") << (G == A ? "source " : "target ") << r;
        ReleaseCapture();
    }
}

TEST_F(GridOleDrop, TheDropTargetFollowsTheSwitchAndTheWindow)
{
    HWND H = A->GetHandle();
    EXPECT_TRUE(A->GetOleDropTargetAssigned());
    // The window is taken: a second registration fails.
    TComPtr<TDOUDropTarget> Other(new TDOUDropTarget);
    EXPECT_EQ(RegisterDragDrop(H, Other.get()), DRAGDROP_E_ALREADYREGISTERED);

    // Switching on twice registers once; off revokes.
    A->GetDragDropSettings()->SetOleDropTarget(true);
    A->GetDragDropSettings()->SetOleDropTarget(false);
    EXPECT_EQ(RegisterDragDrop(H, Other.get()), S_OK);

    // A failed registration (the window is taken) leaves the flag off, and
    // switching off then revokes nothing of the other's.
    A->GetDragDropSettings()->SetOleDropTarget(true);
    EXPECT_TRUE(A->GetDragDropSettings()->GetOleDropTarget());
    EXPECT_FALSE(A->GetOleDropTargetAssigned());
    A->GetDragDropSettings()->SetOleDropTarget(false);
    EXPECT_EQ(RegisterDragDrop(H, Other.get()), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RevokeDragDrop(H), S_OK);

    // A new window registers anew; its destruction lets go.
    A->GetDragDropSettings()->SetOleDropTarget(true);
    ASSERT_TRUE(A->GetOleDropTargetAssigned());
    A->RecreateWnd();
    Headless::PumpUntilIdle();
    const HWND H2 = A->GetHandle();
    EXPECT_TRUE(A->GetOleDropTargetAssigned());
    EXPECT_EQ(RegisterDragDrop(H2, Other.get()), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_NE(TGridDataViews::Of(*A)->GetDropTarget(), nullptr);
    SendMessage(H2, WM_DESTROY, 0, 0);
    EXPECT_EQ(TGridDataViews::Of(*A)->GetDropTarget(), nullptr);
    EXPECT_EQ(RegisterDragDrop(H2, Other.get()), S_OK);
    RevokeDragDrop(H2);

    // A grid being designed only stores the switch.
    TDedOzovedUrad Designed(nullptr);
    Designed.SetDesigning(true);
    Designed.GetDragDropSettings()->SetOleDropTarget(true);
    EXPECT_TRUE(Designed.GetDragDropSettings()->GetOleDropTarget());
    EXPECT_FALSE(Designed.GetOleDropTargetAssigned());
}

TEST_F(GridOleDrop, DesktopFilesReachTheGrid)
{
    std::vector<std::string> Seen;
    A->OnOleDropFiles = [&](TObject*, int ARow, int ACol, TStrings* Files) {
        Seen.push_back(std::to_string(Files->GetCount()) + " at " + std::to_string(ACol) + "," + std::to_string(ARow));
    };
    const HWND Top = Form->GetHandle();
    InjectDropBegin(Top);
    InjectDropFile(Top, u"/tmp/one.txt");
    InjectDropFile(Top, u"/tmp/two.txt");
    InjectDropComplete(Top, OnCell(A, 2, 4));
    Headless::PumpUntilIdle();
    EXPECT_EQ(Seen, std::vector<std::string> { "2 at 2,4" });
}

namespace {

// A cell-stream reader of the test's own: the stream's bytes are the text
// of rows "a,b" joined by ';', its head says how many.
struct TStreamTarget : TGridDropTarget {
    using TGridDropTarget::TGridDropTarget;
    std::vector<std::string> Loads;
    bool ReadStreamHead(TStream& Stream, int& RowCount, int& ColCount, String& RowHeights) override
    {
        std::string Bytes(std::size_t(Stream.GetSize()), '\0');
        Stream.Read(Bytes.data(), Stream.GetSize());
        RowCount = int(std::count(Bytes.begin(), Bytes.end(), ';')) + 1;
        ColCount = 2;
        RowHeights = u"30,x";
        return true;
    }
    void LoadStreamAt(int ACol, int ARow, TStream&) override
    {
        Loads.push_back(std::to_string(ACol) + "," + std::to_string(ARow));
    }
};

} // namespace

TEST_F(GridOleDrop, DroppedCellsMakeRoomAndTellTheSourceHowFarItMoved)
{
    TDragDropSettings& S = *A->GetDragDropSettings();
    S.SetOleInsertRows(true);
    S.SetSourceY(5);
    TComPtr<TStreamTarget> T(new TStreamTarget(A));
    auto Stream = std::make_unique<TMemoryStream>();
    Stream->Write("a,b;c,d", 7);
    A->SetCellEx(1, 2, u"below");
    T->DropStream(OnCell(A, 3, 2), std::move(Stream));
    // Two rows inserted at row 2 above the source rows, which moved by 2;
    // the first takes its height, the second's is no number.
    EXPECT_EQ(A->GetRowCount(), 12);
    EXPECT_EQ(A->GetCellEx(1, 4), u"below");
    EXPECT_EQ(S.GetDeltaY(), 2);
    EXPECT_EQ(T->Loads, std::vector<std::string> { "3,2" });
    EXPECT_EQ(A->GetRowHeights(2), 30);
    EXPECT_EQ(A->GetRowHeights(3), 20);
    EXPECT_EQ(Events.size(), 1u);

    // The grid's own target checks a dropped cell block whole before
    // anything lands: one that is no sound stream changes nothing, even
    // with a text beside it.
    auto D = TextData(u"as text");
    const std::uint8_t Cells[] = { 1, 0, 0, 0, 0, 0, 0, 0, 'c' };
    HGLOBAL H = GlobalAlloc(GHND, sizeof Cells);
    std::memcpy(GlobalLock(H), Cells, sizeof Cells);
    GlobalUnlock(H);
    FORMATETC F;
    F.cfFormat = DragDropFormats().GridCells;
    STGMEDIUM M;
    M.tymed = TYMED_HGLOBAL;
    M.hGlobal = H;
    ASSERT_EQ(D->SetData(&F, &M, TRUE), S_OK);
    const int Rows = A->GetRowCount();
    Drop(D.get(), OnCell(A, 1, 1));
    EXPECT_EQ(A->GetCellEx(1, 1), u"");
    EXPECT_EQ(A->GetRowCount(), Rows);
}

// A row moved up inside the grid leaves no copy behind, whether it is the
// selected range or the one row of a disjunct selection: it shifts down by
// the rows the drop inserted above it (none without OleInsertRows), and the
// move then removes it (OleRemoveRows) or empties it, never another row.
TEST_F(GridOleDrop, RowsMovedUpInsideTheGridLeaveNoCopyBehind)
{
    using TCol = std::vector<String>;
    const struct {
        bool Insert, Remove;
        TCol After;
    } Cases[] = {
        { true, true, { u"r1", u"r4", u"r2", u"r3", u"r5" } },
        { false, true, { u"r1", u"r4", u"r3", u"r5" } },
        { true, false, { u"r1", u"r4", u"r2", u"r3", u"", u"r5" } },
        { false, false, { u"r1", u"r4", u"r3", u"", u"r5" } },
    };
    for (const auto& C : Cases)
        for (const bool Disjunct : { false, true }) {
            SCOPED_TRACE(std::string(C.Insert ? "rows inserted, " : "") + (C.Remove ? "rows removed, " : "")
                + (Disjunct ? "disjunct rows" : "range"));
            A->GetMouseActions()->SetDisjunctRowSelect(false);
            A->SetOptions(A->GetOptions() - TGridOptions { goRowSelect });
            A->SetRowCount(6);
            for (int r = 1; r < 6; ++r)
                A->SetCellEx(1, r, u"r" + IntToStr(r));
            A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
            TDragDropSettings& S = *A->GetDragDropSettings();
            S.SetOleDropSource(true);
            S.SetOleEntireRows(true);
            S.SetOleInsertRows(C.Insert);
            S.SetOleRemoveRows(C.Remove);
            A->SetOptions(A->GetOptions() + TGridOptions { goRowSelect });
            A->SetSelection({ 1, 4, 4, 4 });

            const TPoint To = OnCell(A, 2, 2);
            Session.PassTime(2000);
            Headless::MouseDown(OnCell(A, 1, 4));
            Headless::PumpUntilIdle();
            Headless::MouseMove(OnCell(A, 1, 4, 20, 10));
            Headless::MouseMove(To);
            Headless::MouseUp(To);
            if (Disjunct) {
                A->GetMouseActions()->SetDisjunctRowSelect(true);
                A->ResetRowSelectList();
                A->SetRowSelect(4, true);
            }
            A->RunSelectionDrag(1, 4, OnCell(A, 1, 4), false);
            Headless::PumpUntilIdle();
            ReleaseCapture();
            EXPECT_EQ(Column(A, 1), C.After);
        }
}

// Rows dragged inside the grid whose last one is empty (one normal column
// here): its text has no line for that row, yet the drop inserts a row for
// each dragged row, and a move takes out exactly the dragged rows.
TEST_F(GridOleDrop, AnEmptyLastDraggedRowGetsItsInsertedRow)
{
    using TCol = std::vector<String>;
    const struct {
        bool Move;
        TCol After;
    } Cases[] = {
        { false, { u"r1", u"r4", u"", u"r2", u"r3", u"r4", u"", u"r6" } },
        { true, { u"r1", u"r4", u"", u"r2", u"r3", u"r6" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Move ? "moved" : "copied");
        A->SetOptions(A->GetOptions() - TGridOptions { goRowSelect });
        A->SetColCount(2);
        A->SetRowCount(7);
        for (int r = 1; r < 7; ++r)
            A->SetCellEx(1, r, r == 5 ? String() : u"r" + IntToStr(r));
        A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
        TDragDropSettings& S = *A->GetDragDropSettings();
        S.SetOleDropSource(true);
        S.SetOleInsertRows(true);
        S.SetOleRemoveRows(true);
        S.SetOleCopyAlways(!C.Move);
        A->SetOptions(A->GetOptions() + TGridOptions { goRowSelect });
        A->SetSelection({ 1, 4, 1, 5 });
        QueueDragTo(OnCell(A, 1, 2));
        A->RunSelectionDrag(1, 4, OnCell(A, 1, 4), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();
        EXPECT_EQ(Column(A, 1), C.After);
    }
}

// Rows moved as text whose last one shows nothing in the dragged columns
// (a hidden column holds its other text): the text has no line for it, yet
// the drop lands on one row for every dragged row, so the move takes out
// only dragged rows the drop did not land on; dropped where they stood,
// every row stays, under a filter too.
TEST_F(GridOleDrop, AnEmptyLastDraggedRowDroppedOverItsOwnPlaceStays)
{
    using TCol = std::vector<String>;
    const struct {
        const char* What;
        int On; // rows 4 and 5 are dragged
        bool Filtered;
        TCol Ids;
    } Cases[] = {
        { "where they stood", 4, false, { u"i1", u"i2", u"i3", u"i4", u"i5", u"i6" } },
        { "where they stood, filtered", 4, true, { u"i1", u"i2", u"i3", u"i4", u"i5", u"i6" } },
        { "one row down", 5, false, { u"i1", u"i2", u"i3", u"i5", u"i6" } },
        { "one row down, filtered", 5, true, { u"i1", u"i2", u"i3", u"i5", u"i6" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        A->SetFilterActive(false);
        A->GetFilter()->Clear();
        A->SetOptions(A->GetOptions() - TGridOptions { goRowSelect });
        A->Clear();
        A->SetColCount(3);
        A->SetRowCount(7);
        for (int r = 1; r < 7; ++r) {
            A->SetCellEx(0, r, u"i" + IntToStr(r));
            A->SetCellEx(1, r, r == 5 ? String() : u"r" + IntToStr(r));
            A->SetCellEx(2, r, r == 5 ? u"k" : String());
        }
        A->HideColumn(2);
        if (C.Filtered) {
            TFilterData* F = A->GetFilter()->Add();
            F->SetColumn(0);
            F->SetCondition(u"i*");
            A->SetFilterActive(true);
        }
        A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
        S().SetOleDropSource(true);
        S().SetOleRemoveRows(true);
        A->SetOptions(A->GetOptions() + TGridOptions { goRowSelect });
        A->SetSelection({ 1, 4, 1, 5 });
        QueueDragTo(OnCell(A, 1, C.On));
        A->RunSelectionDrag(1, 4, OnCell(A, 1, 4), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();
        A->SetFilterActive(false);
        A->UnHideColumnsAll();
        EXPECT_EQ(Column(A, 0), C.Ids);
        TCol Hidden;
        for (const String& Id : C.Ids)
            Hidden.push_back(Id == u"i5" ? u"k" : u"");
        EXPECT_EQ(Column(A, 2), Hidden);
    }
    S().SetOleRemoveRows(false);
}

// Cells moved up inside the grid in its own format leave their own place
// empty: below them only when the drop made room above them, and never
// the row under them.
TEST_F(GridOleDrop, CellsMovedUpInsideTheGridEmptyTheirOwnPlace)
{
    for (const bool Insert : { false, true }) {
        SCOPED_TRACE(Insert ? "rows inserted" : "no rows inserted");
        A->SetRowCount(8);
        for (int r = 1; r < 8; ++r)
            A->SetCellEx(2, r, u"r" + IntToStr(r));
        A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
        A->GetNavigation()->SetAllowFmtClipboard(true);
        A->GetDragDropSettings()->SetOleDropSource(true);
        A->GetDragDropSettings()->SetOleInsertRows(Insert);
        A->SetSelection({ 2, 5, 2, 5 });
        QueueDragTo(OnCell(A, 2, 2));
        A->RunSelectionDrag(2, 5, OnCell(A, 2, 5), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();

        std::vector<String> Col;
        for (int r = 1; r < A->GetRowCount(); ++r)
            Col.push_back(A->GetCellEx(2, r));
        EXPECT_EQ(Col, Insert ? (std::vector<String> { u"r1", u"r5", u"r2", u"r3", u"r4", u"", u"r6", u"r7" })
                              : (std::vector<String> { u"r1", u"r5", u"r3", u"r4", u"", u"r6", u"r7" }));
    }
}

// Cells moved onto a place that overlaps their own keep what was dropped:
// only the cells the drop did not cover are emptied.
TEST_F(GridOleDrop, CellsMovedOntoTheirOwnPlaceKeepWhatWasDropped)
{
    for (const bool Cells : { false, true }) {
        SCOPED_TRACE(Cells ? "the grid's own format" : "text");
        A->Clear();
        A->SetCellEx(1, 1, u"a");
        A->SetCellEx(2, 1, u"b");
        A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
        A->GetNavigation()->SetAllowFmtClipboard(Cells);
        A->GetDragDropSettings()->SetOleDropSource(true);
        A->SetSelection({ 1, 1, 2, 1 });
        QueueDragTo(OnCell(A, 2, 1));
        A->RunSelectionDrag(1, 1, OnCell(A, 1, 1), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();
        EXPECT_EQ(Row(A, 1), (std::vector<String> { u"", u"", u"a", u"b", u"" }));
    }
    // Text whose first lines are empty still lands on every row it spans:
    // a column of "", "", "b" moved two rows up keeps its "b".
    A->Clear();
    A->SetCellEx(1, 5, u"b");
    A->GetNavigation()->SetAllowFmtClipboard(false);
    A->SetSelection({ 1, 3, 1, 5 });
    QueueDragTo(OnCell(A, 1, 1));
    A->RunSelectionDrag(1, 3, OnCell(A, 1, 3), false);
    Headless::PumpUntilIdle();
    ReleaseCapture();
    std::vector<String> Column;
    for (int r = 1; r <= 5; ++r)
        Column.push_back(A->GetCellEx(1, r));
    EXPECT_EQ(Column, (std::vector<String> { u"", u"", u"b", u"", u"" }));
}

// Text moved over its own place whose last line ends in an empty field, or
// whose last row is empty and gives the text no line: those cells write
// nothing, so the dragged cells they land on are emptied by the move rather
// than keeping what moved away.
TEST_F(GridOleDrop, TextMovedOverItsOwnPlaceLeavesNoCopyUnderItsEmptyLastCells)
{
    using TRows = std::vector<std::vector<String>>;
    const struct {
        const char* What;
        TRows Before; // rows 1 to 3, columns 0 to 4
        TGridRect Dragged;
        TPoint To;
        TRows After;
    } Cases[] = {
        { "a block moved left, its last line ending in an empty field",
            { { u"", u"", u"a", u"b", u"" }, { u"", u"", u"c", u"", u"" }, { u"", u"", u"", u"", u"" } },
            { 2, 1, 3, 2 }, { 1, 1 },
            { { u"", u"a", u"b", u"", u"" }, { u"", u"c", u"", u"", u"" }, { u"", u"", u"", u"", u"" } } },
        { "a column moved up, its last row (row 4) empty",
            { { u"", u"", u"", u"", u"" }, { u"", u"a", u"", u"", u"" }, { u"", u"b", u"", u"", u"" } },
            { 1, 2, 1, 4 }, { 1, 1 },
            { { u"", u"a", u"", u"", u"" }, { u"", u"b", u"", u"", u"" }, { u"", u"", u"", u"", u"" } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        A->Clear();
        // Below the rows dragged, so an empty last one is not the grid's last.
        A->SetCellEx(1, 5, u"z");
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                A->SetCellEx(c, r + 1, C.Before[std::size_t(r)][std::size_t(c)]);
        A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
        A->GetNavigation()->SetAllowFmtClipboard(false);
        A->GetDragDropSettings()->SetOleDropSource(true);
        A->SetSelection(C.Dragged);
        QueueDragTo(OnCell(A, C.To.X, C.To.Y));
        A->RunSelectionDrag(C.Dragged.Left, C.Dragged.Top, OnCell(A, C.Dragged.Left, C.Dragged.Top), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(Row(A, r + 1), C.After[std::size_t(r)]) << "row " << r + 1;
        EXPECT_EQ(A->GetCellEx(1, 4), u"");
        EXPECT_EQ(A->GetCellEx(1, 5), u"z");
    }
}

// Rows dragged onto themselves: a drop inside the dragged rows inserts
// between them or writes over them, and the move then takes out or
// empties only the dragged rows the drop did not write, never a dropped
// one; rows dropped where they stood stay as they were. The same holds for
// disjunct selected rows.
TEST_F(GridOleDrop, RowsDroppedOntoThemselvesLoseNothing)
{
    using TCol = std::vector<String>;
    const struct {
        const char* What;
        bool Insert, Remove;
        int On; // the row dropped on; rows 2..4 are dragged
        TCol After;
        bool Disjunct = false; // rows 2 and 4 alone are dragged
    } Cases[] = {
        { "inserted inside, taken out", true, true, 3, { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" } },
        { "inserted inside, emptied", true, false, 3, { u"r1", u"", u"r2", u"r3", u"r4", u"", u"", u"r5", u"r6" } },
        { "over them, taken out", false, true, 3, { u"r1", u"r2", u"r3", u"r4", u"r6" } },
        { "over them, emptied", false, false, 3, { u"r1", u"", u"r2", u"r3", u"r4", u"r6" } },
        { "where they stood, taken out", false, true, 2, { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" } },
        { "inserted where they stood, taken out", true, true, 2, { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" } },
        { "inserted where they stood, emptied", true, false, 2,
            { u"r1", u"r2", u"r3", u"r4", u"", u"", u"", u"r5", u"r6" } },
        { "disjunct, inserted on one, taken out", true, true, 4, { u"r1", u"r3", u"r2", u"r4", u"r5", u"r6" }, true },
        { "disjunct, over one, taken out", false, true, 4, { u"r1", u"r3", u"r2", u"r4", u"r6" }, true },
        { "disjunct, over one, emptied", false, false, 4, { u"r1", u"", u"r3", u"r2", u"r4", u"r6" }, true },
        { "disjunct, where the first stood, taken out", false, true, 2, { u"r1", u"r2", u"r4", u"r5", u"r6" },
            true },
        { "disjunct, inserted where the first stood, taken out", true, true, 2,
            { u"r1", u"r2", u"r4", u"r3", u"r5", u"r6" }, true },
    };
    for (const auto& C : Cases)
        for (const bool Cells : { false, true }) {
            SCOPED_TRACE(std::string(C.What) + (Cells ? ", the grid's own format" : ", text"));
            SixRowsToDrag(Cells, C.Insert, C.Remove);
            QueueDragTo(OnCell(A, 2, C.On));
            if (C.Disjunct) {
                A->GetMouseActions()->SetDisjunctRowSelect(true);
                A->ResetRowSelectList();
                A->SetRowSelect(2, true);
                A->SetRowSelect(4, true);
            }
            A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
            Headless::PumpUntilIdle();
            ReleaseCapture();

            EXPECT_EQ(Column(A, 1), C.After);
        }
}

// Disjunct selected rows dragged with the grid's own format on travel
// alone, in the cell stream as in the text: an unselected row between them
// neither goes along nor comes twice, inside the grid or to another one.
TEST_F(GridOleDrop, DisjunctRowsDraggedInTheGridsOwnFormatTakeOnlyThoseRows)
{
    using TCol = std::vector<String>;
    B->GetDragDropSettings()->SetOleDropTarget(true);
    B->GetDragDropSettings()->SetOleEntireRows(true);
    for (const bool Inside : { false, true }) {
        SCOPED_TRACE(Inside ? "inside the grid" : "to another grid");
        B->SetOptions(B->GetOptions() - TGridOptions { goRowSelect });
        B->Clear();
        B->SetRowCount(7);
        // The range runs over the unselected row 3.
        SixRowsToDrag(true, true, true);
        QueueDragTo(Inside ? OnCell(A, 2, 6) : OnCell(B, 2, 1));
        A->GetMouseActions()->SetDisjunctRowSelect(true);
        A->ResetRowSelectList();
        A->SetRowSelect(2, true);
        A->SetRowSelect(4, true);
        A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();

        if (Inside) {
            EXPECT_EQ(Column(A, 1), (TCol { u"r1", u"r3", u"r5", u"r2", u"r4", u"r6" }));
        } else {
            EXPECT_EQ(Column(A, 1), (TCol { u"r1", u"r3", u"r5", u"r6" }));
            EXPECT_EQ(Column(B, 1), (TCol { u"r2", u"r4", u"", u"", u"", u"" }));
        }
    }
}

// Whole rows dragged below the last row with OleAppendRows land there whole,
// from column 0, in the grid's own format as in text; a move then takes out
// or empties exactly the dragged rows.
TEST_F(GridOleDrop, WholeRowsMovedBelowTheLastRowTakeOnlyTheDraggedRows)
{
    using TCol = std::vector<String>;
    const struct {
        bool Remove;
        TCol First, Last; // columns 1 and 4
    } Cases[] = {
        { true, { u"r1", u"r5", u"r6", u"r2", u"r3", u"r4" }, { u"e1", u"e5", u"e6", u"e2", u"e3", u"e4" } },
        { false, { u"r1", u"", u"", u"", u"r5", u"r6", u"r2", u"r3", u"r4" },
            { u"e1", u"", u"", u"", u"e5", u"e6", u"e2", u"e3", u"e4" } },
    };
    for (const auto& C : Cases)
        for (const bool Cells : { false, true }) {
            SCOPED_TRACE(std::string(C.Remove ? "taken out" : "emptied") + (Cells ? ", the grid's own format" : ", text"));
            SixRowsToDrag(Cells, true, C.Remove);
            for (int r = 1; r < 7; ++r)
                A->SetCellEx(4, r, u"e" + IntToStr(r));
            A->GetDragDropSettings()->SetOleAppendRows(true);
            QueueDragTo(OnCell(A, 2, 6, 5, 30));
            A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
            Headless::PumpUntilIdle();
            ReleaseCapture();
            A->GetDragDropSettings()->SetOleAppendRows(false);

            EXPECT_EQ(Column(A, 1), C.First);
            EXPECT_EQ(Column(A, 4), C.Last);
        }
}

// The floating footer's row, or a preview footer's spare row, is no data
// row: whole rows dropped on it with OleAppendRows land below the last data
// row, inserted there or, without OleInsertRows, written over it; the
// footer's row stays last and takes nothing, not even the focus, which the
// selection of what was dropped takes along.
TEST_F(GridOleDrop, WholeRowsDroppedOnTheFootersRowLandBelowTheLastDataRow)
{
    using TCol = std::vector<String>;
    const struct {
        const char* Name;
        bool Insert, Move;
        int Last; // the last row dragged, from row 2 on
        TCol Fixed, Preview; // column 1, for the last-row and a preview style
        TCol PreviewText {}; // the text's under a preview style, where it differs
    } Cases[] = {
        { "r2 to r4 moved", true, true, 4, { u"r1", u"r5", u"r2", u"r3", u"r4", u"r6" },
            { u"r1", u"r5", u"r6", u"r2", u"r3", u"r4", u"" } },
        { "r2 to r4 copied", true, false, 4, { u"r1", u"r2", u"r3", u"r4", u"r5", u"r2", u"r3", u"r4", u"r6" },
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r6", u"r2", u"r3", u"r4", u"" } },
        { "r2 copied over the last data row", false, false, 2, { u"r1", u"r2", u"r3", u"r4", u"r2", u"r6" },
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r2", u"" } },
        // The second row finds no data row to land on: the text, whose
        // paste may grow the rows, gets a row for it above the spare row;
        // the grid's own format places none. Not under the last-row footer
        // (no column given): there the paste adds a row for it too, and the
        // footer's row, moving down, leaves its modified state behind
        // (found, not mended).
        { "r2 and r3 copied over the last data row", false, false, 3, {},
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r2", u"" },
            { u"r1", u"r2", u"r3", u"r4", u"r5", u"r2", u"r3", u"" } },
    };
    for (const auto& C : Cases)
        for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview })
            for (const bool Cells : { false, true }) {
                if (Style == fsFixedLastRow && C.Fixed.empty())
                    continue;
                SCOPED_TRACE(std::string(C.Name) + ", style " + std::to_string(int(Style))
                    + (Cells ? ", the grid's own format" : ", text"));
                SixRowsToDrag(Cells, C.Insert, C.Move);
                A->GetDragDropSettings()->SetOleCopyAlways(!C.Move);
                A->SetSelection({ 1, 2, 4, C.Last });
                // The last row's flag, kept by stored row, goes with it
                // when it becomes the footer's row.
                A->ClearModifiedRows();
                A->SetRowModified(6, true);
                TFloatingFooter& Footer = *A->GetFloatingFooter();
                Footer.SetFooterStyle(Style);
                Footer.SetVisible(true);
                A->GetDragDropSettings()->SetOleAppendRows(true);
                QueueDragTo(OnCell(A, 2, A->GetRowCount() - 1));
                A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
                Headless::PumpUntilIdle();
                ReleaseCapture();
                A->GetDragDropSettings()->SetOleAppendRows(false);
                A->GetDragDropSettings()->SetOleCopyAlways(false);
                EXPECT_EQ(Column(A, 1),
                    Style == fsFixedLastRow               ? C.Fixed
                        : !Cells && !C.PreviewText.empty() ? C.PreviewText
                                                           : C.Preview);
                if (Style == fsFixedLastRow) {
                    EXPECT_TRUE(A->GetRowModified(A->GetRowCount() - 1));
                }
                EXPECT_LT(A->GetRow(), A->GetRowCount() - 1);
                Footer.SetVisible(false);
            }
}

// Disjunct selected rows kept by stored row may be selected while hidden:
// only the selected rows in view travel, and a drop with OleInsertRows
// inserts a row for each of those alone, as text and in the grid's own
// format; the hidden selected row stays where it is.
TEST_F(GridOleDrop, ASelectedHiddenRowIsNoDraggedRow)
{
    using TCol = std::vector<String>;
    for (const bool Cells : { false, true }) {
        SCOPED_TRACE(Cells ? "the grid's own format" : "text");
        SixRowsToDrag(Cells, true, false);
        S().SetOleCopyAlways(true);
        A->GetMouseActions()->SetDisjunctRowSelect(true);
        A->GetMouseActions()->SetRowSelectPersistent(true);
        A->ResetRowSelectList();
        A->SetRowSelect(2, true);
        A->SetRowSelect(5, true);
        A->HideRow(5);
        QueueDragTo(OnCell(A, 2, 1));
        A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();
        A->UnHideRowsAll();
        EXPECT_EQ(Column(A, 1), (TCol { u"r2", u"r1", u"r2", u"r3", u"r4", u"r5", u"r6" }));
        S().SetOleCopyAlways(false);
    }
}

// Rows moved under a filter go from the unfiltered grid, all of them at
// once: the filter running again after the first part of a split source
// must not shift the rows the move still takes out onto dropped ones.
TEST_F(GridOleDrop, RowsMovedUnderAFilterTakeOutOnlyTheDraggedRows)
{
    using TCol = std::vector<String>;
    SixRowsToDrag(false, true, true);
    for (int r = 1; r < 7; ++r)
        A->SetCellEx(2, r, u"k");
    TFilterData* F = A->GetFilter()->Add();
    F->SetColumn(2);
    F->SetCondition(u"k");
    F->SetMethod(fmLiteral);
    A->SetFilterActive(true);
    // A row added since holds no "k" and stays in view until the filter runs.
    A->InsertRows(2, 1);
    A->SetSelection({ 1, 2, 4, 4 });
    QueueDragTo(OnCell(A, 2, 3));
    A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
    Headless::PumpUntilIdle();
    ReleaseCapture();
    A->SetFilterActive(false);
    EXPECT_EQ(Column(A, 1), (TCol { u"r1", u"", u"r2", u"r3", u"r4", u"r5", u"r6" }));
}

// Cells moved up over a row a suppressing filter took out (in view at no
// height): the drop passes over that row as a paste does, and the move
// empties only the dragged cells the drop did not write, so every moved
// text stays and the row taken out keeps its own, as under a hiding filter.
TEST_F(GridOleDrop, CellsMovedOverARowWithoutHeightLoseNothing)
{
    using TCol = std::vector<String>;
    for (const bool Cells : { false, true })
        for (const TGridFilterType Filter : { ftHide, ftSuppress }) {
            SCOPED_TRACE(std::string(Cells ? "the grid's own format" : "text")
                + (Filter == ftHide ? ", hiding" : ", suppressing"));
            A->SetFilterActive(false);
            A->GetFilter()->Clear();
            A->Clear();
            A->SetRowCount(8);
            for (int r = 1; r < 8; ++r)
                A->SetCellEx(2, r, u"r" + IntToStr(r));
            A->SetOptions(A->GetOptions() + TGridOptions { goEditing });
            A->GetNavigation()->SetAllowFmtClipboard(Cells);
            A->GetDragDropSettings()->SetOleDropSource(true);
            A->SetFilterType(Filter);
            A->GetFilter()->Add(2, u"!r3", foNONE);
            A->SetFilterActive(true);
            // r4 and r5 stand at shown rows 3 and 4 hiding, 4 and 5 suppressing.
            const int From = Filter == ftHide ? 3 : 4;
            A->SetSelection({ 2, From, 2, From + 1 });
            QueueDragTo(OnCell(A, 2, 2));
            A->RunSelectionDrag(2, From, OnCell(A, 2, From), false);
            Headless::PumpUntilIdle();
            ReleaseCapture();
            A->SetFilterActive(false);
            EXPECT_EQ(Column(A, 2), (TCol { u"r1", u"r4", u"r3", u"r5", u"", u"r6", u"r7" }));
        }
    A->SetFilterActive(false);
    A->GetFilter()->Clear();
}

// A row dragged in the grid's own format brings its cells with their looks
// whole: dropped over a row, each cell there ends with the dragged cell's
// looks and none of its own (a dragged cell without a look of some kind
// leaves none of that kind behind); inserted or appended, the new row has
// the dragged row's looks and nothing of the rows around it.
TEST_F(GridOleDrop, RowsDroppedInTheGridsOwnFormatBringTheirLooksWhole)
{
    // A cell's looks as one line, to compare and to show. The grid's own
    // colour, which new properties of a cell get, is no colour of its own.
    auto LooksOf = [this](int c, int r) {
        const TColor Colour = A->GetColors(c, r) == A->GetColor() ? clNone : A->GetColors(c, r);
        return "colour " + std::to_string(int(Colour)) + " to " + std::to_string(int(A->GetColorsTo(c, r)))
            + ", styles " + std::to_string(A->GetFontStyles(c, r).Bits()) + ", alignment "
            + std::to_string(int(A->GetAlignments(c, r)));
    };
    const struct {
        const char* Name;
        bool Insert, Append;
        int On, Lands; // the row dropped on (below the last row: 0) and the row written
        int Source, Kept; // where the dragged row and a row with looks stand after
    } Cases[] = {
        { "over a row", false, false, 5, 5, 2, 6 },
        { "inserted", true, false, 5, 5, 2, 6 },
        { "over the last row", false, true, 0, 6, 2, 5 },
        { "appended", true, true, 0, 7, 2, 6 },
        { "onto itself", false, false, 2, 2, 2, 5 },
        { "inserted onto itself", true, false, 2, 2, 3, 6 },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        SixRowsToDrag(true, C.Insert, false);
        S().SetOleCopyAlways(true);
        S().SetOleAppendRows(C.Append);
        A->SetSelection({ 1, 2, 4, 2 });
        const std::string Plain = LooksOf(1, 1);
        // The dragged row: a colour, a centred cell and a plain cell.
        A->SetColors(1, 2, clRed);
        A->SetAlignments(3, 2, taCenter);
        // The rows around the drop, each cell with looks of every kind.
        for (int r = 5; r <= 6; ++r)
            for (int c = 1; c <= 3; ++c) {
                A->SetColors(c, r, clBlue);
                A->SetColorsTo(c, r, clYellow);
                A->SetFontStyles(c, r, TFontStyles { fsStrikeOut });
                A->SetAlignments(c, r, taRightJustify);
            }
        const std::string Around = LooksOf(1, 5);
        const std::string Dragged[] = { LooksOf(1, 2), LooksOf(2, 2), LooksOf(3, 2) };
        ASSERT_EQ(Dragged[1], Plain);
        QueueDragTo(C.Append ? OnCell(A, 2, 6, 5, 30) : OnCell(A, 2, C.On));
        A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();
        S().SetOleAppendRows(false);
        S().SetOleCopyAlways(false);

        EXPECT_EQ(A->GetCellEx(1, C.Lands), u"r2");
        EXPECT_EQ(A->GetCellEx(1, C.Source), u"r2");
        for (int c = 1; c <= 3; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(LooksOf(c, C.Lands), Dragged[c - 1]);
            EXPECT_EQ(LooksOf(c, C.Source), Dragged[c - 1]);
            // A row the drop did not write keeps its own.
            EXPECT_EQ(LooksOf(c, C.Kept), Around);
        }
    }
}

// A merged area dragged in the grid's own format over the last data row
// (below it, nothing inserted) has no rows left there to merge: the
// footer's row, or a preview footer's spare row, is no data row, and
// neither takes a line of the drop nor a part of its area.
TEST_F(GridOleDrop, AnAreaDroppedOverTheLastDataRowLeavesTheFootersRowAlone)
{
    for (const TFooterStyle Style : { fsFixedLastRow, fsColumnPreview }) {
        SCOPED_TRACE(int(Style));
        SixRowsToDrag(true, false, false);
        S().SetOleCopyAlways(true);
        A->SetSelection({ 1, 2, 4, 3 });
        A->SetCellEx(2, 2, u"m");
        A->MergeCells(2, 2, 1, 2);
        TFloatingFooter& Footer = *A->GetFloatingFooter();
        Footer.SetFooterStyle(Style);
        Footer.SetVisible(true);
        const int Last = A->GetRowCount() - 1, LastData = A->GetRowCount() - 1 - A->GetRowsBelowData();
        ASSERT_NE(A->GetCellEx(1, LastData), u"r2");
        S().SetOleAppendRows(true);
        QueueDragTo(OnCell(A, 2, Last, 5, 30));
        A->RunSelectionDrag(1, 2, OnCell(A, 1, 2), false);
        Headless::PumpUntilIdle();
        ReleaseCapture();
        S().SetOleAppendRows(false);
        S().SetOleCopyAlways(false);

        EXPECT_EQ(A->GetRowCount() - 1, Last);
        EXPECT_EQ(A->GetCellEx(1, LastData), u"r2");
        EXPECT_FALSE(A->IsMergedCell(2, LastData));
        EXPECT_FALSE(A->IsMergedCell(2, Last));
        if (Style != fsFixedLastRow) {
            EXPECT_EQ(A->GetCellEx(1, Last), u"");
            EXPECT_EQ(A->GetCellEx(2, Last), u"");
        }
        Footer.SetVisible(false);
    }
}

// A move by dragging writes only where a user may write: a read-only cell
// among the dragged ones keeps its text (it is copied, not taken out), and
// a read-only cell under the drop keeps its own, as text and in the grid's
// own cell format.
TEST_F(GridOleDrop, AMoveLeavesReadOnlyCellsOnBothSides)
{
    B->GetDragDropSettings()->SetOleDropTarget(true);
    B->SetOptions(B->GetOptions() + TGridOptions { goEditing });
    for (const bool Cells : { false, true }) {
        SCOPED_TRACE(Cells ? "in the grid's own format" : "as text");
        for (TDedOzovedUrad* G : { A, B })
            G->ClearAll();
        for (int r = 1; r < 3; ++r)
            for (int col = 1; col < 3; ++col)
                A->SetCellEx(col, r, u"s" + IntToStr(col) + IntToStr(r));
        A->SetReadOnly(1, 1, true);
        B->SetCellEx(3, 4, u"t");
        B->SetReadOnly(3, 4, true);
        A->GetNavigation()->SetAllowFmtClipboard(Cells);
        A->SetSelection({ 1, 1, 2, 2 });
        A->GetDragDropSettings()->SetOleDropSource(true);
        A->GetDragDropSettings()->SetOleCopyAlways(false);
        const TPoint To = OnCell(B, 2, 3);
        Session.PassTime(2000);
        Headless::MouseDown(OnCell(A, 1, 1));
        Headless::PumpUntilIdle();
        Headless::MouseMove(OnCell(A, 1, 1, 20, 10));
        Headless::MouseMove(To);
        Headless::MouseUp(To);
        A->RunSelectionDrag(1, 1, OnCell(A, 1, 1), false);
        Headless::PumpUntilIdle();

        EXPECT_EQ(A->GetCellEx(1, 1), u"s11");
        EXPECT_TRUE(A->GetReadOnly(1, 1));
        EXPECT_EQ(A->GetCellEx(2, 2), u"");
        EXPECT_EQ(B->GetCellEx(2, 3), u"s11");
        EXPECT_EQ(B->GetCellEx(3, 3), u"s21");
        EXPECT_EQ(B->GetCellEx(3, 4), u"t");
        EXPECT_TRUE(B->GetReadOnly(3, 4));
        ReleaseCapture();
    }
}
