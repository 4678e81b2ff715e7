// Printing the grid: page layout, the page header and footer, printed
// cells and their graphics, followed through the engine's recorder while
// the grid prints into a PDF file; and the export and print settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>

#include "grid/core/paint/CellPainters.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/views/print/GridPrintJob.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Printers.h"
#include "tests/grid/views/GridFileTest.h"
#include "tests/support/Fixtures.h"

using namespace gridfiletest;

namespace {

// ---- settings ----

TEST(HTMLSettings, DefaultsAndAssignLeavesExportImagesAndColWidths)
{
    // The grid owns its HTML settings object, and H keeps pointing at it, so after SetHTMLSettings
    // the same pointer shows which values were copied in.
    TDedOzovedUrad G { nullptr };
    THTMLSettings* H = G.GetHTMLSettings();
    EXPECT_EQ(H->GetImageFolder(), u"images");
    EXPECT_EQ(H->GetImageBaseName(), u"img");
    EXPECT_EQ(H->GetBorderSize(), 1);
    EXPECT_EQ(H->GetWidth(), 100);
    EXPECT_TRUE(H->GetSaveColor());
    EXPECT_TRUE(H->GetExportImages());

    // Each field of Src is set away from the defaults checked above, so every copied value shows
    // as a change on H.
    THTMLSettings Src;
    Src.SetBorderSize(3);
    Src.SetSummary(u"sum");
    Src.SetXHTML(true);
    Src.SetImageFolder(u"pics");
    Src.SetExportImages(false);
    Src.GetColWidths()->Add(40);
    // SetHTMLSettings copies from Src into the grid's own object rather than replacing it, as the
    // checks through H show. ExportImages and the column width list are left out of that copy.
    G.SetHTMLSettings(&Src);
    EXPECT_EQ(H->GetBorderSize(), 3);
    EXPECT_EQ(H->GetSummary(), u"sum");
    EXPECT_TRUE(H->GetXHTML());
    EXPECT_EQ(H->GetImageFolder(), u"pics");
    EXPECT_TRUE(H->GetExportImages()) << "not copied";
    EXPECT_EQ(H->GetColWidths()->GetCount(), 0) << "not copied";
}

// Checks the print settings' defaults, which fields Assign copies and which it keeps, and how a
// null or wrong-typed source is refused.
TEST(PrintSettings, DefaultsAssignExclusionsAndNilSources)
{
    TDedOzovedUrad G { nullptr };
    TPrintSettings* S = G.GetPrintSettings();
    EXPECT_EQ(S->GetDateFormat(), u"dd/mm/yyyy");
    EXPECT_EQ(S->GetPageNumSep(), u"/");
    EXPECT_EQ(S->GetBorders(), pbSingle);
    EXPECT_TRUE(S->GetCentered());
    EXPECT_TRUE(S->GetUseDisplayFont());
    EXPECT_TRUE(S->GetPrintComments());

    // Src carries a title, a title line, a 14-point font and three flags. Assign copies the first
    // three and PrintComments but keeps the receiver's ScaleHeader and FixedCellsAlways.
    TPrintSettings Src;
    Src.SetTitleText(u"T");
    Src.GetTitleLines()->Add(u"line");
    Src.GetFont()->SetSize(14);
    Src.SetScaleHeader(false);
    Src.SetFixedCellsAlways(true);
    Src.SetPrintComments(false);
    S->Assign(&Src);
    EXPECT_EQ(S->GetTitleText(), u"T");
    EXPECT_EQ(S->GetTitleLines()->GetText(), Src.GetTitleLines()->GetText());
    EXPECT_EQ(S->GetFont()->GetSize(), 14);
    EXPECT_TRUE(S->GetScaleHeader()) << "public ScaleHeader stays";
    EXPECT_FALSE(S->GetFixedCellsAlways()) << "public FixedCellsAlways stays";
    EXPECT_FALSE(S->GetPrintComments()) << "PrintComments is copied";

    // A nil source raises the invalid-cast error, as another class does.
    EXPECT_THROW(S->Assign(nullptr), EInvalidCast);
    // A settings object of another class throws the same error as a null one, so Assign takes only
    // print settings.
    THTMLSettings Other;
    EXPECT_THROW(S->Assign(&Other), EInvalidCast);
    // Passing null to SetFont keeps the current font, here the 14-point one that Assign just
    // copied.
    S->SetFont(nullptr);
    EXPECT_EQ(S->GetFont()->GetSize(), 14) << "a nil font keeps the current one";
}

// ---- printing through the recorder ----

struct TPrintFixture : ::testing::Test {
    // Each test owns a grid, the list of recorded print operations, a temporary folder and the
    // printer that was installed before it.
    TDedOzovedUrad G { nullptr };
    std::vector<TGridPrintOp> Ops;
    testsupport::TempDir Dir;
    std::unique_ptr<TPrinter> Old;

