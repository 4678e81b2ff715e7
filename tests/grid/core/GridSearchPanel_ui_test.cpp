// The grid's search panel: made with the grid, laid out from SearchFooter
// (sizes at the screen's DPI, narrow-down visibility, button widths, the
// place at the bottom edge), its relays to the data views, closing,
// accelerators, painting and the highlighting of the search text.

#include <gtest/gtest.h>

#include <memory>

#include "GridDataViewsDouble.h"
#include "GridTestAccess.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridDropDownSizing.h"
#include "grid/core/companions/SearchPanel.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// Synthetic input, then everything it caused.
void Press(WORD Key, bool Shift = false, bool Ctrl = false)
{
    // Pumping until idle lets every handler the key caused run before the caller asserts.
    Headless::Key(Key, Shift, Ctrl);
    Headless::PumpUntilIdle();
}
void ClickAt(TPoint Screen)
{
    Headless::Click(Screen);
    Headless::PumpUntilIdle();
}

struct SearchPanelGrid : ::testing::Test {
    THeadlessSession Session;
    TRecordingDataViewsScope Views;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    // The 800 px wide grid leaves room for the whole bar, with all three buttons, the edit box and
    // the match-case box.
    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 900, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 800, 250);
        Form->Show();
        Application->ProcessMessages();
    }
    TSearchPanel* Panel() { return Grid->GetSearchPanel(); }
    TSearchFooter* Footer() { return Grid->GetSearchFooter(); }
    void ShowBar()
    {
        // The ampersand makes 'n' the Next button's accelerator. "Previous match" is the widest
        // caption, so it sets the shared button width.
        Footer()->SetFindNextCaption(u"&Next");
        Footer()->SetFindPrevCaption(u"Previous match");
        Footer()->SetHighLightCaption(u"Highlight");
        Footer()->SetMatchCaseCaption(u"Match case");
        Footer()->SetVisible(true);
        Application->ProcessMessages();
    }
    TPoint Centre(TControl* C) { return C->ClientToScreen({ C->GetWidth() / 2, C->GetHeight() / 2 }); }
};

// A drop-down control that sizes the grid's columns to itself, as the grid
// drop-down does.
struct SizingDropDown : TComponent, IGridDropDownSizing {
    using TComponent::TComponent;
    // Sizes is what GetColumnSizeWithDropDown reports, and the test switches it between cases.
    bool Sizes = true;
    bool GetColumnSizeWithDropDown() const override { return Sizes; }
};

} // namespace

TEST_F(SearchPanelGrid, PanelIsMadeWithTheGridHiddenAndZeroHigh)
{
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->GetOwner(), Grid);
    EXPECT_EQ(Panel()->GetParent(), Grid);
    EXPECT_FALSE(Panel()->GetVisible());
    EXPECT_EQ(Panel()->GetHeight(), 0);
    // The panel copies the footer's ColorTo, while a panel made on its own starts with clNone.
    EXPECT_EQ(Panel()->GetColorTo(), Footer()->GetColorTo());
    auto* Fresh = new TSearchPanel(Grid);
    EXPECT_EQ(Fresh->GetColorTo(), clNone);
    delete Fresh;
    // Only a grid can own a panel; any other owner throws EInvalidCast.
    EXPECT_THROW(TSearchPanel(Form.get()), EInvalidCast);
}

TEST_F(SearchPanelGrid, AtOneAndAHalfTimesTheDensityTheBarIs51AndTheBox27High)
{
    struct Case {
        double Scale;
        int Bar;
        int Box;
    };
    // The bar is 34 and the box 18 at 1.0, and both scale by 1.5 to 51 and 27. At 0.75 the bar
    // keeps 34, while the box is 18*0.75 = 13.5, rounded to 14.
    const Case Cases[] = { { 1.0, 34, 18 }, { 1.5, 51, 27 }, { 0.75, 34, 14 } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Scale);
        TDedOzovedUradTestAccess::SetDPIScale(*Grid, C.Scale);
        // Hiding the footer first makes ShowBar lay the bar out again at the new scale.
        Footer()->SetVisible(false);
        ShowBar();
        EXPECT_TRUE(Panel()->GetVisible());
        EXPECT_EQ(Panel()->GetHeight(), C.Bar);
        EXPECT_EQ(Panel()->GetMatchCase()->GetHeight(), C.Box);
        EXPECT_EQ(Panel()->GetWidth(), Grid->GetClientWidth());
    }
}

