// The search bar's actions over real data views: typing searches (or
// narrows the rows down), find-next and find-previous step through the
// matches and the result label counts them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/SearchPanel.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

struct SearchBar : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 700, 400);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 600, 300);
        Grid->SetColCount(4);
        Grid->SetRowCount(12);
        Form->Show();
        Footer()->SetShowResults(true);
        Footer()->SetVisible(true);
        Application->ProcessMessages();
    }
    TSearchPanel* Panel() { return Grid->GetSearchPanel(); }
    TSearchFooter* Footer() { return Grid->GetSearchFooter(); }
    void Type(const String& Text)
    {
        Panel()->GetEditControl()->SetText(Text);
        Headless::PumpUntilIdle();
    }
    void Next() { Panel()->OnForwardClick(Panel()); }
    void Previous() { Panel()->OnBackwardClick(Panel()); }
    String Result() { return Panel()->GetResultLabel()->GetCaption(); }
    TPoint Focus() { return { Grid->GetCol(), Grid->GetRow() }; }
    // "key" in seven cells; down the columns: (1,2), (1,5), (1,9), (2,3),
    // (2,7), (3,1), (3,11).
    void FillSeven()
    {
        for (TPoint p : { TPoint { 1, 2 }, TPoint { 1, 5 }, TPoint { 1, 9 }, TPoint { 2, 3 }, TPoint { 2, 7 },
                 TPoint { 3, 1 }, TPoint { 3, 11 } })
            Grid->SetCells(p.X, p.Y, u"a key " + IntToStr(p.Y));
    }
};

} // namespace

TEST_F(SearchBar, TypingCountsAndSteppingMovesThroughTheMatches)
{
    FillSeven();
    Type(u"KEY");
    EXPECT_EQ(Result(), u"(1 of 7)");
    EXPECT_EQ(Focus(), (TPoint { 1, 2 }));
    EXPECT_TRUE(Panel()->GetForwardButton()->GetEnabled());
    for (int i = 0; i < 3; ++i)
        Next();
    EXPECT_EQ(Result(), u"(4 of 7)");
    EXPECT_EQ(Focus(), (TPoint { 2, 3 }));
    EXPECT_EQ(Grid->GetSearchCell(), (TPoint { 2, 3 }));
    // Past the last match the search starts over at the first.
    for (int i = 0; i < 4; ++i)
        Next();
    EXPECT_EQ(Result(), u"(1 of 7)");
    EXPECT_EQ(Focus(), (TPoint { 1, 2 }));
    // Back from the first to the last shows the total.
    Previous();
    EXPECT_EQ(Result(), u"(7 of 7)");
    EXPECT_EQ(Focus(), (TPoint { 3, 11 }));
    // Nothing found: error colours, empty label.
    Type(u"nothing");
    EXPECT_EQ(Result(), u"");
    EXPECT_EQ(Panel()->GetEditControl()->GetColor(), Footer()->GetSearchErrorColor());
    Type(u"");
    EXPECT_EQ(Panel()->GetEditControl()->GetColor(), Footer()->GetSearchColor());
    EXPECT_FALSE(Panel()->GetForwardButton()->GetEnabled());
}

TEST_F(SearchBar, AHandlerMayStopTheWrap)
{
    FillSeven();
    std::vector<TSearchAction> Actions;
    Grid->OnSearchFooterAction = [&](TObject*, const String&, int, int, TSearchAction A) { Actions.push_back(A); };
    Grid->OnSearchFooterSearchEnd = [](TObject*, bool& Continue) { Continue = false; };
    Type(u"key");
    for (int i = 0; i < 6; ++i)
        Next();
    EXPECT_EQ(Result(), u"(7 of 7)");
    Next();
    EXPECT_EQ(Grid->GetSearchCell(), (TPoint { -1, -1 }));
    EXPECT_EQ(Focus(), (TPoint { 3, 11 }));
    EXPECT_EQ(Result(), u"(7 of 7)");
    EXPECT_EQ(Actions.front(), saFindFirst);
    EXPECT_EQ(Actions.back(), saFindNext);
    EXPECT_EQ(Actions.size(), 8u);
}

