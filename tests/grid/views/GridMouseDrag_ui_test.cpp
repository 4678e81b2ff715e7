// Drags of the selection by the mouse from an editable grid, walked as a
// hand walks them: a press inside the selection, a move with the button
// down that starts the drag, the rest of the way and the release (or Esc)
// taken by the drag loop; then what the user does next: the pointer
// crossing the grid, Delete, Enter.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

using TTexts = std::vector<String>;

// Two editable grids one above the other, each of stored columns row
// header, id, qty, cost (hidden), price, note; A holds rows K001..K009,
// whose cost is empty in row 4 alone.
struct GridMouseDrag : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* A = nullptr;
    TDedOzovedUrad* B = nullptr;
    static constexpr int Id = 1, Qty = 2, Cost = 3, Price = 4, Note = 5;
    // The stored column of each shown one.
    static constexpr int Stored[] = { 0, Id, Qty, Price, Note };

    TDedOzovedUrad* MakeGrid(int Top)
    {
        auto* G = new TDedOzovedUrad(Form.get());
        G->SetParent(Form.get());
        G->SetBounds(10, Top, 520, 236);
        G->SetDefaultColWidth(90);
        G->SetDefaultRowHeight(20);
        G->SetColCount(6);
        G->SetRowCount(10);
        G->SetOptions(G->GetOptions() + TGridOptions { goEditing, goRangeSelect });
        G->GetNavigation()->SetAllowDeleteCells(true);
        G->GetDragDropSettings()->SetOleDropTarget(true);
        return G;
    }
    void SetUp() override { InstallDeviceContextFactory(); }
    // The form afresh for each case.
    void Build()
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(40, 40, 560, 540);
        A = MakeGrid(10);
        B = MakeGrid(260);
        Form->Show();
        Application->ProcessMessages();
        for (int r = 1; r < 10; ++r) {
            const String n = IntToStr(r);
            A->SetCellsEx(Id, r, u"K00" + n);
            A->SetCellsEx(Qty, r, u"q" + n);
            A->SetCellsEx(Cost, r, r == 4 ? String() : u"c" + n);
            A->SetCellsEx(Price, r, u"p" + n);
            A->SetCellsEx(Note, r, u"n" + n);
        }
        for (TDedOzovedUrad* G : { A, B })
            G->HideColumn(Cost);
        A->GetDragDropSettings()->SetOleDropSource(true);
    }
    void TearDown() override { Form.reset(); }

    // The screen point inside a shown cell.
    TPoint At(TDedOzovedUrad* G, int Col, int Row)
    {
        const TRect R = G->CellRect(Col, Row);
        return G->ClientToScreen(TPoint(R.Left + 20, R.Top + 6));
    }
    void Pump() { Headless::PumpUntilIdle(); }
    // A press at From, a move past the drag threshold with the button
    // down, then the rest of the way from a timer that the drag loop runs
    // while it waits, as a hand's later moves reach it: to To, and a
    // release there or Esc first. Where no drag starts, the rest comes all
    // the same.
    void HandDrag(TPoint From, TPoint To, bool Escape = false)
    {
        Session.PassTime(2000);
        Headless::MouseDown(From);
        Pump();
        TTimer Rest(nullptr);
        Rest.SetInterval(50);
        Rest.OnTimer = [&](TObject*) {
            Rest.SetEnabled(false);
            Headless::MouseMove(TPoint((From.X + To.X) / 2, (From.Y + To.Y) / 2));
            Headless::MouseMove(To);
            if (Escape)
                Headless::Key(VK_ESCAPE);
            Headless::MouseUp(To);
        };
        Headless::MouseMove(TPoint(From.X + 12, From.Y + 5));
        Pump();
        Session.PassTime(100);
        Pump();
    }
    void Press(WORD Key)
    {
        Headless::Key(Key);
        Pump();
    }
    // Stored columns id..note of rows 1..9.
    std::vector<TTexts> Cells(TDedOzovedUrad* G)
    {
        std::vector<TTexts> Out;
        for (int r = 1; r < G->GetRowCount(); ++r) {
            Out.emplace_back();
            for (int c = Id; c <= Note; ++c)
                Out.back().push_back(G->GetCellsEx(c, r));
        }
        return Out;
    }
    static void Put(std::vector<TTexts>& Cells, int Row, int StoredCol, const String& Text)
    {
        Cells[std::size_t(Row - 1)][std::size_t(StoredCol - Id)] = Text;
    }
    TTexts Column(TDedOzovedUrad* G, int StoredCol)
    {
        TTexts Out;
        for (int r = 1; r < G->GetRowCount(); ++r)
            Out.push_back(G->GetCellsEx(StoredCol, r));
        return Out;
    }
};