    // Installs a recorder that appends every drawing operation to Ops. Swaps in a fresh printer
    // that writes a PDF into the temp folder. Fixes the print clock so the header's date and time
    // never change, and sets a 10-point Arial print font so page breaks come out alike on each
    // run.
    void SetUp() override
    {
        SetGridPrintRecorder([this](const TGridPrintOp& Op) { Ops.push_back(Op); });
        // SetPrinter returns the printer it replaces, and TearDown puts that printer back.
        Old = SetPrinter(std::make_unique<TPrinter>());
        Printer()->SetOutputFile(P(Dir / "out.pdf"));
        G.SetPrintClock([] { return EncodeDateTime(2026, 3, 4, 13, 5, 0, 0); });
        G.GetPrintSettings()->GetFont()->SetName(u"Arial");
        G.GetPrintSettings()->GetFont()->SetSize(10);
    }
    void TearDown() override
    {
        // Removing the recorder before restoring the printer stops later prints from writing into
        // this fixture's Ops.
        SetGridPrintRecorder({});
        SetPrinter(std::move(Old));
    }
    // Cells "c:r", one fixed row of "Hc".
    void Fill(int Cols, int Rows)
    {
        // Row 0 is the only fixed row and holds "H0", "H1" and so on. Every other cell holds
        // "column:row", so column 2, row 4 prints as "2:4", which is the text that FindText and
        // CellTexts look for.
        G.SetColCount(Cols);
        G.SetRowCount(Rows);
        G.SetFixedRows(1);
        G.SetFixedCols(0);
        for (int c = 0; c < Cols; ++c) {
            G.SetCellEx(c, 0, u"H" + IntToStr(c));
            for (int r = 1; r < Rows; ++r)
                G.SetCellEx(c, r, IntToStr(c) + u":" + IntToStr(r));
        }
    }
    // A Page of 0 selects every page. Pages count from 1, as recorded in Op.Page.
    std::vector<const TGridPrintOp*> Texts(int Page = 0)
    {
        std::vector<const TGridPrintOp*> R;
        for (const auto& Op : Ops)
            if (Op.Kind == TGridPrintOp::opText && (Page == 0 || Op.Page == Page))
                R.push_back(&Op);
        return R;
    }
    // Returns the earliest recorded text operation with exactly this text, or null if there is
    // none.
    const TGridPrintOp* FindText(const String& T, int Page = 0)
    {
        for (const auto* Op : Texts(Page))
            if (Op->Text == T)
                return Op;
        return nullptr;
    }
    // Lists every page that received any operation, text or not. A page with no drawing at all
    // does not appear.
    std::set<int> Pages()
    {
        std::set<int> R;
        for (const auto& Op : Ops)
            R.insert(Op.Page);
        return R;
    }
    // Cell texts printed on a page, in order.
    std::vector<String> CellTexts(int Page)
    {
        // Keeps only cell texts. Data cells contain a colon, and header cells are two characters
        // starting with H, so headers match for columns 0 to 9 only. Title, date and page number
        // texts fall out.
        std::vector<String> R;
        for (const auto* Op : Texts(Page))
            if (Op->Text.find(u':') != String::npos || (Op->Text.size() == 2 && Op->Text[0] == u'H'))
                R.push_back(Op->Text);
        return R;
    }
};

// Enough rows for three pages of A4 at 10 points.
constexpr int ThreePageRows = 150;

// Printing runs a counting pass and then a drawing pass. OnPrintDone fires after each pass, and
// OnPrintStart receives the page count found by the first.
TEST_F(TPrintFixture, ASmallGridIsOnePageCountedAndDrawnAndPrintDoneFiresTwice)
{
    Fill(3, 5);
    int Done = 0, StartPages = 0;
    G.OnPrintDone = [&](TObject*) { ++Done; };
    G.OnPrintStart = [&](TObject*, int N, int&, int&) { StartPages = N; };
    G.Print();
    EXPECT_EQ(StartPages, 1);
    EXPECT_EQ(G.GetPrintNrOfPages(), 1);
    EXPECT_EQ(Done, 2) << "counting pass and drawing pass";
    EXPECT_EQ(Pages(), std::set<int>({ 1 }));
    EXPECT_NE(FindText(u"2:4"), nullptr);
    EXPECT_NE(FindText(u"H0"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Dir / "out.pdf"));
}

TEST_F(TPrintFixture, ThreePagesWithRepeatedFixedRowsAndPageBreaksOfTheCount)
{
    Fill(3, ThreePageRows);
    // With RepeatFixedRows the fixed row's three cells open every page, so each page's first data
    // cell is its fourth cell text, Cells[3].
    G.GetPrintSettings()->SetRepeatFixedRows(true);
    std::vector<int> Done;
    G.OnPrintPageDone = [&](TObject*, TCanvas*, int LastRow, int, int, int, int) { Done.push_back(LastRow); };
    G.Print();
    ASSERT_EQ(G.GetPrintNrOfPages(), 3);
    EXPECT_EQ(Pages(), std::set<int>({ 1, 2, 3 }));
    ASSERT_EQ(Done.size(), 3u);
    for (int Page = 1; Page <= 3; ++Page) {
        SCOPED_TRACE(Page);
        const auto Cells = CellTexts(Page);
        ASSERT_FALSE(Cells.empty());
        EXPECT_EQ(Cells[0], u"H0") << "every page starts with the fixed row";
        // LastRow works as an end bound. The value reported for page n-1 is the first data row on
        // page n, and the last page reports 150, the row count.
        const int FirstRow = Page == 1 ? 1 : Done[std::size_t(Page - 2)];
        EXPECT_EQ(Cells[3], u"0:" + IntToStr(FirstRow));
    }
    EXPECT_EQ(Done.back(), ThreePageRows);
}

TEST_F(TPrintFixture, PrintStartRefusingTheRangePrintsNothing)
{
    Fill(3, 5);
    int PageEvents = 0;
    // OnPrintStart may narrow the page range. From 3 to 2 is empty, so there are no page events,
    // no texts and no output file.
    G.OnPrintStart = [](TObject*, int, int& From, int& To) {
        From = 3;
        To = 2;
    };
    G.OnPrintPage = [&](TObject*, TCanvas*, int, int, int) { ++PageEvents; };
    G.Print();
    EXPECT_EQ(PageEvents, 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(std::filesystem::exists(Dir / "out.pdf"));
}

TEST_F(TPrintFixture, ARowTallerThanThePagePrintsAloneOnItsPage)
{
    Fill(2, 6);
    // Row 3 asks for a height of 5000 print units, more than a page. It gets page 2 to itself,
    // with rows 1 and 2 on page 1 and rows 4 and 5 on page 3.
    G.OnPrintSetRowHeight = [](TObject*, int ARow, int& Height) {
        if (ARow == 3)
            Height = 5000;
    };
    G.Print();
    ASSERT_EQ(G.GetPrintNrOfPages(), 3);
    EXPECT_EQ(CellTexts(2), (std::vector<String> { u"0:3", u"1:3" }));
    EXPECT_EQ(CellTexts(3).front(), u"0:4");
}

// A printed cell's box spans its row's whole advance (the gaps and the row
// spacing below the text too), so a page ends when the next row's advance,
// not only its height, would reach into the bottom margin.
TEST_F(TPrintFixture, NoCellReachesIntoTheBottomMargin)
{
    Fill(2, 40);
    TPrintSettings* S = G.GetPrintSettings();
    // A fixed height of 100 with row spacing of 400 makes each row's advance far larger than its
    // text height. The test therefore catches page breaks decided on height alone.
    S->SetUseFixedHeight(true);
    S->SetFixedHeight(100);
    S->SetRowSpacing(400);
    constexpr int Bottom = 100;
    // Sets top and bottom margins of 100. Bottom is constexpr, so the capture-less lambda can read
    // it.
    G.OnPrintPageTopBottomSize = [](TObject*, TCanvas*, int, int& Top, int& Bot) {
        Top = 100;
        Bot = Bottom;
    };
    // OnPrintPageDone reports the page height as a negative number because y grows upwards in
    // these units. The bottom margin therefore begins at PageHeight + Bottom.
    int PageHeight = 0;
    G.OnPrintPageDone = [&](TObject*, TCanvas*, int, int, int, int, int H) { PageHeight = H; };
    // Every data row gets a coloured brush, so each printed data cell leaves a fill operation that
    // can be measured.
    G.OnGetCellPrintColor = [](TObject*, int ARow, int, TGridDrawState, TBrush* B, TFont*) {
        if (ARow >= 1)
            B->SetColor(TColor(0x00FFFF));
    };
    G.Print();
    ASSERT_GT(G.GetPrintNrOfPages(), 1);
    ASSERT_LT(PageHeight, 0);
    int Fills = 0;
    for (const auto& Op : Ops)
        if (Op.Kind == TGridPrintOp::opFill && Op.Color == TColor(0x00FFFF)) {
            ++Fills;
            EXPECT_GE(std::min(Op.R.Top, Op.R.Bottom), PageHeight + Bottom) << "page " << Op.Page;
        }
    // 39 data rows times 2 columns gives 78 fills: each data cell fills exactly once, and none is
    // split over a page break.
    EXPECT_EQ(Fills, 2 * 39);
}

TEST_F(TPrintFixture, SelectedRowsWithFixedCellsAlwaysPrintTheFixedRowAndThoseRows)
{
    Fill(2, 10);
    // DisjunctRowSelect lets rows 2, 5 and 8 be selected apart. With FixedCellsAlways the fixed
    // row still prints first, followed by only those rows in order.
    G.GetMouseActions()->SetDisjunctRowSelect(true);
    for (int r : { 2, 5, 8 })
        G.SetRowSelect(r, true);
    G.GetPrintSettings()->SetFixedCellsAlways(true);
    G.PrintSelectedRows();
    EXPECT_EQ(CellTexts(1), (std::vector<String> { u"H0", u"H1", u"0:2", u"1:2", u"0:5", u"1:5", u"0:8", u"1:8" }));
}

// Fitting counts the widths and pads of the printed columns only.
TEST_F(TPrintFixture, FitToPageShrinksGrowsOrBothOverThePrintedColumns)
{
    // Each case pairs a fit mode with column widths of 400 or 40. Changes tells whether fitting
    // should alter column 1: shrink acts only on the wide case, grow only on the narrow one, and
    // always on both.
    const struct {
        TFitToPage Fit;
        bool Wide, Changes;
    } Cases[] = {
        { fpShrink, false, false },
        { fpShrink, true, true },
        { fpGrow, true, false },
        { fpGrow, false, true },
        { fpAlways, false, true },
        { fpAlways, true, true },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Fit << (C.Wide ? " wide" : " narrow"));
        TDedOzovedUrad& Grid = G;
        Fill(4, 3);
        TPrintSettings* S = Grid.GetPrintSettings();
        // NoAutoSize keeps the printed widths at the set column widths. Centered off puts the
        // table at the left margin, so the width sum can be compared with the room between the
        // margins.
        S->SetNoAutoSize(true);
        S->SetCentered(false);
        for (int c = 0; c < 4; ++c)
            Grid.SetColWidths(c, C.Wide ? 400 : 40);
        // A print with fpNever gives the unfitted width of column 1 for comparison.
        S->SetFitToPage(fpNever);
        Grid.Print();
        const int Plain = Grid.GetPrintColWidth(1);
        S->SetFitToPage(C.Fit);
        Grid.Print();
        const int Fitted = Grid.GetPrintColWidth(1);
        EXPECT_EQ(Fitted != Plain, C.Changes) << Plain << " " << Fitted;
        if (C.Changes) {
            int Sum = 0;
            for (int c = 0; c < 4; ++c)
                Sum += Grid.GetPrintColWidth(c);
            // This is the width between the left and right margins. When fitting changes the
            // widths, the four columns must add up to it within 4 units of rounding.
            const int W = Grid.GetPrintPageRect().Right - S->GetLeftSize() - S->GetRightSize();
            EXPECT_NEAR(Sum, W, 4);
        }
    }
    // Only two of four columns print: they fill the page between them.
    G.GetMouseActions()->SetDisjunctColSelect(true);
    G.SetColSelect(1, true);
    G.SetColSelect(3, true);
    G.GetPrintSettings()->SetFitToPage(fpAlways);
    G.PrintSelectedCols();
    const int W = G.GetPrintPageRect().Right;
    EXPECT_NEAR(G.GetPrintColWidth(1) + G.GetPrintColWidth(3), W, 4);
    EXPECT_EQ(G.GetPrintColWidth(0), 0);
}

// A column wider than the page takes a column page of its own.
TEST_F(TPrintFixture, EachColumnWiderThanThePageTakesItsOwnColumnPage)
{
    // Three columns of 1200 each, with auto sizing off, each need a column page of their own. That
    // gives three pages, and page n opens with header "H(n-1)".
    Fill(3, 3);
    G.GetPrintSettings()->SetNoAutoSize(true);
    for (int c = 0; c < 3; ++c)
        G.SetColWidths(c, 1200);
    G.Print();
    EXPECT_EQ(G.GetPrintNrOfPages(), 3);
    for (int Page = 1; Page <= 3; ++Page) {
        SCOPED_TRACE(Page);
        const auto Cells = CellTexts(Page);
        ASSERT_FALSE(Cells.empty());
        EXPECT_EQ(Cells[0], u"H" + IntToStr(Page - 1));
    }
}

// ---- page header and footer ----

TEST_F(TPrintFixture, HeaderAndFooterTexts)
{
    using namespace DedOzovedUrad;
    Fill(3, 5);
    TPrintSettings* S = G.GetPrintSettings();
    // Date and time share the top left, the page number sits at the bottom right, and the title at
    // the top centre. The fixed print clock gives "04/03/2026 13:05".
    S->SetDate(ppTopLeft);
    S->SetTime(ppTopLeft);
    S->SetPageNr(ppBottomRight);
    S->SetTitle(ppTopCenter);
    S->SetTitleText(u"Listing");
    G.Print();
    EXPECT_NE(FindText(u"04/03/2026 13:05 ", 1), nullptr) << "date before time at the top left";
    EXPECT_NE(FindText(u"  1 ", 1), nullptr) << "a single page has no total; spaces stay";
    const TGridPrintOp* Title = FindText(u"Listing", 1);
    ASSERT_NE(Title, nullptr);
    const TGridPrintOp* Date = FindText(u"04/03/2026 13:05 ", 1);
    // The centred title starts to the right of the date printed at the left.
    EXPECT_GT(Title->R.Left, Date->R.Left);
    const TGridPrintOp* Number = FindText(u"  1 ", 1);
    // Because y grows upwards, a footer below the cells has a smaller Top.
    EXPECT_LT(Number->R.Top, FindText(u"2:4", 1)->R.Top) << "the footer lies below the cells";
}

TEST_F(TPrintFixture, PageNumbersWithTotalsOffsetsAndColumnPages)
{
    using namespace DedOzovedUrad;
    TPrintSettings* S = G.GetPrintSettings();
    // With three pages and a counting pass, page numbers read "n/3" with two leading spaces and
    // one trailing space.
    S->SetPageNr(ppBottomRight);
    Fill(2, ThreePageRows);
    G.Print();
    EXPECT_NE(FindText(u"  1/3 ", 1), nullptr);
    EXPECT_NE(FindText(u"  3/3 ", 3), nullptr);

    Ops.clear();
    // The offsets add to both the number and the total, so page 1 of 3 with 10 added to each
    // prints as "p. 11/13" after the prefix.
    S->SetPageNumberOffset(10);
    S->SetMaxPagesOffset(10);
    S->SetPagePrefix(u"p.");
    G.Print();
    EXPECT_NE(FindText(u" p. 11/13 ", 1), nullptr);

    // Without a counting pass the total is unknown and left out.
    Ops.clear();
    S->SetPageNumberOffset(0);
    S->SetMaxPagesOffset(0);
    S->SetPagePrefix(String());
    // FastPrint skips the counting pass, so no total is known and only the page number prints.
    G.SetFastPrint(true);
    G.Print();
    EXPECT_NE(FindText(u"  2 ", 2), nullptr);
    G.SetFastPrint(false);

    // Two column pages: row page, then column page.
    Ops.clear();
    // Two columns of 1200 each need one column page apiece. Numbers read as "row page-column
    // page", and all row pages of column page 1 come first, so column page 2 starts after half the
    // page count.
    S->SetNoAutoSize(true);
    G.SetColWidths(0, 1200);
    G.SetColWidths(1, 1200);
    G.Print();
    EXPECT_NE(FindText(u"  1-1 ", 1), nullptr);
    EXPECT_NE(FindText(u"  2-1 ", 2), nullptr);
    const int Half = G.GetPrintNrOfPages() / 2;
    EXPECT_NE(FindText(u"  1-2 ", Half + 1), nullptr);
    EXPECT_NE(FindText(u"  2-2 ", Half + 2), nullptr);
}

TEST_F(TPrintFixture, PagesOutsideTheRangeGetNothing)
{
    using namespace DedOzovedUrad;
    G.GetPrintSettings()->SetPageNr(ppBottomCenter);
    Fill(2, ThreePageRows);
    // Breaks[0] collects the page ends of a full print and Breaks[1] those of a print limited to
    // page 2. They must match, so skipped pages still use up their rows.
    std::vector<int> Breaks[2];
    int Pass = 0;
    G.OnPrintPageDone = [&](TObject*, TCanvas*, int LastRow, int, int, int, int) {
        Breaks[Pass].push_back(LastRow);
    };
    G.Print();
    Pass = 1;
    Ops.clear();
    G.OnPrintStart = [](TObject*, int, int& From, int& To) { From = To = 2; };
    G.Print();
    EXPECT_EQ(Pages(), std::set<int>({ 2 }));
    // Only page 2 is drawn, and it still shows the total of 3 from the counting pass.
    EXPECT_NE(FindText(u"  2/3 ", 2), nullptr);
    EXPECT_EQ(Breaks[0], Breaks[1]) << "undrawn rows keep their room";
}

TEST_F(TPrintFixture, MultiLineAndMarkedUpTitlesCountAsTheyDraw)
{
    using namespace DedOzovedUrad;
    Fill(2, ThreePageRows);
    TPrintSettings* S = G.GetPrintSettings();
    S->SetTitle(ppTopLeft);
    // A five-line plain title and a three-line marked-up title must take as much room in the
    // counting pass as when drawn. Otherwise the counted total would differ from the last drawn
    // page.
    for (const String& Lines : { String(u"One\r\nTwo\r\nThree\r\nFour\r\nFive"), String(u"<b>Big</b><br>two<br>three") }) {
        SCOPED_TRACE(StringToUtf8(Lines));
        S->GetTitleLines()->SetText(Lines);
        int Counted = 0;
        G.OnPrintStart = [&](TObject*, int N, int&, int&) { Counted = N; };
        Ops.clear();
        G.Print();
        // The highest page that received operations must equal the count passed to OnPrintStart.
        EXPECT_EQ(*Pages().rbegin(), Counted);
        // The first row lies below the title.
        const TGridPrintOp* First = FindText(u"H0", 1);
        ASSERT_NE(First, nullptr);
        int TitleBottom = 0;
        // In the plain title, "Five" is the lowest line, so its Top is used. The marked-up title
        // is one text operation, so its Bottom is used as the title's lower edge.
        for (const auto* Op : Texts(1))
            if (Op->Text == u"Five")
                TitleBottom = Op->R.Top;
            else if (Op->Text.find(u"<b>") != String::npos)
                TitleBottom = Op->R.Bottom;
        // With y growing upwards, a first row below the title has a smaller Top than the title's
        // lower edge.
        EXPECT_LT(First->R.Top, TitleBottom);
    }
}

// A title text takes the place of the title's first line: the lines after
// it print below it, at the top as at the bottom, and take the same room
// as the lines of a title without the text (the pages break alike).
TEST_F(TPrintFixture, ATitleTextKeepsTheTitlesFurtherLines)
{
    using namespace DedOzovedUrad;
    Fill(2, ThreePageRows);
    TPrintSettings* S = G.GetPrintSettings();
    // Sets the title lines "One", "Two" and "Three". With a TitleText, "Listing" replaces "One",
    // and the other two lines follow below it.
    S->GetTitleLines()->SetText(u"One\r\nTwo\r\nThree");
    std::vector<int> Breaks;
    G.OnPrintPageDone = [&](TObject*, TCanvas*, int LastRow, int, int, int, int) { Breaks.push_back(LastRow); };
    // Checked once with the title at the top of the page and once at the bottom.
    for (const TPrintPosition Pos : { ppTopLeft, ppBottomCenter }) {
        SCOPED_TRACE(Pos == ppTopLeft ? "top" : "bottom");
        S->SetTitle(Pos);
        S->SetTitleText(String());
        Breaks.clear();
        G.Print();
        const std::vector<int> Plain = Breaks;
        S->SetTitleText(u"Listing");
        Breaks.clear();
        Ops.clear();
        G.Print();
        // The title text takes the same room as the line it replaces, so the page breaks match the
        // print without it.
        EXPECT_EQ(Breaks, Plain);
        EXPECT_EQ(FindText(u"One", 1), nullptr);
        const TGridPrintOp* Title = FindText(u"Listing", 1);
        const TGridPrintOp* Two = FindText(u"Two", 1);
        const TGridPrintOp* Three = FindText(u"Three", 1);
        ASSERT_NE(Title, nullptr);
        ASSERT_NE(Two, nullptr);
        ASSERT_NE(Three, nullptr);
        // y grows upwards, so each further line has a smaller Top: "Listing", then "Two", then
        // "Three".
        EXPECT_GT(Title->R.Top, Two->R.Top);
        EXPECT_GT(Two->R.Top, Three->R.Top);
        // The cells' extent on the page (y grows upwards).
        int Highest = INT_MIN, Lowest = INT_MAX;
        for (const auto* Op : Texts(1))
            if (Op->Text.find(u':') != String::npos) {
                Highest = std::max(Highest, Op->R.Top);
                Lowest = std::min(Lowest, Op->R.Bottom);
            }
        // At the top, the highest cell lies under the last title line. At the bottom, the lowest
        // cell lies above the title text.
        if (Pos == ppTopLeft)
            EXPECT_LT(Highest, Three->R.Bottom) << "the rows lie below the title";
        else
            EXPECT_GT(Lowest, Title->R.Top) << "the rows lie above the title";
    }
    // Marked-up lines are no plain lines: the title text prints alone.
    S->SetTitle(ppTopLeft);
    // Marked-up title lines are not plain lines, so with a title text set only "Listing" prints
    // and "two" appears in no text.
    S->GetTitleLines()->SetText(u"<b>Big</b>\r\n<i>two</i>");
    Ops.clear();
    G.Print();
    EXPECT_NE(FindText(u"Listing", 1), nullptr);
    for (const auto* Op : Texts(1))
        EXPECT_EQ(Op->Text.find(u"two"), String::npos) << StringToUtf8(Op->Text);
    S->GetTitleLines()->Clear();
    S->SetTitleText(String());
}

// ---- printed cells ----

TEST_F(TPrintFixture, MergedCellsPrintOnceAndCoveredCellsDrawNoLines)
{
    Fill(3, 4);
    // The arguments give column, row, then width and height in cells, so columns 0 to 1 and rows 1
    // to 2 merge. "1:1" and "1:2" lie under the merge, while "2:1" still prints.
    G.MergeCells(0, 1, 2, 2);
    G.SetCellEx(0, 1, u"merged");
    G.Print();
    EXPECT_NE(FindText(u"merged"), nullptr);
    EXPECT_EQ(FindText(u"1:1"), nullptr);
    EXPECT_EQ(FindText(u"1:2"), nullptr);
    EXPECT_NE(FindText(u"2:1"), nullptr);
}

TEST_F(TPrintFixture, CellFillsAndBorders)
{
    Fill(2, 3);
    // Row heights are not auto-sized, so the one-row and two-row fill heights keep a fixed
    // relation.
    G.GetPrintSettings()->SetNoAutoSizeRow(true);
    G.MergeCells(1, 1, 1, 2);
    G.GetPrintSettings()->SetBorders(pbNoborder);
    // Column 0 data cells fill in one colour and column 1 in another. Because column 1's rows 1
    // and 2 are merged, that colour fills once while column 0 fills twice.
    G.OnGetCellPrintColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush* B, TFont*) {
        if (ARow >= 1)
            B->SetColor(ACol == 0 ? TColor(0x00FFFF) : TColor(0xFF00FF));
    };
    G.Print();
    std::vector<TRect> Yellow, Pink;
    int Lines = 0;
    for (const auto& Op : Ops) {
        if (Op.Kind == TGridPrintOp::opFill && Op.Color == TColor(0x00FFFF))
            Yellow.push_back(Op.R);
        if (Op.Kind == TGridPrintOp::opFill && Op.Color == TColor(0xFF00FF))
            Pink.push_back(Op.R);
        if (Op.Kind == TGridPrintOp::opLine)
            ++Lines;
    }
    ASSERT_EQ(Yellow.size(), 2u);
    ASSERT_EQ(Pink.size(), 1u) << "the merged cell fills once";
    EXPECT_EQ(Lines, 0) << "no borders";
    // Without borders the fill starts two pen widths in from the corner.
    const int Left1 = G.GetPrintColOffset(1);
    EXPECT_EQ(Pink[0].Left, Left1 + 2);
    // The two-row span: 2 x (row height - 4 + gap + spacing), the fill
    // starting 2 lower.
    const int Single = Yellow[0].Top - Yellow[0].Bottom;
    const int Span = Pink[0].Top - Pink[0].Bottom;
    // As a worked case: if a one-row fill is 30 high, the two-row fill must be 2 x 32 - 16 - 2 =
    // 46.
    EXPECT_EQ(Span, 2 * (Single + 2) - 16 - 2);
}