TEST_F(SearchBar, SearchColumnIsSteppedDownWhateverTheDirection)
{
    FillSeven();
    Grid->SetCells(2, 1, u"key");
    Footer()->SetSearchColumn(2);
    Footer()->SetSearchDirection(sdLeftRight);
    Type(u"key");
    EXPECT_EQ(Result(), u"(1 of 3)");
    EXPECT_EQ(Focus(), (TPoint { 2, 1 }));
    Next();
    EXPECT_EQ(Focus(), (TPoint { 2, 3 }));
    Next();
    EXPECT_EQ(Focus(), (TPoint { 2, 7 }));
    EXPECT_EQ(Result(), u"(3 of 3)");
}

// SearchColumn is a real column: with a hidden column left of it, the
// highlight and the repaint of typing go to that column where it is shown.
TEST_F(SearchBar, HighlightAndRepaintFollowTheSearchColumnPastAHiddenOne)
{
    FillSeven();
    Grid->HideColumn(1);
    Footer()->SetAlwaysHighLight(true);
    Footer()->SetSearchColumn(2);
    Type(u"zz");
    // Emptying the edit repaints the highlight's column and nothing else of the grid.
    Panel()->GetEditControl()->SetText(u"");
    const TRegion Dirty = GetUpdateRegion(Grid->GetHandle());
    auto Repainted = [&](int DisplayCol) { return TRegion(Grid->CellRect(DisplayCol, 4)).Subtract(Dirty).IsEmpty(); };
    EXPECT_TRUE(Repainted(1));
    EXPECT_FALSE(Repainted(2));
    Type(u"zz");
    const String Text = u"a zz b";
    EXPECT_NE(Grid->SearchHighlightText(2, 4, Text), Text);
    EXPECT_EQ(Grid->SearchHighlightText(3, 4, Text), Text);
}

// The last stored column is a search column also while a column left of
// it is hidden (it is shown one place further left).
TEST_F(SearchBar, TheLastColumnIsSearchedAlonePastAHiddenOne)
{
    FillSeven();
    Grid->HideColumn(1);
    Footer()->SetSearchColumn(3);
    Type(u"key");
    EXPECT_EQ(Result(), u"(1 of 2)");
    EXPECT_EQ(Focus(), (TPoint { 2, 1 }));
}

// The active column only, walking along the rows: the count ends and the
// steps go down the focus column.
TEST_F(SearchBar, ActiveColumnOnlyWithResultsEnds)
{
    FillSeven();
    Footer()->SetSearchActiveColumnOnly(true);
    Footer()->SetSearchDirection(sdLeftRight);
    Grid->SetCol(1);
    Type(u"key");
    EXPECT_EQ(Result(), u"(1 of 3)");
    Next();
    EXPECT_EQ(Focus(), (TPoint { 1, 5 }));
}

// Typing and stepping compare alike: a match that needs the accents
// stripped is counted and reached, and so is one in a hidden row.
TEST_F(SearchBar, SteppingUsesTheMatchFlagsOfTyping)
{
    Grid->SetCells(1, 2, u"cafe");
    Grid->SetCells(1, 4, u"<b>caf</b>\u00E9");
    Grid->SetCells(1, 6, u"CAFE");
    Footer()->SetIgnoreAccents(true);
    Type(u"caf\u00E9");
    EXPECT_EQ(Result(), u"(1 of 3)");
    Next();
    EXPECT_EQ(Focus(), (TPoint { 1, 4 }));
    Next();
    EXPECT_EQ(Focus(), (TPoint { 1, 6 }));
    EXPECT_EQ(Result(), u"(3 of 3)");

    Footer()->SetIgnoreAccents(false);
    Grid->HideRow(4);
    Footer()->SetSearchHiddenRows(true);
    Type(u"cafe");
    EXPECT_EQ(Result(), u"(1 of 2)");
    Next();
    // Real row 6 is display row 5 while row 4 is hidden.
    EXPECT_EQ(Grid->GetSearchCell(), (TPoint { 1, 6 }));
    EXPECT_EQ(Focus(), (TPoint { 1, 5 }));
    EXPECT_EQ(Result(), u"(2 of 2)");
}

