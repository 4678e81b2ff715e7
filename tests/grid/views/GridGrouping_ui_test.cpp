// Grouping on a shown grid: input that arrives while Group runs waits until
// the grid is grouped.

#include <gtest/gtest.h>

#include <memory>

#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

// Row 0 is the header and rows 1 to 600 hold records keyed by r/10, so the keys run k0 (rows 1 to
// 9) to k60 (row 600 alone), which makes 61 groups.
TEST(GroupingOnScreen, AClickQueuedDuringGroupLandsAfterIt)
{
    THeadlessSession Session;
    InstallDeviceContextFactory();
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetPosition(poDesigned);
    Form->SetBounds(100, 100, 640, 480);
    auto* Grid = new TDedOzovedUrad(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(10, 10, 500, 400);
    Grid->SetColCount(3);
    Grid->SetRowCount(601);
    for (int r = 1; r < 601; ++r) {
        Grid->SetCells(1, r, u"k" + IntToStr(r / 10));
        Grid->SetCells(2, r, IntToStr(r));
    }
    Form->Show();
    Application->ProcessMessages();

    int Clicks = 0;
    int GroupColumnAtClick = 0;
    int RowCountAtClick = 0;
    // The handler records the grid's grouping state at the moment the click is delivered, so the
    // test can tell whether the click came before or after Group.
    Grid->OnClickCell = [&](TObject*, int, int) {
        ++Clicks;
        GroupColumnAtClick = Grid->GetGroupColumn();
        RowCountAtClick = Grid->GetRowCount();
    };
    // The point is 3 pixels inside the cell's top-left corner, which keeps it off the grid lines
    // so the press hits cell (1,3).
    const TRect Cell = Grid->CellRect(1, 3);
    const LPARAM At = MAKELPARAM(Cell.Left + 3, Cell.Top + 3);
    // PostMessage only queues the press and release, so nothing reaches the grid until messages
    // are pumped.
    PostMessage(Grid->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
    PostMessage(Grid->GetHandle(), WM_LBUTTONUP, 0, At);

    // Group must not dispatch the queued mouse messages while it runs; if it did, Clicks would
    // already be 1 here.
    Grid->Group(1);
    EXPECT_EQ(Clicks, 0);
    const int Grouped = Grid->GetRowCount();
    // Grouping adds one row per group: 601 rows plus 61 groups gives 662.
    EXPECT_EQ(Grouped, 601 + 61);

    // Pumping delivers the queued down/up pair, so the click is seen by a grid that is already
    // grouped, at its grouped row count.
    Headless::PumpUntilIdle();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(GroupColumnAtClick, 1);
    EXPECT_EQ(RowCountAtClick, Grouped);
}

// The user's Delete over a whole summary row empties it and keeps it its
// group's summary: the group's count goes there again, and UnGroup takes
// it away with the group, leaving the records alone.
TEST(GroupingOnScreen, DeleteOverASummaryRowKeepsItTheGroupsSummary)
{
    THeadlessSession Session;
    InstallDeviceContextFactory();
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 640, 480);
    auto* Grid = new TDedOzovedUrad(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(10, 10, 500, 400);
    Grid->SetColCount(3);
    Grid->SetRowCount(5);
    const char16_t* Keys[] = { u"a", u"a", u"b", u"b" };
    for (int r = 1; r < 5; ++r) {
        Grid->SetCells(1, r, Keys[r - 1]);
        Grid->SetCells(2, r, IntToStr(10 * r));
    }
    // With auto sort off, the rows keep the order they were filled in, which fixes the summary of
    // group a at row 4.
    Grid->GetSortSettings()->SetAutoSortForGrouping(false);
    Grid->GetGrouping()->SetSummary(true);
    Grid->GetNavigation()->SetAllowDeleteCells(true);
    Form->Show();
    Application->ProcessMessages();
    Grid->Group(1);
    // H:a 10 20 S H:b 30 40 S
    ASSERT_TRUE(Grid->IsSummary(4));
    // The selection spans every column of row 4, so Delete covers a whole summary row.
    Grid->SetSelection(TGridRect { 0, 4, Grid->GetColCount() - 1, 4 });
    Grid->SetFocus();
    Application->ProcessMessages();
    Headless::Key(VK_DELETE);
    Application->ProcessMessages();
    EXPECT_TRUE(Grid->IsSummary(4));
    // Group a holds two records, so the count written to column 1 of its summary reads "2".
    Grid->GroupCount(1);
    EXPECT_EQ(Grid->GetCells(1, 4), u"2");
    // UnGroup removes the header and summary rows, leaving the four records and the header row,
    // unchanged by the Delete.
    Grid->UnGroup();
    ASSERT_EQ(Grid->GetRowCount(), 5);
    for (int r = 1; r < 5; ++r) {
        EXPECT_EQ(Grid->GetCells(1, r), Keys[r - 1]);
        EXPECT_EQ(Grid->GetCells(2, r), IntToStr(10 * r));
    }
}