// A merged area over a hidden column prints as wide as the columns it
// covers in view.
TEST_F(TPrintFixture, AMergedAreaOverAHiddenColumnFillsItsShownColumns)
{
    Fill(5, 3);
    G.GetPrintSettings()->SetBorders(pbNoborder);
    // The merge spans stored columns 1 to 3. Hiding stored column 2 leaves two shown columns under
    // it.
    G.MergeCells(1, 1, 3, 1); // stored 1..3; stored 2 hidden: shown 1..2
    G.HideColumn(2);
    G.OnGetCellPrintColor = [](TObject*, int ARow, int ACol, TGridDrawState, TBrush* B, TFont*) {
        if (ARow == 1 && ACol == 1)
            B->SetColor(TColor(0xFF00FF));
    };
    G.Print();
    std::vector<TRect> Pink;
    for (const auto& Op : Ops)
        if (Op.Kind == TGridPrintOp::opFill && Op.Color == TColor(0xFF00FF))
            Pink.push_back(Op.R);
    ASSERT_EQ(Pink.size(), 1u);
    // The fill ends past the start of shown column 2 and no further than the start of shown column
    // 3, so it covers shown columns 1 and 2.
    EXPECT_GT(Pink[0].Right, G.GetPrintColOffset(2));
    EXPECT_LE(Pink[0].Right, G.GetPrintColOffset(3));
}

