// Sorting by header clicks on a shown grid with the real data views: the
// clicks go through the window's message path as real input does.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

struct SortClicks : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        SetCollationLocale("en_US");
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 400);
        Grid->SetColCount(3);
        Form->Show();
        Headless::PumpUntilIdle();
    }
    void Fill(const std::vector<String>& Texts)
    {
        Grid->SetRowCount(int(Texts.size()) + 1);
        for (int r = 0; r < int(Texts.size()); ++r)
            Grid->SetCells(1, r + 1, Texts[std::size_t(r)]);
    }
    std::vector<String> Column()
    {
        std::vector<String> Texts;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            Texts.push_back(Grid->GetCells(1, r));
        return Texts;
    }
    // Clicks far apart in time, so that none pairs into a double click.
    void ClickHeader()
    {
        const TRect R = Grid->CellRect(1, 0);
        const TPoint P = Grid->ClientToScreen(TPoint(R.Left + 20, R.Top + 8));
        Session.PassTime(2000);
        Headless::MouseDown(P);
        Headless::PumpUntilIdle();
        Headless::MouseUp(P);
        Headless::PumpUntilIdle();
    }
};

} // namespace

// With UndoSort the third click brings back the order the rows had before
// the first one, not the ascending order of the first click.
TEST_F(SortClicks, ThreeClicksWithUndoSortBringBackTheOriginalOrder)
{
    const std::vector<String> Original { u"pear", u"apple", u"fig", u"cherry", u"banana" };
    Fill(Original);
    Grid->GetSortSettings()->SetShow(true);
    Grid->GetSortSettings()->SetRow(0);
    Grid->GetSortSettings()->SetUndoSort(true);
    ClickHeader();
    EXPECT_EQ(Column(), (std::vector<String> { u"apple", u"banana", u"cherry", u"fig", u"pear" }));
    ClickHeader();
    EXPECT_EQ(Column(), (std::vector<String> { u"pear", u"fig", u"cherry", u"banana", u"apple" }));
    ClickHeader();
    EXPECT_EQ(Column(), Original);
    EXPECT_EQ(Grid->GetSortSettings()->GetColumn(), -1);
    // And the next round starts from that order again.
    ClickHeader();
    ClickHeader();
    ClickHeader();
    EXPECT_EQ(Column(), Original);
}
