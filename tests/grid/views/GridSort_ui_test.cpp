// Sorting by header clicks on a shown grid with the real data views: the
// clicks go through the window's message path as real input does.

#include <gtest/gtest.h>

#include <vector>

#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

struct SortClicks : TShownGrid {
    void SetUp() override
    {
        SetCollationLocale("en_US");
        TShownGrid::SetUp();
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
    void ClickHeader() { ClickCell(1, 0, 20, 8); }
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