TEST_F(TPrintFixture, ClearBackgroundWithABlueGradientEndPrintsPlainBlue)
{
    Fill(1, 2);
    // For row 1 the gradient starts at clNone, meaning no background, and ends at clBlue.
    G.OnGetCellGradient = [](TObject*, int ARow, int, TColor& Color, TColor& ColorTo, TColor&, TColor&,
                              TCellGradientDirection&) {
        if (ARow == 1) {
            Color = clNone;
            ColorTo = clBlue;
        }
    };
    G.Print();
    std::vector<TColor> Row1;
    const TGridPrintOp* Cell = FindText(u"0:1");
    ASSERT_NE(Cell, nullptr);
    for (const auto& Op : Ops)
        if (Op.Kind == TGridPrintOp::opFill && Op.R.Top >= Cell->R.Top && Op.R.Bottom < Cell->R.Top)
            Row1.push_back(Op.Color);
    EXPECT_EQ(Row1, std::vector<TColor> { clBlue }) << "one plain blue fill, no gradient bands";
}

TEST_F(TPrintFixture, PasswordCellsRotatedLinesAndEmptyCells)
{
    Fill(3, 2);
    G.SetColCount(4);
    G.SetCellEx(0, 1, u"secret");
    // Cell (0,1) is a password cell, so its six characters print as six asterisks and the plain
    // text never prints.
    G.OnIsPasswordCell = [](TObject*, int ARow, int ACol, bool& Is) { Is = ACol == 0 && ARow == 1; };
    G.SetMultilinecells(true);
    // A three-line text rotated by 90 degrees in cell (1,1). Each line prints with non-zero
    // escapement, all lines share one Top, and each line sits one text height further right.
    G.AddRotated(1, 1, 90, u"a\r\nb\r\nc");
    G.SetCellEx(3, 0, String());
    G.SetCellEx(3, 1, String());
    G.Print();
    EXPECT_NE(FindText(u"******"), nullptr);
    EXPECT_EQ(FindText(u"secret"), nullptr);
    const TGridPrintOp *A = FindText(u"a"), *B = FindText(u"b"), *C = FindText(u"c");
    ASSERT_TRUE(A && B && C);
    EXPECT_NE(A->Escapement, 0);
    EXPECT_EQ(A->R.Top, B->R.Top);
    EXPECT_GT(B->R.Left, A->R.Left);
    EXPECT_EQ(C->R.Left - B->R.Left, B->R.Left - A->R.Left) << "each line one text height further right";
    // An empty column is as wide as "gh".
    HDC DC = CreateCompatibleDC(nullptr);
    TCanvas M;
    M.SetHandle(DC);
    SetMapMode(DC, MM_LOMETRIC);
    M.GetFont()->Assign(G.GetPrintSettings()->GetFont());
    M.GetFont()->SetHeight(G.MapFontHeight(10));
    const int gh = M.TextWidth(u"gh");
    // Detaches the canvas from the device context before the context is deleted.
    M.SetHandle(nullptr);
    DeleteDC(DC);
    EXPECT_NEAR(G.GetPrintColWidth(3), gh, 2);
}