TEST_F(SearchPanelGrid, NarrowDownKeepsOnlyTheEditBoxCloseAndResult)
{
    Footer()->SetShowResults(true);
    ShowBar();
    struct Case {
        VuzUdo::TSearchType Type;
        bool Buttons;
    };
    // Narrow-down hides Next, Previous and Highlight and gives them height 0. In search mode they
    // are the edit height plus 2.
    for (const Case& C : { Case { VuzUdo::stSearch, true }, Case { VuzUdo::stNarrowDown, false } }) {
        SCOPED_TRACE(int(C.Type));
        Footer()->SetSearchType(C.Type);
        EXPECT_EQ(Panel()->GetForwardButton()->GetVisible(), C.Buttons);
        EXPECT_EQ(Panel()->GetBackwardButton()->GetVisible(), C.Buttons);
        EXPECT_EQ(Panel()->GetHiliteButton()->GetVisible(), C.Buttons);
        EXPECT_EQ(Panel()->GetForwardButton()->GetHeight(), C.Buttons ? Panel()->GetEditControl()->GetHeight() + 2 : 0);
        EXPECT_TRUE(Panel()->GetEditControl()->GetVisible());
        EXPECT_TRUE(Panel()->GetMatchCase()->GetVisible());
        EXPECT_TRUE(Panel()->GetExitButton()->GetVisible());
        EXPECT_TRUE(Panel()->GetResultLabel()->GetVisible());
    }
    // Hidden buttons take no room: the box follows the first button's place.
    EXPECT_EQ(Panel()->GetMatchCase()->GetLeft(), Panel()->GetForwardButton()->GetLeft());
}

TEST_F(SearchPanelGrid, ThreeButtonsShareTheWidestCaptionPlus40AndLineUp)
{
    ShowBar();
    TBitmap Scratch(1, 1);
    Scratch.GetCanvas()->GetFont()->Assign(Footer()->GetFont());
    // The shared button width is the widest caption's text width in the footer font plus 40, and
    // buttons are set 8 px apart.
    const int Widest = Scratch.GetCanvas()->TextWidth(u"Previous match") + 40;
    TRirEvozButton* Next = Panel()->GetForwardButton();
    TRirEvozButton* Prev = Panel()->GetBackwardButton();
    TRirEvozButton* Hilite = Panel()->GetHiliteButton();
    for (TRirEvozButton* B : { Next, Prev, Hilite })
        EXPECT_EQ(B->GetWidth(), Widest);
    EXPECT_EQ(Prev->GetLeft(), Next->GetLeft() + Widest + 8);
    EXPECT_EQ(Hilite->GetLeft(), Prev->GetLeft() + Widest + 8);
    EXPECT_EQ(Panel()->GetMatchCase()->GetLeft(), Hilite->GetLeft() + Widest + 8);
    EXPECT_EQ(Next->GetCaption(), u"&Next");
    // Hints show only for a text.
    EXPECT_FALSE(Next->GetShowHint());
    Footer()->SetHintFindNext(u"Find the next match");
    EXPECT_TRUE(Next->GetShowHint());
    EXPECT_EQ(Next->GetHint(), u"Find the next match");
}

TEST_F(SearchPanelGrid, BarSitsAtTheBottomAndTheClientAreaEndsAboveIt)
{
    // Without scroll bars, only the bar shortens the client area.
    Grid->SetScrollBars(ssNone);
    ShowBar();
    const TRect Client = Grid->GetClientRect();
    EXPECT_EQ(Panel()->GetTop() + Panel()->GetHeight(), Client.Bottom + Panel()->GetHeight());
    EXPECT_EQ(Client.Bottom, Panel()->GetTop());
    EXPECT_EQ(Panel()->GetLeft(), Client.Left);
    // Hidden, the client area is whole again.
    const int BarTop = Panel()->GetTop();
    Footer()->SetVisible(false);
    // At scale 1.0 the bar takes 34 px, which the client area regains when the bar is hidden.
    EXPECT_EQ(Grid->GetClientRect().Bottom, BarTop + 34);
}

