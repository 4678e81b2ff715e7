/*
 * Drives a multi-column drop-down through a headless session and checks the text, item index, list
 * rows, sizes and screen pixels that result. Each test starts from a form holding one focused
 * drop-down with three headed columns and three rows, then types, presses keys or clicks. Headless
 * input only takes effect once the message queue is pumped, so every input helper pumps
 * afterwards. The list is reached through GetList and is checked between Open and a hide, where
 * row 0 is the header and item i sits on row i + 1.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumMultiColumnDropDown.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

// Inside the unit's namespace, whose names (DOdoZedAvud, TColumnType) the
// grid has too: a using-directive would reach the files compiled after this.
namespace LumMultiColumnDropDown {

namespace {

struct MultiColumn : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TLumMultiColumnDropDown* D { nullptr };
    // Counts OnSelect calls; tests reset it before the part they check.
    int Selects { 0 };

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 500, 400);
        D = new TLumMultiColumnDropDown(Form.get());
        D->SetParent(Form.get());
        D->SetBounds(20, 20, 200, 22);
        D->OnSelect = [this](TObject*) { ++Selects; };
        for (const char16_t* h : { u"Name", u"Colour", u"Price" })
            D->GetColumns()->Add()->SetHeader(h);
        // Each row holds one text per column, and the first column is the one that completion and
        // lookup type against.
        Fill({ { u"Apple", u"Red", u"1" }, { u"Apricot", u"Orange", u"2" }, { u"Banana", u"Yellow", u"3" } });
        Form->Show();
        // Focus is set before pumping so that typed keys reach the edit rather than the form.
        D->SetFocus();
        Pump();
    }
    // Clear makes Fill replace the rows rather than append to them, and the BeginUpdate/EndUpdate
    // bracket applies the whole refill at once.
    void Fill(std::initializer_list<std::initializer_list<const char16_t*>> Rows)
    {
        D->BeginUpdate();
        D->GetItems()->Clear();
        for (const auto& Row : Rows) {
            TDropDownItem* Item = D->GetItems()->Add();
            for (const char16_t* Cell : Row)
                Item->GetText()->Add(Cell);
        }
        D->EndUpdate();
    }
    static void Pump() { Application->ProcessMessages(); }
    void Type(const String& Text)
    {
        Headless::Type(Text);
        Pump();
    }
    void Key(WORD K)
    {
        Headless::Key(K);
        Pump();
    }
    void Open()
    {
        D->ShowDropDown();
        Pump();
        ASSERT_TRUE(D->GetDroppedDown());
    }
    // Returns the part of the edit text that completion added and left selected. For example,
    // after typing "ap" the text is "apple" with the selection starting at 2 with length 3, so
    // this returns "ple".
    String Selected() const { return D->GetEditText().substr(std::size_t(D->GetSelStart()), std::size_t(D->GetSelLength())); }
    TColor PixelAt(TControl* C, int x, int y)
    {
        // ScreenPixel puts red in bits 16 to 23, and the expression below swaps red and blue so
        // the result compares with TColor values. For example, a screen value 0x00A0FF gives
        // 0xFFA000.
        const std::uint32_t argb = Headless::ScreenPixel(C->ClientToScreen({ x, y }));
        return TColor(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
    }
};

} // namespace

TEST_F(MultiColumn, TypingInTheEditCompletesFromTheLookupColumn)
{
    Type(u"ap");
    EXPECT_EQ(D->GetText(), u"apple");  // the typed part keeps its case
    EXPECT_EQ(Selected(), u"ple");
    EXPECT_EQ(D->GetItemIndex(), 0);
    Type(u"r");
    EXPECT_EQ(D->GetText(), u"apricot");
    EXPECT_EQ(Selected(), u"icot");
    EXPECT_EQ(D->GetItemIndex(), 1);
    // Looking up an item by text is case-sensitive: "Apricot" finds item 1, while the lower-case
    // spelling finds nothing.
    EXPECT_EQ(D->GetItemIndex(u"Apricot"), 1);
    EXPECT_EQ(D->GetItemIndex(u"apricot"), -1);

    // Return takes the lookup list's spelling.
    D->SetRawText(u"BANANA");
    Key(VK_RETURN);
    EXPECT_EQ(D->GetText(), u"Banana");
    EXPECT_EQ(D->GetItemIndex(), 2);

    // An index at the count is ignored; a negative one empties the text.
    D->SetItemIndex(3);
    // With three items the valid indexes are 0 to 2, so 3 leaves the previous item and its text in
    // place.
    EXPECT_EQ(D->GetItemIndex(), 2);
    EXPECT_EQ(D->GetText(), u"Banana");
    D->SetItemIndex(-1);
    EXPECT_EQ(D->GetText(), u"");
}

TEST_F(MultiColumn, ReturnInAReadOnlyEditLeavesTheText)
{
    // A read-only edit neither rewrites the text to the list's spelling nor picks an item.
    D->SetReadOnly(true);
    D->SetRawText(u"BANANA");
    Key(VK_RETURN);
    EXPECT_EQ(D->GetText(), u"BANANA");
    EXPECT_EQ(D->GetItemIndex(), -1);
}

TEST_F(MultiColumn, IncrementalLookupTranslatesTheKeys)
{
    D->SetLookupIncr(true);
    Type(u"ap");
    EXPECT_EQ(D->GetText(), u"apple");
    EXPECT_EQ(D->GetItemIndex(), 0);
}

TEST_F(MultiColumn, ALongLookupTextIsCompletedWhole)
{
    // The text is 300 characters long, so the completion must carry the whole item text.
    const String Long = u"Ch" + String(298, u'e');
    Fill({ { u"Apple" }, { Long.c_str() } });
    Type(u"ch");
    EXPECT_EQ(D->GetText().size(), 300u);
    EXPECT_EQ(D->GetItemIndex(), 1);
}

TEST_F(MultiColumn, TypingInTheOpenList)
{
    Open();
    DOdoZedAvud* L = D->GetList();
    ASSERT_NE(L, nullptr);
    // Opening moves the focus to the list, so the next keys go to it.
    EXPECT_TRUE(L->Focused());
    Type(u"b");
    EXPECT_EQ(D->GetItemIndex(), 2);
    // Row 0 is the header, so item 2 is on row 3.
    EXPECT_EQ(L->GetRow(), 3);
    EXPECT_EQ(D->GetText(), u"Banana");
    EXPECT_EQ(Selected(), u"anana");
    EXPECT_EQ(D->GetLookupEntry(), u"b");
    Type(u"x");  // neither "bx" nor "x"
    EXPECT_EQ(D->GetLookupEntry(), u"");
    // The failed lookup keeps the current item, and the window stays open.
    EXPECT_EQ(D->GetItemIndex(), 2);
    EXPECT_TRUE(D->GetDroppedDown());
    // With the entry cleared, "a" starts a new lookup and lands on Apple, item 0.
    Type(u"a");
    EXPECT_EQ(D->GetItemIndex(), 0);

    // Return chooses the current row and closes.
    Selects = 0;
    Key(VK_DOWN);
    // From Apple on row 1, the down key moves to row 2, which is Apricot.
    EXPECT_EQ(L->GetRow(), 2);
    Key(VK_RETURN);
    EXPECT_FALSE(D->GetDroppedDown());
    EXPECT_EQ(D->GetItemIndex(), 1);
    EXPECT_EQ(D->GetText(), u"Apricot");
    EXPECT_GE(Selects, 1);

    // Escape brings back the item the window opened with.
    Open();
    // The window opened on Apricot, item 1, and moving down already changes the item index while
    // the window is open.
    Key(VK_DOWN);
    EXPECT_EQ(D->GetItemIndex(), 2);
    Key(VK_ESCAPE);
    EXPECT_FALSE(D->GetDroppedDown());
    EXPECT_EQ(D->GetItemIndex(), 1);
    EXPECT_EQ(D->GetText(), u"Apricot");
}

TEST_F(MultiColumn, AClickOnARowChoosesItAndCloses)
{
    Open();
    DOdoZedAvud* L = D->GetList();
    // Column 1 of row 3 is a cell of Banana's row; the click goes to its centre.
    const TRect R = L->CellRect(1, 3);
    Headless::Click(L->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
    Pump();
    EXPECT_FALSE(D->GetDroppedDown());
    EXPECT_EQ(D->GetItemIndex(), 2);
    EXPECT_EQ(D->GetText(), u"Banana");
}

TEST_F(MultiColumn, DropDownHeightHoldsWholeRows)
{
    D->SetDropDownSizeable(false);
    D->GetDropDownHeader()->SetVisible(false);
    D->GetDropDownFooter()->SetVisible(false);
    struct Case {
        int rowHeight, requested, result;
    };
    // The non-zero cases take 27 from the request and keep only whole rows. With 22-pixel rows,
    // (200 - 27) / 22 gives 7 rows, so the height is 2 + 25 + 154 = 181; with 30-pixel rows 5 rows
    // fit, giving 177.
    const Case cases[] = {
        { 22, 200, 2 + 25 + 7 * 22 },
        { 30, 200, 2 + 25 + 5 * 30 },
        { 0, 200, 200 },   // no rows to count: left as it is
        { -5, 200, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowHeight);
        D->SetDropDownRowHeight(c.rowHeight);
        int H = c.requested;
        D->AdjustDropDownHeight(H);
        EXPECT_EQ(H, c.result);
    }
    // A sizeable window keeps what it is given.
    D->SetDropDownSizeable(true);
    D->SetDropDownRowHeight(22);
    int H = 200;
    D->AdjustDropDownHeight(H);
    EXPECT_EQ(H, 200);
}

TEST_F(MultiColumn, ColumnsStretchToTheWindow)
{
    D->SetDropDownAutoWidth(false);
    D->SetDropDownWidth(200);
    Open();
    ASSERT_EQ(D->GetDropDownForm()->GetWidth(), 200);
    DOdoZedAvud* L = D->GetList();
    ASSERT_TRUE(L->AllRowsVisible());
    // The stretched columns split the width as 66, 66 and 67.
    EXPECT_EQ(L->GetColWidths(0), 66);
    EXPECT_EQ(L->GetColWidths(1), 66);
    EXPECT_EQ(L->GetColWidths(2), 67);
    EXPECT_EQ(L->GetRowHeights(0), 25);
    EXPECT_EQ(L->GetRowHeights(1), 22);

    // With the automatic width the window is as wide as the columns.
    D->HideDropDown(false);
    // ForgetUserSize drops the width kept from the last opening, so the automatic width can apply.
    D->ForgetUserSize();
    D->SetDropDownWidth(0);
    D->SetDropDownAutoWidth(true);
    D->SetColumnSizeWithDropDown(false);
    Open();
    // Three columns at their starting width of 80 make 240, and the window adds its border width
    // on each side.
    EXPECT_EQ(L->GetTotalWidth(), 240);
    EXPECT_EQ(D->GetDropDownForm()->GetWidth(), 240 + 2 * D->GetDropDownBorderWidth());
}

TEST_F(MultiColumn, EmptyListAndAutoSizedColumns)
{
    D->GetItems()->Clear();
    D->GetColumns()->GetItem(0)->SetAutoSize(true);
    Open();
    DOdoZedAvud* L = D->GetList();
    // Row 0 is the header.
    EXPECT_EQ(L->GetRowCount(), 2);  // one empty data row
    EXPECT_EQ(L->GetColumns()->GetItem(0)->GetWidth(), 80);  // no items: the width stays
    D->HideDropDown(false);

    // Items without texts in the column: the header's width + 6.
    Fill({ { u"" }, { u"" } });
    D->SetColumnSizeWithDropDown(false);
    Open();
    TCanvas* C = L->GetCanvas();
    C->GetFont()->Assign(D->GetColumns()->GetItem(0)->GetFont());
    // The measurement uses the column's font, because the width follows the header text in that
    // font.
    EXPECT_EQ(L->GetColumns()->GetItem(0)->GetWidth(), C->TextWidth(u"Name") + 6);
    EXPECT_EQ(L->GetColWidths(0), C->TextWidth(u"Name") + 6);
}

TEST_F(MultiColumn, WrappedRowsGrowToTheirText)
{
    const String Long = u"a fairly long text that wraps over more than one line in the column";
    Fill({ { u"Apple" }, { Long.c_str() } });
    D->GetColumns()->GetItem(0)->SetWordwrap(true);
    D->SetColumnSizeWithDropDown(false);
    Open();
    DOdoZedAvud* L = D->GetList();
    TCanvas* C = L->GetCanvas();
    C->GetFont()->Assign(D->GetColumns()->GetItem(0)->GetFont());
    // Measures text wrapped at 80 pixels with the format flags the grid uses, giving the height a
    // row needs.
    auto Measured = [&](const String& Text) {
        TRect R(0, 0, 80, 0);
        String T = Text;
        C->TextRect(R, T, TTextFormat { tfCalcRect, tfWordBreak, tfEditControl, tfNoPrefix, tfExpandTabs });
        return R.Height();
    };
    ASSERT_GT(Measured(Long), 2 * Measured(u"Apple"));
    // Row 1 takes the larger of 24 and its text height plus 6, while the long text in row 2 sets
    // that row's own height.
    EXPECT_EQ(L->GetRowHeights(1), std::max(24, Measured(u"Apple") + 6));
    EXPECT_EQ(L->GetRowHeights(2), Measured(Long) + 6);
    D->HideDropDown(false);

    // A taller default row keeps the rows that need less.
    D->SetDropDownRowHeight(30);
    Open();
    // Row 1 needed less than 30, so it takes the default height.
    EXPECT_EQ(L->GetRowHeights(1), 30);
}

TEST_F(MultiColumn, HeaderFillAndSelectedRow)
{
    D->SetHeaderColor(TColor(0x00A0FF));
    // clNone as the end colour gives a flat header, so pixels near its top and bottom both show
    // HeaderColor.
    D->SetHeaderColorTo(clNone);
    D->SetSelectionColorStyle(scCustom);
    D->SetSelectionColor(TColor(0x00FF00));
    D->SetSelectionColorTo(TColor(0x00FF00));
    D->SetItemIndex(1);
    Open();
    DOdoZedAvud* L = D->GetList();
    L->Invalidate();
    Pump();
    // This is the header cell of column 1.
    const TRect H = L->CellRect(1, 0);
    EXPECT_EQ(PixelAt(L, H.Left + 10, H.Top + 3), TColor(0x00A0FF));
    EXPECT_EQ(PixelAt(L, H.Left + 10, H.Bottom - 4), TColor(0x00A0FF));
    // Row 3 (Banana) is not chosen and shows plain white, while row 2 (Apricot, item 1) is drawn
    // in the selection colour.
    const TRect Row = L->CellRect(2, 3);
    EXPECT_EQ(PixelAt(L, Row.Right - 6, (Row.Top + Row.Bottom) / 2), TColor(0xFFFFFF));
    const TRect Chosen = L->CellRect(2, 2);
    EXPECT_NE(PixelAt(L, Chosen.Right - 6, (Chosen.Top + Chosen.Bottom) / 2), TColor(0xFFFFFF));

    // A gradient header differs from top to bottom.
    D->HideDropDown(false);
    D->SetHeaderColorTo(TColor(0x000000));
    Open();
    L->Invalidate();
    Pump();
    // H was measured at the first opening, and the header cell keeps its place when the window is
    // reopened.
    EXPECT_NE(PixelAt(L, H.Left + 10, H.Top + 2), PixelAt(L, H.Left + 10, H.Bottom - 3));
}

TEST_F(MultiColumn, StylesSetTheListColours)
{
    // These are the line colours before any style is applied.
    EXPECT_EQ(D->GetLineColor(), TColor(0xF1EDEB));
    EXPECT_EQ(D->GetFixedLineColor(), TColor(0xD1BBA4));
    D->SetComponentStyle(tsWindows7);
    EXPECT_EQ(D->GetSelectionColorStyle(), scWindows7);
    EXPECT_EQ(D->GetLineColor(), TColor(0xFBD6B8));  // the table's, after the selection style
    D->SetComponentStyle(tsOffice2019Black);
    EXPECT_EQ(D->GetSelectionColorStyle(), scCustom);
    EXPECT_EQ(D->GetSelectionColor(), TColor(0x505050));
    EXPECT_EQ(D->GetHeaderColorTo(), clNone);
    EXPECT_EQ(D->GetSelectionTextColor(), TColor(0xFFFFFF));
    EXPECT_EQ(D->GetHeaderFont()->GetColor(), TColor(0xFFFFFF));
    D->SetComponentStyle(tsOffice2003Silver);  // a dash keeps the header font colour
    EXPECT_EQ(D->GetHeaderFont()->GetColor(), TColor(0xFFFFFF));
    EXPECT_EQ(D->GetHeaderColor(), TColor(0xBDA4A5));
}

TEST_F(MultiColumn, EveryStyleStartsFromTheCustomSelection)
{
    D->SetSelectionColorStyle(scWindows7);
    // tsCustom resets the selection style to scCustom even when another style was chosen before.
    D->SetComponentStyle(tsCustom);
    EXPECT_EQ(D->GetSelectionColorStyle(), scCustom);
}

} // namespace LumMultiColumnDropDown