// ---- printed cell graphics ----

struct TSelfDrawn : TObject, IGridCellObject {
    TSize Seen;
    void Draw(TCanvas*, TRect Rect, int, int, bool, TDedOzovedUrad*) override
    {
        // Records the size of the rectangle the grid draws the object into, adding one in each
        // direction.
        Seen = TSize { Rect.Width() + 1, Rect.Height() + 1 };
    }
    // Reports zero width and height. The test only checks that the rectangle handed to Draw is
    // wider than one unit.
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    bool IsBackground() override { return false; }
};

TEST_F(TPrintFixture, CellGraphics)
{
    Fill(4, 8);
    TPrintSettings* S = G.GetPrintSettings();
    S->SetPrintGraphics(true);
    // An image list of 16 x 16 images. Adding the 48 x 16 strip adds three images, indices 0 to 2.
    TImageList Images(16, 16);
    TBitmap Strip;
    Strip.SetSize(48, 16);
    Images.Add(&Strip, nullptr);
    G.SetGridImages(&Images);
    // Images in a row and in a column.
    TIntList* Row = G.AddMultiImage(0, 1, 0, haLeft, vaTop);
    TIntList* Col = G.AddMultiImage(1, 1, 1, haLeft, vaTop);
    for (int i = 0; i < 3; ++i) {
        Row->Add(i);
        Col->Add(i);
    }
    G.AddComment(2, 1, u"note");
    G.AddNode(3, 2);
    G.SetCellEx(0, 2, u"12");
    G.AddProgress(1, 2, clRed, clWhite);
    G.SetCellEx(1, 2, u"not a number");
    // Neither a data image on a cell holding text nor index 7, beyond the three images, prints an
    // image.
    G.AddDataImage(2, 2, 0, haLeft, vaTop);
    G.SetCellEx(2, 2, u"text");
    G.AddImageIdx(3, 2, 7, haLeft, vaTop);
    // The picture file does not exist in the temp folder, so only the cell's text prints.
    G.CreateFilePicture(0, 4, false, noStretch, 0, haLeft, vaTop)->SetFilename(P(Dir / "gone.png"));
    // The flat control style gives the check box the graphic name "flat checked box".
    G.GetControlLook()->SetControlStyle(RirEvoz::csFlat);
    G.AddCheckBox(1, 4, true, false);
    TSelfDrawn Obj;
    G.AddInterfacedCell(2, 4, &Obj);
    G.Print();

    std::map<String, std::vector<TRect>> Drawn;
    for (const auto& Op : Ops)
        if (Op.Kind == TGridPrintOp::opGraphic)
            Drawn[Op.Text].push_back(Op.R);
    ASSERT_EQ(Drawn[u"image"].size(), 6u) << "three images twice; a data image on text and the index 7 outside "
                                             "the list print nothing";
    const auto& I = Drawn[u"image"];
    EXPECT_EQ(I[1].Top, I[0].Top);
    EXPECT_GT(I[1].Left, I[0].Left) << "side by side";
    EXPECT_EQ(I[4].Left, I[3].Left);
    EXPECT_LT(I[4].Top, I[3].Top) << "stacked downwards";
    EXPECT_EQ(Drawn[u"comment"].size(), 1u);
    EXPECT_EQ(Drawn.count(u"file picture"), 0u) << "a removed file picture prints only its text";
    EXPECT_EQ(Drawn[u"flat checked box"].size(), 1u);
    ASSERT_EQ(Drawn[u"progress"].size(), 1u) << "a text in a progress cell prints the bar at 0";
    for (const auto& Op : Ops)
        if (Op.Kind == TGridPrintOp::opGraphic && Op.Text == u"progress") {
            // The recorded progress colours are the RGB complements of the red and white given to
            // AddProgress. The second colour is carried in Op.Width.
            EXPECT_EQ(Op.Color, TColor(ColorToRGB(clRed) ^ 0xFFFFFF));
            EXPECT_EQ(TColor(Op.Width), TColor(ColorToRGB(clWhite) ^ 0xFFFFFF));
        }
    ASSERT_EQ(Drawn.count(u"object 0x0"), 0u);
    bool Object = false;
    for (const auto& [Name, Rects] : Drawn)
        if (Name.rfind(u"object ", 0) == 0) {
            Object = true;
            // Obj.Seen shows that Draw ran on a rectangle wider than one unit.
            EXPECT_GT(Obj.Seen.cx, 1) << "drawn into a bitmap the size of the graphic rectangle";
        }
    EXPECT_TRUE(Object);

    // Comments need PrintComments; nothing prints without PrintGraphics.
    Ops.clear();
    // Comments need PrintComments as well as PrintGraphics. Turning PrintGraphics off stops every
    // graphic.
    S->SetPrintComments(false);
    G.Print();
    for (const auto& Op : Ops)
        EXPECT_NE(Op.Text, u"comment");
    Ops.clear();
    S->SetPrintComments(true);
    S->SetPrintGraphics(false);
    G.Print();
    for (const auto& Op : Ops)
        EXPECT_NE(Op.Kind, TGridPrintOp::opGraphic);
    // Detaches the image list, which lives on this test's stack, before it is destroyed.
    G.SetGridImages(nullptr);
}