TEST_F(SearchPanelGrid, WideColumnsRaiseTheBarForTheScrollBarUnlessADropDownSizesThem)
{
    // The grid sits on a panel owned by a drop-down that may size columns.
    SizingDropDown DropDown(nullptr);
    // Host is owned by the drop-down, which is how the grid finds an IGridDropDownSizing above it.
    auto* Host = new TPanel(&DropDown);
    Host->SetParent(Form.get());
    Host->SetBounds(0, 0, 850, 300);
    Grid->SetParent(Host);
    Grid->SetScrollBars(ssNone);
    ShowBar();
    // Bottom is the grid's bottom edge as seen from inside, with the bar shown.
    const int Bottom = Grid->GetClientHeight() + Panel()->GetHeight();
    const int Raise = GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        int ColWidth;
        bool Sizes;
        int Lift;
    };
    // Narrow columns need no scroll bar. 200 px columns raise the bar by a scroll-bar height,
    // unless the drop-down sizes the columns to itself.
    const Case Cases[] = { { 40, false, 0 }, { 200, false, Raise }, { 200, true, 0 } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.ColWidth << " " << C.Sizes);
        DropDown.Sizes = C.Sizes;
        for (int c = 0; c < Grid->GetColCount(); ++c)
            Grid->SetColWidths(c, C.ColWidth);
        Grid->UpdateSearchPanel();
        EXPECT_EQ(Panel()->GetTop(), Bottom - Panel()->GetHeight() - C.Lift);
    }
    // Moves the grid back to the form before DropDown, Host's owner, goes out of scope.
    Grid->SetParent(Form.get());
}

TEST_F(SearchPanelGrid, EditEnablesTheButtonsAndRelaysToTheDataViews)
{
    ShowBar();
    TRetEdit* Edit = Panel()->GetEditControl();
    // The buttons stay disabled while the box is empty.
    EXPECT_FALSE(Panel()->GetForwardButton()->GetEnabled());
    Edit->SetFocus();
    Headless::Type(u"ab");
    Headless::PumpUntilIdle();
    // Each typed character is relayed as one SearchPanelEditChange.
    EXPECT_EQ(Views.Log->Count("SearchPanelEditChange"), 2);
    for (TRirEvozButton* B : { Panel()->GetForwardButton(), Panel()->GetBackwardButton(), Panel()->GetHiliteButton() })
        EXPECT_TRUE(B->GetEnabled());
    // Enter finds the next match and Ctrl+Enter the previous one, without adding a line break to
    // the text.
    Press(VK_RETURN);
    EXPECT_EQ(Views.Log->Count("SearchPanelFindNext"), 1);
    Press(VK_RETURN, false, true);
    EXPECT_EQ(Views.Log->Count("SearchPanelFindPrevious"), 1);
    EXPECT_EQ(Edit->GetText(), u"ab"); // no line break went in
    ClickAt(Centre(Panel()->GetBackwardButton()));
    EXPECT_EQ(Views.Log->Count("SearchPanelFindPrevious"), 2);

    // Emptying the box disables the buttons again.
    Edit->SetText(String());
    EXPECT_FALSE(Panel()->GetForwardButton()->GetEnabled());
    EXPECT_FALSE(Panel()->GetHiliteButton()->GetEnabled());
}

TEST_F(SearchPanelGrid, CloseHidesTheBarAndUndoesANarrowing)
{
    int Closed = 0;
    // The close event fires once per close, with the grid as Sender.
    Grid->OnSearchFooterClose = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Grid);
        ++Closed;
    };
    for (auto Type : { VuzUdo::stSearch, VuzUdo::stNarrowDown }) {
        SCOPED_TRACE(int(Type));
        Footer()->SetSearchType(Type);
        ShowBar();
        ClickAt(Centre(Panel()->GetExitButton()));
        EXPECT_FALSE(Footer()->GetVisible());
        EXPECT_FALSE(Panel()->GetVisible());
        EXPECT_EQ(Panel()->GetHeight(), 0);
    }
    EXPECT_EQ(Closed, 2);
    // Only the narrow-down pass relays NarrowDown, which undoes its narrowing.
    EXPECT_EQ(Views.Log->Count("NarrowDown"), 1);
}

TEST_F(SearchPanelGrid, MatchCaseReSearchesOnlyWhileHighlighting)
{
    ShowBar();
    Panel()->GetEditControl()->SetText(u"x");
    const int Before = Views.Log->Count("SearchPanelEditChange");
    // While highlighting is off, toggling match case triggers no new search.
    ClickAt(Centre(Panel()->GetMatchCase()));
    EXPECT_EQ(Views.Log->Count("SearchPanelEditChange"), Before);
    ClickAt(Centre(Panel()->GetHiliteButton()));
    ASSERT_TRUE(Grid->SearchHighLightOn());
    // With highlighting on, each toggle re-runs the search once.
    ClickAt(Centre(Panel()->GetMatchCase()));
    EXPECT_EQ(Views.Log->Count("SearchPanelEditChange"), Before + 1);
}