TEST_F(GridMouseDrag, ADragPressedInsideTheSelectionCarriesItAndEndsThePress)
{
    // The block qty..price of rows 3 and 4 (shown columns 2 and 3, the
    // hidden cost between) is selected by dragging from qty 3 to price 4,
    // then pressed on and dragged.
    enum TOn { OnFirst, OnFocus };
    struct TCase {
        const char* What;
        TOn Grip;
        bool Cells; // the grid's own format travels too
        bool IntoA; // dropped inside the grid on shown (2, 7), else on B's (2, 5)
        bool Escape;
    };
    const TCase Cases[] = {
        { "first cell, to B", OnFirst, false, false, false },
        { "first cell, to B, own format", OnFirst, true, false, false },
        { "focus cell, to B", OnFocus, false, false, false },
        { "focus cell, to B, own format", OnFocus, true, false, false },
        { "first cell, within", OnFirst, false, true, false },
        { "focus cell, within, own format", OnFocus, true, true, false },
        { "focus cell, Esc", OnFocus, false, false, true },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Build();
        A->GetNavigation()->SetAllowFmtClipboard(C.Cells);
        Session.PassTime(2000);
        Headless::Drag(At(A, 2, 3), At(A, 3, 4));
        Pump();
        ASSERT_EQ(A->GetSelection(), (TGridRect { 2, 3, 3, 4 }));
        const std::vector<TTexts> Before = Cells(A);

        TDedOzovedUrad* Target = C.IntoA ? A : B;
        const int ToRow = C.IntoA ? 7 : 5;
        HandDrag(C.Grip == OnFirst ? At(A, 2, 3) : At(A, 3, 4), At(Target, 2, ToRow), C.Escape);

        std::vector<TTexts> Want = Before;
        TTexts WantB(5, String());
        if (!C.Escape) {
            for (int r : { 3, 4 })
                for (int c : { Qty, Price })
                    Put(Want, r, c, String());
            if (C.IntoA) {
                Put(Want, 7, Qty, u"q3");
                Put(Want, 7, Price, u"p3");
                Put(Want, 8, Qty, u"q4");
                Put(Want, 8, Price, u"p4");
            } else {
                WantB = { u"q3", u"p3", u"q4", u"p4", String() };
            }
        }
        EXPECT_EQ(Cells(A), Want);
        EXPECT_EQ((TTexts { B->GetCellsEx(Qty, 5), B->GetCellsEx(Price, 5), B->GetCellsEx(Qty, 6),
                      B->GetCellsEx(Price, 6), B->GetCellsEx(Cost, 5) }),
            WantB);
        // No editor outlives the drag, the press's selecting ended with it.
        EXPECT_FALSE(A->GetEditorMode());
        EXPECT_EQ(A->GetGridState(), gsNormal);

        // The pointer crossing the grid with no button down selects nothing,
        // also past its bottom edge while time passes.
        const TGridRect Shown = A->GetSelection();
        for (int r = 2; r < 10; ++r)
            Headless::MouseMove(At(A, 4, r));
        Headless::MouseMove(A->ClientToScreen(TPoint(200, A->GetHeight() + 8)));
        Session.PassTime(1000);
        Pump();
        EXPECT_EQ(A->GetSelection(), Shown);
        EXPECT_EQ(A->GetTopRow(), 1);

        // The keys stayed with the grid: Delete empties the selection the
        // user sees and nothing else.
        const std::vector<TTexts> Kept = Cells(A);
        EXPECT_TRUE(A->Focused());
        Press(VK_DELETE);
        std::vector<TTexts> Deleted = Kept;
        for (int r = Shown.Top; r <= Shown.Bottom; ++r)
            for (int d = Shown.Left; d <= Shown.Right; ++d)
                Put(Deleted, r, Stored[d], String());
        EXPECT_EQ(Cells(A), Deleted);

        // Enter opens and stores the focus cell as it now is: nothing moved
        // away comes back.
        const std::vector<TTexts> AfterDelete = Cells(A);
        Press(VK_RETURN);
        Press(VK_RETURN);
        EXPECT_EQ(Cells(A), AfterDelete);
    }
}