// A printed check box shows the state of the row it is printed on, also
// with rows out of view above it (hidden, filtered out, in a contracted
// node), plain and data boxes alike.
TEST_F(TPrintFixture, CheckBoxesPrintTheStateOfTheirOwnRow)
{
    const struct {
        const char* Name;
        // Each case takes stored row 2 out of view in its own way. A null Out leaves every row in
        // view.
        std::function<void(TDedOzovedUrad&)> Out; // takes stored row 2 out of view
    } Cases[] = {
        { "every row in view", nullptr },
        { "a hidden row", [](TDedOzovedUrad& G) { G.HideRow(2); } },
        { "a filtered row",
            [](TDedOzovedUrad& G) {
                G.SetCellEx(2, 2, u"drop");
                TFilterData* F = G.GetFilter()->Add();
                F->SetColumn(2);
                F->SetCondition(u"!drop");
                G.SetFilterActive(true);
            } },
        { "a contracted node", [](TDedOzovedUrad& G) {
             G.AddNode(1, 2);
             G.ContractNode(1);
         } },
    };
    // Row r gets box state States[r-1]. The expected list skips row 2 only when a case takes it
    // out of view.
    const bool States[] = { false, true, false, true, true, false };
    for (const auto& C : Cases)
        for (const bool Data : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Data ? ", data boxes" : ", plain boxes"));
            TDedOzovedUrad Grid(nullptr);
            Grid.SetColCount(3);
            Grid.SetRowCount(7);
            Grid.SetFixedCols(0);
            Grid.GetPrintSettings()->SetPrintGraphics(true);
            std::vector<String> Want;
            for (int r = 1; r < 7; ++r) {
                // Column 2 holds "keep", so the filter "!drop" passes every row except row 2,
                // which the filtered case sets to "drop".
                Grid.SetCellEx(2, r, u"keep");
                Grid.AddCheckBox(1, r, States[r - 1], Data);
                if (r != 2 || !C.Out)
                    Want.push_back(States[r - 1] ? u"checked box" : u"box");
            }
            if (C.Out)
                C.Out(Grid);
            // Ops is cleared before each print because the fixture's recorder collects operations
            // from every grid, not only G.
            Ops.clear();
            Grid.Print();
            std::vector<String> Boxes;
            for (const auto& Op : Ops)
                if (Op.Kind == TGridPrintOp::opGraphic && Op.Page == 1 && Op.Text.find(u"box") != String::npos)
                    Boxes.push_back(Op.Text);
            EXPECT_EQ(Boxes, Want);
        }
}

// A node prints the glyph the screen shows: plus while contracted (its rows
// out of the print too), minus while open.
TEST_F(TPrintFixture, ANodePrintsPlusContractedAndMinusOpen)
{
    Fill(4, 8);
    G.GetPrintSettings()->SetPrintGraphics(true);
    // The node at (1,3) is the only graphic that prints. It shows "node minus" while open, "node
    // plus" after ContractNode, and minus again after ExpandNode.
    G.AddNode(1, 3);
    // Prints, collects the graphic names and clears Ops, so each call sees only its own print.
    auto Glyphs = [&] {
        G.Print();
        std::vector<String> R;
        for (const auto& Op : Ops)
            if (Op.Kind == TGridPrintOp::opGraphic)
                R.push_back(Op.Text);
        Ops.clear();
        return R;
    };
    EXPECT_EQ(Glyphs(), std::vector<String> { u"node minus" });
    G.ContractNode(1);
    EXPECT_EQ(Glyphs(), std::vector<String> { u"node plus" });
    G.ExpandNode(1);
    EXPECT_EQ(Glyphs(), std::vector<String> { u"node minus" });
}

} // namespace
