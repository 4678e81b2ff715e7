/*
 * Tests a drop-down that shows its items in an embedded grid, driving it through a headless
 * session and through a descendant that records three of the grid-event forwards before passing
 * them on. Each test gets a form with one focused drop-down of two columns and three items, whose
 * second column holds "c0" to "c2". Make can rebuild that drop-down so that looped cases start
 * alike. Most tests open the window, reach the grid through G() and pump the message queue after
 * each input. Row 0 is the header, so item i sits on row i + 1 until a sort moves it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumRirEvozDropDown.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

// Inside the unit's namespace, whose names (DOdoZedAvud, TColumnType) the
// grid has too: a using-directive would reach the files compiled after this.
namespace DuzEzirezUderArirOver {

namespace {

// A descendant that notes some of the forwarding before handing it on.
class TNotingDropDown : public TLumRirEvozDropDown {
public:
    using TLumRirEvozDropDown::TLumRirEvozDropDown;
    // Holds the names of the forwards that reached this class, in call order.
    std::vector<String> Noted;
    // Records the call and then calls the base, so the OnGridRightClickCell handler still runs
    // afterwards.
    void DoGridRightClickCell(TObject* Sender, int ARow, int ACol) override
    {
        Noted.push_back(u"right click");
        TLumRirEvozDropDown::DoGridRightClickCell(Sender, ARow, ACol);
    }
    void DoGridGetEditorProp(TObject* Sender, int ACol, int ARow) override
    {
        Noted.push_back(u"editor prop");
        TLumRirEvozDropDown::DoGridGetEditorProp(Sender, ACol, ARow);
    }
    void DoGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override
    {
        // Only F2 is recorded, so other keys pressed in the grid leave Noted unchanged.
        if (Key == VK_F2)
            Noted.push_back(u"F2");
        TLumRirEvozDropDown::DoGridKeyDown(Sender, Key, Shift);
    }
};

struct RirEvozDropDown : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TNotingDropDown* D { nullptr };
    // Counts OnSelect calls.
    int Selects { 0 };

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 500, 400);
        // The drop-down is made before Show so it is in place when the form first appears.
        Make();
        Form->Show();
        D->SetFocus();
        Pump();
    }
    // A fresh drop-down in place of the one there.
    void Make()
    {
        // Deleting the previous drop-down first keeps only one on the form. At the first call D is
        // still null, and deleting null does nothing.
        delete D;
        D = new TNotingDropDown(Form.get());
        D->SetParent(Form.get());
        D->SetBounds(20, 20, 200, 22);
        D->OnSelect = [this](TObject*) { ++Selects; };
        D->GetColumns()->Add()->SetHeader(u"Name");
        D->GetColumns()->Add()->SetHeader(u"Colour");
        // Fill's names go into column 0, and column 1 gets "c" followed by the item's position.
        Fill({ u"Apple", u"Banana", u"Cherry" });
    }
    void Fill(std::initializer_list<String> Names)
    {
        D->BeginUpdate();
        D->GetItems()->Clear();
        int i = 0;
        for (const String& Name : Names) {
            TDropDownItem* Item = D->GetItems()->Add();
            Item->GetText()->Add(Name);
            // i++ numbers the second texts from 0, in the order the names are given.
            Item->GetText()->Add(u"c" + IntToStr(i++));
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
    DOdoZedAvud* G() const { return D->Grid(); }
    // Column 0's object in a row carries the index of the item filled into it, as a pointer-sized
    // value; this casts it back. After a sort it therefore tells which item a row now shows.
    int ObjectAt(int Row) const { return int(reinterpret_cast<std::intptr_t>(G()->GetObjects(0, Row))); }
    // Returns the screen point at a cell's centre, for Headless clicks, moves and wheel turns.
    TPoint CellCentre(int c, int r) const
    {
        const TRect R = G()->CellRect(c, r);
        return G()->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    }
    String Selected() const
    {
        return D->GetEditText().substr(std::size_t(D->GetSelStart()), std::size_t(D->GetSelLength()));
    }
    // Sets the grid's sort settings and sorts directly, without any header click. Afterwards the
    // rows run Cherry, Banana, Apple.
    void SortByColumn0Descending()
    {
        G()->GetSortSettings()->SetColumn(0);
        G()->GetSortSettings()->SetDirection(sdDescending);
        G()->QSort();
    }
};

} // namespace

// ---- the embedded grid ----

TEST_F(RirEvozDropDown, ItemsFillTheGridAndTheirIndexFollowsASort)
{
    D->GetColumns()->GetItem(1)->SetColumnType(ctImage);
    Open();
    // One header row plus three item rows.
    ASSERT_EQ(G()->GetRowCount(), 4);
    EXPECT_EQ(G()->GetCells(0, 0), u"Name");
    EXPECT_EQ(G()->GetCells(1, 0), u"Colour");
    // Before any sort, row r holds item r - 1.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(ObjectAt(r), r - 1);
    SortByColumn0Descending();
    EXPECT_EQ(G()->GetCells(0, 1), u"Cherry");
    // Sorted descending, Cherry (item 2) is on row 1 and Apple (item 0) is on row 3.
    // ItemIndexOfRow and RowOfItemIndex read that mapping in both directions.
    EXPECT_EQ(ObjectAt(1), 2);
    EXPECT_EQ(ObjectAt(3), 0);
    EXPECT_EQ(D->ItemIndexOfRow(1), 2);
    EXPECT_EQ(D->RowOfItemIndex(0), 3);
}

TEST_F(RirEvozDropDown, SizesAutoSizeAndWordWrapColumns)
{
    // The first texts are empty, and the loop below gives every item "x" in column 1.
    Fill({ u"", u"", u"" });
    for (TDropDownItem* Item : *D->GetItems())
        Item->GetText()->SetStrings(1, u"x");
    D->GetColumns()->GetItem(0)->SetAutoSize(true);
    D->GetColumns()->GetItem(1)->SetWordwrap(true);
    D->SetColumnSizeWithDropDown(false);
    Open();
    // The auto-size column has no text to measure in any row, so its width comes out as 0.
    EXPECT_EQ(G()->GetColWidths(0), 0);
    // The wrapping column keeps each data row at least 24 pixels high.
    for (int r = 1; r < G()->GetRowCount(); ++r)
        EXPECT_GE(G()->GetRowHeights(r), 24) << r;
}

TEST_F(RirEvozDropDown, ClicksOnTheHeaderOrACheckBoxPickNothing)
{
    D->SetItemIndex(0);
    Open();
    // Row 2 is Banana's row; clicking the check box there toggles it without picking the row.
    G()->AddCheckBox(1, 2, false, false);
    Headless::Click(CellCentre(0, 0));
    Pump();
    EXPECT_EQ(Selects, 0);
    Headless::Click(CellCentre(1, 2));
    Pump();
    EXPECT_EQ(Selects, 0);
    EXPECT_TRUE(D->GetDroppedDown());
    // Row 3 is Cherry, item 2, so a plain cell click selects once and closes the window.
    Headless::Click(CellCentre(0, 3));
    Pump();
    EXPECT_EQ(Selects, 1);
    EXPECT_FALSE(D->GetDroppedDown());
    EXPECT_EQ(D->GetItemIndex(), 2);
    EXPECT_EQ(D->GetText(), u"Cherry");
}

// A close keeps the wheel's row only when Return confirms it; OnDropUp sees
// the value the close leaves, text and entry.
TEST_F(RirEvozDropDown, TheWheelMovesWithoutConfirming)
{
    String AtDropUp;
    // Records the item index and text as OnDropUp sees them, to compare with the state left after
    // the close.
    D->OnDropUp = [&](TObject*, bool) { AtDropUp = IntToStr(D->GetItemIndex()) + u" " + D->GetText(); };
    struct Case {
        const char* Name;
        bool ByReturn;
        bool ByClickOutside;
        String Text;
        String Typed {};  // before the opening, else item 0 is chosen
    };
    for (const Case& C : { Case { "Esc", false, false, u"Apple" }, Case { "click outside", false, true, u"Apple" },
             Case { "click outside, a typed text naming no item", false, true, u"Durian", u"Durian" },
             Case { "Return", true, false, String() } }) {
        SCOPED_TRACE(C.Name);
        // Each case starts from Apple, item 0.
        D->SetItemIndex(0);
        if (!C.Typed.empty()) {
            D->SelectAll();
            Type(C.Typed);
            ASSERT_EQ(D->GetText(), C.Typed);
        }
        Open();
        // A delta of -120 is one wheel notch toward the end, which must move the grid past row 1.
        Headless::Wheel(-120, CellCentre(0, 1));
        Pump();
        ASSERT_GT(G()->GetRow(), 1);
        // Return picks the row the wheel reached.
        const String Expected = C.ByReturn ? G()->GetCells(0, G()->GetRow()) : C.Text;
        if (C.ByReturn)
            Key(VK_RETURN);
        else if (C.ByClickOutside)
            Headless::Click(Form->ClientToScreen(TPoint(400, 300)));
        else
            Key(VK_ESCAPE);
        Pump();
        EXPECT_FALSE(D->GetDroppedDown());
        EXPECT_EQ(D->GetText(), Expected);
        EXPECT_EQ(AtDropUp, IntToStr(D->GetItemIndex()) + u" " + Expected);
        // Focus goes back to the edit so the next case types into it.
        D->SetFocus();
        Pump();
    }
}

TEST_F(RirEvozDropDown, WindowsXPSelectsInTheHighlightColours)
{
    D->SetUIStyle(tsWindowsXP);
    Open();
    // Under tsWindowsXP the grid selects in the system highlight colours.
    EXPECT_EQ(G()->GetSelectionColor(), clHighlight);
    EXPECT_EQ(G()->GetSelectionTextColor(), clHighlightText);
    EXPECT_EQ(D->GetLineColor(), TColor(0xC0C0C0));
    EXPECT_EQ(D->GetFixedLineColor(), TColor(0));
}

TEST_F(RirEvozDropDown, TsCustomKeepsTheSelectionLookAndOffice2019HasItsOwnColours)
{
    // The constructor's tsCustom left its scOffice2007 look; so does a later one.
    EXPECT_EQ(D->GetSelectionColorStyle(), scOffice2007);
    D->SetSelectionColorStyle(scWindows7);
    D->SetUIStyle(tsCustom);
    // A later tsCustom keeps the selection style chosen before it.
    EXPECT_EQ(D->GetSelectionColorStyle(), scWindows7);

    // The multi-column drop-down gives this style other colours.
    D->SetUIStyle(tsOffice2019Gray);
    EXPECT_EQ(D->GetHeaderColor(), TColor(0x666666));
    EXPECT_EQ(D->GetHeaderFont()->GetColor(), TColor(0xFFFFFF));
    EXPECT_EQ(D->GetSelectionColor(), TColor(0x86888A));
    EXPECT_EQ(D->GetSelectionTextColor(), TColor(0));
}

TEST_F(RirEvozDropDown, ReturnTakesTheLookupSpellingEvenReadOnly)
{
    struct Case {
        bool ReadOnly, ReturnIsTab;
        WORD KeyAfter;
    };
    const Case Cases[] = {
        { true, false, VK_RETURN },
        { false, true, 0 },  // the key is spent on moving the focus on
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.ReadOnly ? "read-only" : "ReturnIsTab");
        D->SetItemIndex(-1);
        D->SetReadOnly(C.ReadOnly);
        D->SetReturnIsTab(C.ReturnIsTab);
        D->SetRawText(u"BANANA");
        // KeyDown takes the key by reference and may change it; KeyAfter holds the value it should
        // have afterwards.
        WORD K = VK_RETURN;
        // KeyDown is called directly rather than through Headless, so the changed key can be read
        // back.
        D->KeyDown(K, {});
        // Both cases match BANANA to Banana without regard to case and select item 1, read-only or
        // not.
        EXPECT_EQ(D->GetText(), u"Banana");
        EXPECT_EQ(D->GetItemIndex(), 1);
        EXPECT_EQ(K, C.KeyAfter);
        Pump();
    }
}

TEST_F(RirEvozDropDown, TheGridsEventsReachTheOnGridEvents)
{
    D->GetColumns()->GetItem(1)->SetAlignment(taRightJustify);
    std::vector<String> Heard;
    // Records the column, the alignment already in HAlign and whether the grid is the sender. The
    // column's taRightJustify should be in place before the handler runs.
    D->OnGridGetAlignment = [&](TObject* Sender, int, int ACol, TAlignment& HAlign, TVAlignment&) {
        Heard.push_back(u"align " + IntToStr(ACol) + (HAlign == taRightJustify ? u" right" : u" left")
            + (Sender == G() ? u" grid" : u""));
    };
    // The top-left change is expected with the drop-down as sender, unlike the alignment forward.
    D->OnGridTopLeftChanged = [&](TObject* Sender) { Heard.push_back(Sender == D ? u"top-left drop-down" : u"top-left"); };
    D->OnGridRightClickCell = [&](TObject*, int ARow, int ACol) {
        Heard.push_back(u"right " + IntToStr(ACol) + u"," + IntToStr(ARow));
    };
    Open();
    // Painting the opened grid asked for alignments already.
    ASSERT_FALSE(Heard.empty());
    Heard.clear();
    TAlignment HAlign = taLeftJustify;
    TVAlignment VAlign {};
    // The grid's handlers are called directly, so each forward is heard exactly once.
    G()->OnGetAlignment(G(), 1, 1, HAlign, VAlign);
    G()->OnTopLeftChanged(G());
    G()->OnRightClickCell(G(), 2, 1);
    // The right-click event passes the row before the column, but the handler prints the column
    // first, so "right 1,2" means column 1, row 2.
    EXPECT_EQ(Heard, (std::vector<String> { u"align 1 right grid", u"top-left drop-down", u"right 1,2" }));
}

// A column's colour and font are its cells' in every row, the header's too,
// before OnGridGetCellColor has the last word.
TEST_F(RirEvozDropDown, TheColumnsColourAndFontReachEveryRow)
{
    auto* Column = D->GetColumns()->GetItem(1);
    Column->SetColor(TColor(0x00FFFF));
    Column->GetFont()->SetName(u"Courier New");
    Column->GetFont()->SetColor(TColor(0x0000FF));
    int Heard = 0;
    // Counts calls, to check that the handler runs once per colour request.
    D->OnGridGetCellColor = [&](TObject*, int, int, TGridDrawState, TBrush*, TFont*) { ++Heard; };
    Open();
    for (int Row : { 0, 1 }) {
        SCOPED_TRACE(Row);
        // The brush and font start with other values, so the check shows the column's values
        // replacing them.
        TBrush Brush;
        Brush.SetColor(TColor(0x123456));
        TFont Font;
        Font.SetName(u"Tahoma");
        Heard = 0;
        // Row 0 is the header and row 1 a data row; both take the column's colour and font.
        G()->OnGetCellColor(G(), Row, 1, TGridDrawState(), &Brush, &Font);
        EXPECT_EQ(Brush.GetColor(), TColor(0x00FFFF));
        EXPECT_EQ(Font.GetName(), u"Courier New");
        EXPECT_EQ(Font.GetColor(), TColor(0x0000FF));
        EXPECT_EQ(Heard, 1);
    }
}

TEST_F(RirEvozDropDown, ADescendantOverridesTheForwardingOfTheGridsEvents)
{
    std::vector<String> Heard;
    D->OnGridGetEditorProp = [&](TObject* Sender, int ACol, int ARow) {
        Heard.push_back(u"editor prop " + IntToStr(ACol) + u"," + IntToStr(ARow) + (Sender == G() ? u" grid" : u""));
    };
    D->OnGridKeyDown = [&](TObject* Sender, WORD& Key, TShiftState) {
        if (Key == VK_F2)
            Heard.push_back(Sender == D ? u"F2 drop-down" : u"F2");
    };
    Open();
    // Assigned while the window is open: heard at once.
    D->OnGridRightClickCell = [&](TObject*, int ARow, int ACol) {
        Heard.push_back(u"right " + IntToStr(ACol) + u"," + IntToStr(ARow));
    };
    // Asking for cell 1,2's combo index brings the editor-property forward first, as the expected
    // lists show.
    G()->GetComboIndex(1, 2);
    Key(VK_F2);
    // The extra argument gives the right click that both lists expect.
    Headless::Click(CellCentre(1, 2), 1);
    Pump();
    // Each forward reached the descendant's override before the assigned handler.
    EXPECT_EQ(D->Noted, (std::vector<String> { u"editor prop", u"F2", u"right click" }));
    EXPECT_EQ(Heard, (std::vector<String> { u"editor prop 1,2 grid", u"F2 drop-down", u"right 1,2" }));
}

// ---- the drop-down ----

TEST_F(RirEvozDropDown, TypingLooksUpAndCompletes)
{
    // One letter completes to Banana, leaves the added tail selected and fires OnSelect.
    Type(u"b");
    EXPECT_EQ(D->GetText(), u"Banana");
    EXPECT_EQ(Selected(), u"anana");
    EXPECT_EQ(D->GetItemIndex(), 1);
    EXPECT_GE(Selects, 1);
    EXPECT_EQ(D->GetLookupEntry(), u"b");
}

TEST_F(RirEvozDropDown, APrefixWithoutAMatchIsCutAtTheCaret)
{
    // "b" completes to Banana with "anana" selected, so "x" replaces that selection, leaving "Bx"
    // with the caret at 2.
    Type(u"bx");
    EXPECT_EQ(D->GetText(), u"Bx");
    EXPECT_EQ(D->GetSelStart(), 2);
}

// An edit that takes no typing chooses by the letters typed into it: the
// word so far when an entry starts with it, else the last letter alone;
// with AutoShowDropDown the first letter opens the list too.
TEST_F(RirEvozDropDown, AClosedDropDownListChoosesByTheLettersTyped)
{
    struct Case {
        const char16_t* Typed;
        int Index; // afterwards, and the entry's text
        const char16_t* Text;
        bool AutoShow;
    } const Cases[] = {
        { u"c", 2, u"Cherry", false },
        { u"ch", 2, u"Cherry", false },
        { u"cb", 1, u"Banana", false }, // no entry starts with "cb"
        { u"C", 2, u"Cherry", false },
        { u"x", -1, u"", false },
        { u"b", 1, u"Banana", true },
    };
    for (const Case& C : Cases) {
        // The trace names the typed text and whether AutoShowDropDown is on.
        SCOPED_TRACE(StringToUtf8(C.Typed) + (C.AutoShow ? ", AutoShowDropDown" : ""));
        // Each case gets a fresh drop-down, so no lookup entry is left over from the case before.
        Make();
        D->SetStyle(dsDropDownList);
        D->SetAutoShowDropDown(C.AutoShow);
        D->SetFocus();
        Pump();
        Selects = 0;
        Type(C.Typed);
        EXPECT_EQ(D->GetItemIndex(), C.Index);
        EXPECT_EQ(D->GetText(), C.Text);
        // OnSelect fires only when an item is chosen, which "x" never does.
        EXPECT_EQ(Selects > 0, C.Index >= 0);
        EXPECT_EQ(D->GetDroppedDown(), C.AutoShow);
    }
}

TEST_F(RirEvozDropDown, SetItemIndexOutsideTheItems)
{
    D->SetItemIndex(1);
    // Index 5 is beyond the three items, so it is ignored.
    D->SetItemIndex(5);
    EXPECT_EQ(D->GetItemIndex(), 1);
    EXPECT_EQ(D->GetText(), u"Banana");
    D->SetItemIndex(-1);
    EXPECT_EQ(D->GetItemIndex(), -1);
    EXPECT_EQ(D->GetText(), u"");
}

TEST_F(RirEvozDropDown, ASortedGridKeepsTheItemAndTypingFindsItsRow)
{
    D->SetSorting(gsSingleColumn);
    D->SetItemIndex(0);
    Open();
    // Before sorting, Apple (item 0) is on row 1.
    ASSERT_EQ(G()->GetRow(), 1);
    // A header click: the grid asks, sorts, then reports the click.
    bool DoSort = true;
    // OnCanSort, the sort and OnClickSort are called in the order the grid uses for a header
    // click.
    G()->OnCanSort(G(), 0, DoSort);
    SortByColumn0Descending();
    G()->OnClickSort(G(), 0);
    // Descending order puts Apple on row 3, and the drop-down keeps item 0 and its text.
    EXPECT_EQ(G()->GetRow(), 3);
    EXPECT_EQ(D->GetItemIndex(), 0);
    EXPECT_EQ(D->GetText(), u"Apple");
    // Typing in the open grid lands on the typed item's row, not on item
    // index + fixed rows.
    Type(u"c");
    // After the sort, Cherry (item 2) is on row 1, whereas item index plus one would give row 3.
    EXPECT_EQ(G()->GetRow(), 1);
    EXPECT_EQ(D->GetItemIndex(), 2);
    EXPECT_EQ(D->GetText(), u"Cherry");
}

TEST_F(RirEvozDropDown, ALongLookupTextCompletesWhole)
{
    // The text is 300 characters long, so the completion must carry it whole.
    const String Long = u"L" + String(299, u'o');
    Fill({ u"Apple", Long });
    Type(u"l");
    EXPECT_EQ(D->GetText().size(), 300u);
    EXPECT_EQ(D->GetItemIndex(), 1);
}

TEST_F(RirEvozDropDown, AdjustDropDownHeightShowsWholeRows)
{
    D->GetDropDownHeader()->SetVisible(false);
    D->GetDropDownFooter()->SetVisible(false);
    int H = 200;
    D->AdjustDropDownHeight(H);
    EXPECT_EQ(H, 185);
    // A row height of 0 leaves nothing to count, so the requested height is kept.
    D->SetDropDownRowHeight(0);
    H = 200;
    D->AdjustDropDownHeight(H);
    EXPECT_EQ(H, 200);
}

TEST_F(RirEvozDropDown, SizeColumnsToDropDownSpreadsTheWidth)
{
    struct Case {
        std::vector<int> Widths;
        int Window;
        std::vector<int> Expected;
    };
    // Three 80-pixel columns need 240 and are kept in a 241-pixel window. Two 100-pixel columns in
    // a 350-pixel window grow equally, to 174 each.
    for (const Case& C : { Case { { 80, 80, 80 }, 241, { 80, 80, 80 } }, Case { { 100, 100 }, 350, { 174, 174 } } }) {
        D->SetDropDownAutoWidth(false);
        D->GetColumns()->Clear();
        for (int w : C.Widths)
            D->GetColumns()->Add()->SetWidth(w);
        Open();
        // The window width is set after opening, and the columns are then sized from it.
        D->GetDropDownForm()->SetWidth(C.Window);
        D->SizeColumnsToDropDown();
        for (std::size_t i = 0; i < C.Expected.size(); ++i)
            EXPECT_EQ(G()->GetColWidths(int(i)), C.Expected[i]) << C.Window << " column " << i;
        D->HideDropDown(true);
        Pump();
    }
}

TEST_F(RirEvozDropDown, TheGridFindsTheDropDownThatSizesItsColumns)
{
    // The grid's parent's owner implements IGridDropDownSizing, so reading the setting through
    // that interface follows the drop-down's own property.
    auto* Sizing = dynamic_cast<IGridDropDownSizing*>(G()->GetParent()->GetOwner());
    ASSERT_NE(Sizing, nullptr);
    EXPECT_TRUE(Sizing->GetColumnSizeWithDropDown());
    D->SetColumnSizeWithDropDown(false);
    EXPECT_FALSE(Sizing->GetColumnSizeWithDropDown());
}

TEST_F(RirEvozDropDown, PageDownStepsTenOrToTheLast)
{
    D->BeginUpdate();
    D->GetItems()->Clear();
    for (int i = 0; i < 15; ++i)
        D->GetItems()->Add()->GetText()->Add(u"item" + IntToStr(i));
    D->EndUpdate();
    // From 2, a page goes ten items on to 12. From 8, ten would pass the last of the 15 items, so
    // it stops at 14.
    for (auto [From, To] : { std::pair { 2, 12 }, { 8, 14 } }) {
        D->SetItemIndex(From);
        D->SelectPageDown();
        EXPECT_EQ(D->GetItemIndex(), To) << From;
    }
}

TEST_F(RirEvozDropDown, NarrowDownNarrowsAndClears)
{
    Fill({ u"Apple", u"Apricot", u"Banana" });
    D->SetLookupMethod(lmNarrowDown);
    Open();
    // Characters are fed through ControlKeyPress as if typed into the open window.
    Char C = u'a';
    D->ControlKeyPress(C);
    C = u'p';
    D->ControlKeyPress(C);
    // "ap" narrows the list to Apple and Apricot below the header, giving 3 rows.
    EXPECT_EQ(G()->GetRowCount(), 3);
    EXPECT_EQ(G()->GetCells(0, 1), u"Apple");
    EXPECT_EQ(G()->GetRow(), 1);
    // The finished narrow-down cleared the entry; a Backspace clears the filter.
    EXPECT_EQ(D->GetLookupEntry(), u"");
    // LookupChar returns -1 for a Backspace.
    EXPECT_EQ(D->LookupChar(Char(8)), -1);
    D->LookupChar(Char(' '));
    // The grid is back to all three items plus the header row.
    EXPECT_EQ(G()->GetRowCount(), 4);
}

TEST_F(RirEvozDropDown, GridSelectCountsAllFixedRows)
{
    // With UseItems off, the grid's cells are set directly below.
    D->SetUseItems(false);
    Open();
    G()->SetRowCount(5);
    // With two fixed rows, row 3 is the second data row, which is item index 1.
    G()->SetFixedRows(2);
    for (int r = 2; r < 5; ++r)
        G()->SetCells(0, r, u"row" + IntToStr(r));
    G()->SetRowEx(3);
    G()->SetConfirmSelection(true);
    D->GridSelect(G());
    EXPECT_EQ(D->GetItemIndex(), 1);
    EXPECT_EQ(D->GetText(), u"row3");
    EXPECT_FALSE(D->GetDroppedDown());
}

// ---- the grid's own controls and the window ----

TEST_F(RirEvozDropDown, CellButtonsAndCheckBoxesAnswerInTheReadOnlyGrid)
{
    std::vector<String> Heard;
    D->OnGridButtonClick = [&](TObject*, int ACol, int ARow) {
        Heard.push_back(u"button " + IntToStr(ACol) + u"," + IntToStr(ARow));
    };
    D->OnGridCheckBoxClick = [&](TObject*, int ACol, int ARow, bool State) {
        Heard.push_back(u"check " + IntToStr(ACol) + u"," + IntToStr(ARow) + (State ? u" on" : u" off"));
    };
    Open();
    // The grid allows no cell editing, yet its buttons and check boxes still answer clicks.
    ASSERT_FALSE(G()->GetOptions().Contains(goEditing));
    G()->AddButton(1, 2, 30, 16, u"...", haCenter, vaCenter);
    G()->AddCheckBox(1, 3, false, false);
    Pump();
    const TRect B = G()->CellButtonRect(1, 2);
    Headless::Click(G()->ClientToScreen(TPoint((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2)));
    Pump();
    Headless::Click(CellCentre(1, 3));
    Pump();
    // The check box starts unchecked and reports on after one click.
    EXPECT_EQ(Heard, (std::vector<String> { u"button 1,2", u"check 1,3 on" }));
    bool State = false;
    EXPECT_TRUE(G()->GetCheckBoxState(1, 3, State));
    EXPECT_TRUE(State);
    // Neither control closes the window.
    EXPECT_TRUE(D->GetDroppedDown());
}

TEST_F(RirEvozDropDown, ADialogFromACellButtonKeepsTheDropDownOpen)
{
    TModalResult Result = mrNone;
    D->OnGridButtonClick = [&](TObject*, int, int) {
        TForm Dialog(nullptr);
        Dialog.SetPosition(poDesigned);
        Dialog.SetBounds(150, 150, 200, 100);
        auto* Ok = new TCustomControl(&Dialog);
        Ok->SetBounds(10, 10, 80, 25);
        Ok->SetParent(&Dialog);
        // The clicks below are posted rather than sent, so they wait in the queue and are handled
        // by the modal loop that ShowModal runs, letting the dialog close itself.
        Ok->OnClick = [&](TObject*) { Dialog.SetModalResult(mrOk); };
        // The click waits in the queue until the dialog runs.
        PostMessage(Ok->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessage(Ok->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        // ShowModal runs inside the grid's button handler while the drop-down is still open.
        Result = Dialog.ShowModal();
    };
    Open();
    G()->AddButton(1, 2, 30, 16, u"...", haCenter, vaCenter);
    Pump();
    const TRect B = G()->CellButtonRect(1, 2);
    Headless::Click(G()->ClientToScreen(TPoint((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2)));
    Pump();
    EXPECT_EQ(Result, mrOk);
    EXPECT_TRUE(D->GetDroppedDown());
    // BlockActivate is off again once the handler returns, so the window can close on the next
    // outside click.
    EXPECT_FALSE(D->GetDropDownForm()->GetBlockActivate());
    // Outside the handler the window closes on losing the activation again.
    Headless::Click(Form->ClientToScreen(TPoint(400, 300)));
    Pump();
    EXPECT_FALSE(D->GetDroppedDown());
}

TEST_F(RirEvozDropDown, AfterDropDownSeesTheGridSizedScrolledAndFocused)
{
    D->BeginUpdate();
    D->GetItems()->Clear();
    for (int i = 0; i < 30; ++i) {
        TDropDownItem* Item = D->GetItems()->Add();
        Item->GetText()->Add(u"item" + IntToStr(i));
        Item->GetText()->Add(u"x");
    }
    D->EndUpdate();
    D->SetDropDownAutoWidth(false);
    D->SetDropDownWidth(351);
    // Item 20 opens on row 21, below the header.
    D->SetItemIndex(20);
    int Width0 = -1, Row = -1, Top = -1, Visible = -1;
    bool Focused = false;
    // Reads the grid's state from inside OnAfterDropDown, to check it is already sized, scrolled
    // and focused by then.
    D->OnAfterDropDown = [&](TObject*) {
        Width0 = G()->GetColWidths(0);
        Row = G()->GetRow();
        Top = G()->GetTopRow();
        Visible = G()->GetVisibleRowCount();
        Focused = G()->Focused();
    };
    Open();
    // Two columns of 80 over 351 pixels less the scroll bar.
    EXPECT_EQ(Width0, G()->GetColWidths(0));
    EXPECT_GT(Width0, 80);
    EXPECT_EQ(Row, 21);
    EXPECT_LE(Top, Row);
    // The current row lies between the top row and the last visible row, so it is in sight.
    EXPECT_LT(Row, Top + Visible);
    EXPECT_TRUE(Focused);
}

TEST_F(RirEvozDropDown, TheSearchFooterLeavesTheCurrentRowInSight)
{
    D->BeginUpdate();
    D->GetItems()->Clear();
    for (int i = 0; i < 30; ++i)
        D->GetItems()->Add()->GetText()->Add(u"item" + IntToStr(i));
    D->EndUpdate();
    D->GetSearchFooter()->SetVisible(true);
    D->SetDropDownHeight(300);
    Open();
    // The visible row count is measured once with the footer shown; the items opened below lie
    // around that count.
    const int Visible = G()->GetVisibleRowCount();
    ASSERT_GT(Visible, 3);
    D->HideDropDown(true);
    Pump();
    // The current row opens as the last row the grid counts as visible.
    for (int Item : { Visible - 1, Visible - 2, Visible, Visible + 1, 29 }) {
        SCOPED_TRACE(Item);
        D->SetItemIndex(Item);
        Open();
        // The header row puts item i on row i + 1.
        ASSERT_EQ(G()->GetRow(), Item + 1);
        TControl* Panel = nullptr;
        // The search footer is found among the grid's child controls by its class name.
        for (int i = 0; i < G()->GetControlCount(); ++i)
            if (G()->GetControl(i)->ClassName() == u"TSearchPanel")
                Panel = G()->GetControl(i);
        ASSERT_NE(Panel, nullptr);
        ASSERT_TRUE(Panel->GetVisible());
        // The current row's bottom edge must be at or above the panel's top, so the panel covers
        // none of the row.
        EXPECT_LE(G()->CellRect(0, G()->GetRow()).Bottom, Panel->GetTop());
        D->HideDropDown(true);
        Pump();
    }
}

TEST_F(RirEvozDropDown, TheEndOfADragInTheGridLetsTheWindowCloseAgain)
{
    Open();
    // BlockActivate is set here, as it is during a drag.
    D->GetDropDownForm()->SetBlockActivate(true);
    ASSERT_TRUE(bool(G()->OnEndBlockFocus));
    // Calling OnEndBlockFocus, as the end of a drag does, clears BlockActivate.
    G()->OnEndBlockFocus(G());
    EXPECT_FALSE(D->GetDropDownForm()->GetBlockActivate());
}

TEST_F(RirEvozDropDown, TheFirstMoveAfterOpeningReArmsTheBalloons)
{
    G()->GetBalloon()->SetEnable(true);
    Open();
    // The tooltip window is made when the window opens.
    const HWND Before = G()->GetBalloonToolTip();
    ASSERT_NE(Before, nullptr);
    Headless::MouseMove(CellCentre(0, 1));
    Pump();
    const HWND Rearmed = G()->GetBalloonToolTip();
    // The first mouse move replaces that tooltip with a new window and keeps the balloons enabled.
    EXPECT_NE(Rearmed, Before);
    EXPECT_TRUE(G()->GetBalloon()->GetEnable());
    Headless::MouseMove(CellCentre(0, 2));
    Pump();
    // A second move keeps the same tooltip window.
    EXPECT_EQ(G()->GetBalloonToolTip(), Rearmed);
}

} // namespace DuzEzirezUderArirOver