TEST_F(SearchBar, NarrowDownKeepsTheFocusAndMatchesCaseOnlyWhenAsked)
{
    for (int r = 1; r < 12; ++r)
        Grid->SetCells(1, r, r % 3 == 0 ? u"Apple" : u"pear");
    Grid->SetCells(1, 5, u"\u00C1PPLE");
    Footer()->SetSearchType(VuzUdo::stNarrowDown);
    Footer()->SetSearchColumn(1);
    Grid->FocusCell(2, 7);
    const TPoint Before = Focus();
    Type(u"apple");
    EXPECT_EQ(Grid->GetRowCount(), 1 + 4);
    EXPECT_EQ(Focus().X, Before.X);
    Panel()->GetMatchCase()->SetChecked(true);
    Type(u"Apple");
    EXPECT_EQ(Grid->GetRowCount(), 1 + 3);
    Type(u"");
    EXPECT_EQ(Grid->GetRowCount(), 12);
}

TEST_F(SearchBar, FromTheFocusCellTheSearchStartsAfterIt)
{
    FillSeven();
    Footer()->SetShowResults(false);
    Footer()->SetSearchFromFocusCell(true);
    Grid->FocusCell(2, 3);
    Type(u"key");
    EXPECT_EQ(Focus(), (TPoint { 2, 7 }));
    EXPECT_EQ(Result(), u"");
    Next();
    EXPECT_EQ(Focus(), (TPoint { 3, 1 }));
    Previous();
    EXPECT_EQ(Focus(), (TPoint { 2, 7 }));
}

// Going to a match on a shown grid lands on the match's cell even when the
// focus column holds an area over the match's row.
TEST_F(SearchBar, GoingToAMatchPastAMergedAreaLandsOnIt)
{
    struct {
        const char* Name;
        TFindParams P;
        TPoint Match, Focus;
    } const Cases[] = {
        { "along the rows, beside the area", { fnDirectionLeftRight, fnAutoGoto }, { 2, 3 }, { 2, 3 } },
        { "down the columns, beside the area", { fnAutoGoto }, { 2, 3 }, { 2, 3 } },
        { "hidden columns counted, beside the area", { fnDirectionLeftRight, fnIncludeHiddenColumns, fnAutoGoto },
            { 2, 3 }, { 2, 3 } },
        { "below the area in its column", { fnAutoGoto }, { 1, 4 }, { 1, 4 } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Grid->SplitAllCells();
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            for (int c = 1; c < Grid->GetColCount(); ++c)
                Grid->SetCells(c, r, u".");
        Grid->SetCells(Case.Match.X, Case.Match.Y, u"bb");
        Grid->MergeCells(1, 1, 1, 3);
        Grid->FocusCell(1, 1);
        EXPECT_EQ(Grid->Find({ -1, -1 }, u"bb", Case.P), Case.Match);
        EXPECT_EQ(Grid->GetCol(), Case.Focus.X);
        EXPECT_EQ(Grid->GetRow(), Case.Focus.Y);
    }
}

// With the disjunct row selection, going to a match selects its row alone;
// the focus keeps its column, and where an area there covers the match's
// row the focus goes to the area's base, whose row is selected too, also
// when the focus stood there before the search.
TEST_F(SearchBar, GoingToAMatchUnderAnAreaSelectsTheRowTheFocusTakes)
{
    struct {
        const char* Name;
        int FocusRow;
        int HiddenRow;
    } const Cases[] = {
        { "the focus on the area's base", 1, -1 },
        { "the focus below the area", 6, -1 },
        { "the focus on the area's base, a row of it hidden", 1, 2 },
    };
    Grid->GetMouseActions()->SetDisjunctRowSelect(true);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Grid->UnHideRowsAll();
        Grid->SplitAllCells();
        Grid->ClearRowSelect();
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            for (int c = 1; c < Grid->GetColCount(); ++c)
                Grid->SetCells(c, r, u".");
        Grid->SetCells(2, 3, u"bb");
        Grid->MergeCells(1, 1, 1, 3);
        if (Case.HiddenRow >= 0)
            Grid->HideRow(Case.HiddenRow);
        Grid->FocusCell(1, Case.FocusRow);
        const int MatchRow = Case.HiddenRow >= 0 ? 2 : 3;
        EXPECT_EQ(Grid->Find({ -1, -1 }, u"bb", { fnAutoGoto }), TPoint(2, MatchRow));
        EXPECT_EQ(Grid->GetCol(), 1);
        EXPECT_EQ(Grid->GetRow(), 1);
        // Shown rows selected.
        std::vector<int> Selected;
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            if (Grid->GetRowSelect(r))
                Selected.push_back(r);
        EXPECT_EQ(Selected, (std::vector<int> { 1, MatchRow }));
    }
}