TEST_F(SearchPanelGrid, AcceleratorRunsAVisibleEnabledButtonOnlyWhileTheBarShows)
{
    ShowBar();
    // CM_DIALOGCHAR returns 1 only when a visible, enabled button owns the accelerator. 'n'
    // matches "&Next" and 'q' matches nothing.
    auto Accel = [&](char16_t Ch) { return Grid->Perform(CM_DIALOGCHAR, Ch, 0); };
    EXPECT_EQ(Accel(u'n'), 0); // the button is disabled without a search text
    Panel()->GetEditControl()->SetText(u"x");
    EXPECT_EQ(Accel(u'n'), 1);
    EXPECT_EQ(Views.Log->Count("SearchPanelFindNext"), 1);
    EXPECT_EQ(Accel(u'q'), 0);
    Footer()->SetVisible(false);
    // Once the bar is hidden, the accelerator does nothing and FindNext is not relayed again.
    EXPECT_EQ(Accel(u'n'), 0);
    EXPECT_EQ(Views.Log->Count("SearchPanelFindNext"), 1);
}

TEST_F(SearchPanelGrid, SearchTextIsMarkedInTheSearchColumnsNormalCells)
{
    ShowBar();
    Panel()->GetEditControl()->SetText(u"ab");
    const String Cell = u"xaby";
    // Not highlighting: unchanged.
    EXPECT_EQ(Grid->SearchHighlightText(1, 1, Cell), Cell);
    Footer()->SetAlwaysHighLight(true);
    const String Marked = Grid->SearchHighlightText(1, 1, Cell);
    EXPECT_NE(Marked, Cell);
    EXPECT_NE(Marked.find(u"<HI>"), String::npos);
    struct Case {
        int Col, Row, SearchColumn;
        bool Marks;
    };
    // Column 0 and row 0 are fixed, so they are never marked. SearchColumn -1 covers every normal
    // column, while 2 limits marking to column 2.
    const Case Cases[] = { { 0, 1, -1, false }, { 1, 0, -1, false }, { 2, 3, -1, true }, { 2, 3, 2, true },
        { 3, 3, 2, false } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Col << "," << C.Row << " in " << C.SearchColumn);
        Footer()->SetSearchColumn(C.SearchColumn);
        EXPECT_EQ(Grid->SearchHighlightText(C.Col, C.Row, Cell) != Cell, C.Marks);
    }
    // Case follows the match-case box.
    Footer()->SetSearchColumn(-1);
    // With match case checked, "ab" no longer matches "AB". With the bar hidden, nothing is
    // marked.
    Panel()->GetMatchCase()->SetChecked(true);
    EXPECT_EQ(Grid->SearchHighlightText(1, 1, u"xABy"), u"xABy");
    Footer()->SetVisible(false);
    EXPECT_EQ(Grid->SearchHighlightText(1, 1, Cell), Cell);
}

TEST_F(SearchPanelGrid, PaintFillsWithTheColourAndDrawsTheGridLineOnTop)
{
    Grid->SetGridLineColor(TColor(0x0000FF));
    Footer()->SetColor(TColor(0x00FF00));
    // ColorTo clNone gives a solid fill, so a pixel near the right edge shows the plain colour.
    Footer()->SetColorTo(clNone);
    ShowBar();
    Application->ProcessMessages();
    auto Pixel = [&](TPoint P) { return Headless::ScreenPixel(Panel()->ClientToScreen(P)); };
    // Empty is a point near the right edge, halfway down the bar.
    const TPoint Empty { Panel()->GetWidth() - 3, Panel()->GetHeight() / 2 };
    EXPECT_EQ(Pixel(Empty) & 0xFFFFFF, 0x00FF00u);
    // Row 0 of the panel holds the grid line, drawn over the fill.
    EXPECT_EQ(Pixel({ Empty.X, 0 }) & 0xFFFFFF, 0xFF0000u); // red, as a screen pixel is 0xRRGGBB
}