// Whole rows moved by the mouse (row selection, whole rows, rows inserted
// where they land, the dragged rows taken out): a row holding a cost or a
// check box in the hidden column, which neither the text nor the grid's
// own format carries, stays where it was with them, its shown cells
// emptied; a row with nothing hidden goes.
TEST_F(GridMouseDrag, WholeRowsMovedKeepWhatAHiddenColumnHolds)
{
    struct TCase {
        const char* What;
        bool Cells;
        bool IntoA; // dropped on A's row 8, else on B's row 2
        TTexts Ids, Costs, IdsB;
        bool Box = false; // row 4 holds a check box in the hidden column
    };
    const TCase Cases[] = {
        { "to B", false, false,
            { u"K001", u"K002", u"", u"K005", u"K006", u"K007", u"K008", u"K009" },
            { u"c1", u"c2", u"c3", u"c5", u"c6", u"c7", u"c8", u"c9" },
            { u"", u"K003", u"K004", u"", u"", u"", u"", u"", u"", u"", u"" } },
        { "to B, own format", true, false,
            { u"K001", u"K002", u"", u"K005", u"K006", u"K007", u"K008", u"K009" },
            { u"c1", u"c2", u"c3", u"c5", u"c6", u"c7", u"c8", u"c9" },
            { u"", u"K003", u"K004", u"", u"", u"", u"", u"", u"", u"", u"" } },
        { "within", false, true,
            { u"K001", u"K002", u"", u"K005", u"K006", u"K007", u"K003", u"K004", u"K008", u"K009" },
            { u"c1", u"c2", u"c3", u"c5", u"c6", u"c7", u"", u"", u"c8", u"c9" }, {} },
        { "within, own format", true, true,
            { u"K001", u"K002", u"", u"K005", u"K006", u"K007", u"K003", u"K004", u"K008", u"K009" },
            { u"c1", u"c2", u"c3", u"c5", u"c6", u"c7", u"", u"", u"c8", u"c9" }, {} },
        { "to B, a box in row 4", false, false,
            { u"K001", u"K002", u"", u"", u"K005", u"K006", u"K007", u"K008", u"K009" },
            { u"c1", u"c2", u"c3", u"", u"c5", u"c6", u"c7", u"c8", u"c9" },
            { u"", u"K003", u"K004", u"", u"", u"", u"", u"", u"", u"", u"" }, true },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Build();
        for (TDedOzovedUrad* G : { A, B }) {
            G->SetOptions(G->GetOptions() + TGridOptions { goRowSelect });
            TDragDropSettings& S = *G->GetDragDropSettings();
            S.SetOleEntireRows(true);
            S.SetOleInsertRows(true);
            S.SetOleRemoveRows(true);
        }
        A->GetNavigation()->SetAllowFmtClipboard(C.Cells);
        if (C.Box)
            A->AddCheckBox(Cost, 4, true, false);
        // Rows 3 and 4 by a click and Shift+Down.
        Session.PassTime(2000);
        Headless::Click(At(A, Qty, 3));
        Pump();
        Headless::Key(VK_DOWN, true);
        Pump();
        ASSERT_EQ(A->GetSelection().Top, 3);
        ASSERT_EQ(A->GetSelection().Bottom, 4);

        HandDrag(At(A, Id, 3), C.IntoA ? At(A, Id, 8) : At(B, Id, 2));

        EXPECT_EQ(Column(A, Id), C.Ids);
        EXPECT_EQ(Column(A, Cost), C.Costs);
        // The row that stays keeps nothing that moved away.
        EXPECT_EQ((TTexts { A->GetCellsEx(Qty, 3), A->GetCellsEx(Price, 3), A->GetCellsEx(Note, 3) }),
            TTexts(3, String()));
        if (!C.IntoA) {
            EXPECT_EQ(Column(B, Id), C.IdsB);
            EXPECT_EQ((TTexts { B->GetCellsEx(Qty, 2), B->GetCellsEx(Price, 2), B->GetCellsEx(Note, 3) }),
                (TTexts { u"q3", u"p3", u"n4" }));
        }
        if (C.Box)
            EXPECT_TRUE(A->HasCheckBox(Cost, 4));
        EXPECT_EQ(A->GetGridState(), gsNormal);
    }
}

} // namespace