TEST_F(SearchPanelGrid, RightToLeftLinesTheControlsUpFromTheRightEdge)
{
    Grid->SetBiDiMode(bdRightToLeft);
    ShowBar();
    TSearchPanel* P = Panel();
    TControl* Close = P->GetExitButton();
    TControl* Edit = P->GetEditControl();
    TRirEvozButton* Next = P->GetForwardButton();
    const int W = Next->GetWidth();
    // Right to left, the bar runs from 5 px inside the client edge: Close, then the edit box, then
    // Next, Previous and Highlight, with 8 px gaps, and the match-case box last.
    EXPECT_EQ(Close->GetLeft() + Close->GetWidth(), Grid->GetClientWidth() - 5);
    EXPECT_EQ(Edit->GetLeft() + Edit->GetWidth(), Close->GetLeft() - 8);
    EXPECT_EQ(Next->GetLeft() + W, Edit->GetLeft() - 8);
    EXPECT_EQ(P->GetBackwardButton()->GetLeft(), Next->GetLeft() - W - 8);
    EXPECT_EQ(P->GetHiliteButton()->GetLeft(), Next->GetLeft() - 2 * (W + 8));
    EXPECT_LT(P->GetMatchCase()->GetLeft(), P->GetHiliteButton()->GetLeft());
}

// Ctrl+F in the grid puts the keyboard into the search box while the bar
// shows; without the bar the key leaves the focus in the grid.
TEST_F(SearchPanelGrid, CtrlFFocusesTheSearchBoxWhileTheBarShows)
{
    Grid->SetFocus();
    Application->ProcessMessages();
    // Without the bar, Ctrl+F leaves the focus in the grid.
    Press('F', false, true);
    EXPECT_TRUE(Grid->Focused());
    ShowBar();
    Grid->SetFocus();
    Application->ProcessMessages();
    // With the bar shown, Ctrl+F moves the keys into the search box. An unshifted 'A' then types
    // "a".
    Press('F', false, true);
    EXPECT_TRUE(Panel()->GetEditControl()->Focused());
    Press('A');
    EXPECT_EQ(Panel()->GetEditControl()->GetText(), u"a");
}

// The bar closed with the keys in its box, by its close button or by the
// program, leaves them with the grid: what the user types on goes into the
// focus cell. Closed while another control has the keys, it leaves them
// there.
TEST_F(SearchPanelGrid, ClosingTheBarWithTheKeysInsideGivesThemToTheGrid)
{
    auto* Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 300, 200, 24);
    Grid->SetColCount(4);
    Grid->SetRowCount(6);
    // goEditing lets the keys typed after the bar closes edit the focus cell.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
    struct TCase {
        const char* What;
        bool ByButton;
        bool KeysInBar;
    };
    const TCase Cases[] = {
        { "close button", true, true },
        { "the program", false, true },
        { "the program, keys elsewhere", false, false },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        ShowBar();
        Grid->SetCells(2, 3, String());
        // Clicking cell 2,3 makes it the focus cell that later typing must reach. Clearing it
        // first lets each case check its own text.
        Grid->FocusCell(1, 1);
        Session.PassTime(2000);
        ClickAt(Grid->ClientToScreen(TPoint(Grid->CellRect(2, 3).Left + 5, Grid->CellRect(2, 3).Top + 5)));
        Press('F', false, true);
        // "riga" goes into the search box, which the assertion confirms holds the keys.
        Headless::Type(u"riga");
        Headless::PumpUntilIdle();
        ASSERT_TRUE(Panel()->GetEditControl()->Focused());
        if (!C.KeysInBar) {
            Other->SetFocus();
            Application->ProcessMessages();
        }
        // The bar closes either by its close button or by hiding the footer from the program.
        if (C.ByButton)
            ClickAt(Centre(Panel()->GetExitButton()));
        else
            Footer()->SetVisible(false);
        Application->ProcessMessages();
        ASSERT_FALSE(Panel()->GetVisible());
        EXPECT_EQ(Grid->Focused(), C.KeysInBar);
        EXPECT_EQ(Other->Focused(), !C.KeysInBar);
        Headless::Type(u"Oslo");
        Press(VK_RETURN);
        // The grid receives "Oslo" in cell 2,3 only if it got the keys back. Otherwise the text
        // goes to Other and the cell stays empty.
        EXPECT_EQ(Grid->GetCells(2, 3), C.KeysInBar ? u"Oslo" : u"");
        // Ends any cell editing, so the next case starts from a grid that is not editing.
        Grid->HideInplaceEdit();
    }
}
