// The grid's drop-down cell editors on a headless grid: each kind opens its
// editor loaded with the cell's value, Return stores a picked value and Esc
// keeps the cell as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "dropdown/GridDropDownEditors.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// TearDown unregisters each kind listed here, and CaseCount is the size of this array. CaseAt's
// table must therefore hold one entry per kind, in this same order: the typed-text test finds a
// case by a kind's position in this array.
constexpr TEditorType Kinds[] = { edTrackbarDropDown, edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown,
    edDetailDropDown, edGridDropDown, edColorPickerDropDown, edImagePickerDropDown, edControlDropDown,
    edRirEvozDropDown };

// Members are destroyed in reverse order of declaration, so Images goes first, then Form, and
// Session last.
struct GridDropDowns : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    // SetUp adds four glyphs to this list, so image indices 0 to 3 exist; the image picker case
    // uses 1 and 3.
    TImageList Images { 16, 16 };

    void SetUp() override
    {
        InstallDeviceContextFactory();
        // The registrations are made again for every test, because TearDown removes each kind in
        // Kinds.
        RegisterGridDropDownEditors();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 560, 300);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
        Grid->SetColWidths(1, 150);
        // goEditing is added to the grid's existing options rather than replacing them.
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        // One blank 16 by 16 bitmap is added four times with no mask; only the count of images
        // matters to the cases.
        TBitmap Glyph;
        Glyph.SetSize(16, 16);
        for (int i = 0; i < 4; ++i)
            Images.Add(&Glyph, nullptr);
        Grid->SetGridImages(&Images);
        Form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        // The grid is freed here, before the kinds are unregistered, while Form itself lives until
        // the fixture is destroyed.
        delete Grid;
        for (TEditorType Kind : Kinds)
            GridEditorRegistry::Unregister(Kind);
    }
    // Every open edits cell (1,2), the cell that CellText and the Value readers look at. The
    // EXPECT only records a failure and still returns nullptr, so callers follow it with
    // ASSERT_NE.
    template<class Editor> Editor* Open(TEditorType Kind)
    {
        Grid->SetDefaultEditor(Kind);
        Grid->SetFocus();
        // The grid is focused and moved to the cell, then pumped, before the in-place editor is
        // shown.
        Grid->MoveColRow(1, 2, true, true);
        Headless::PumpUntilIdle();
        Grid->ShowInplaceEdit();
        Headless::PumpUntilIdle();
        auto* E = dynamic_cast<Editor*>(Grid->EditCtrl);
        EXPECT_NE(E, nullptr);
        return E;
    }
    // Pumping after each key lets the key's effects settle before the caller checks anything.
    static void Press(WORD Key)
    {
        Headless::Key(Key);
        Headless::PumpUntilIdle();
    }
};

// One kind: what the cell holds, what the opened editor shows of it, how a
// new value is picked, and the cell's value as the test reads it.
struct Case {
    const char* Name;
    TEditorType Kind;
    // Fill sets up the cell, and for the list kinds their items; Before is what Value reads right
    // after it.
    std::function<void(TDedOzovedUrad*)> Fill;
    // Loaded renders the opened editor's state as text, compared against Loads; Pick changes the
    // editor, and Picked is what Value reads after Return.
    std::function<String(TWinControl*)> Loaded;
    std::function<void(TWinControl*)> Pick;
    std::function<String(TDedOzovedUrad*)> Value;
    const char16_t* Before;
    const char16_t* Loads;
    const char16_t* Picked;
};

String CellText(TDedOzovedUrad* G) { return G->GetCells(1, 2); }
// A wrong type gives nullptr, because dynamic_cast returns null for a pointer that is not of that
// type.
template<class T> T* As(TWinControl* C) { return dynamic_cast<T*>(C); }

const Case& CaseAt(int i)
{
    // Built once on first call, in the same order as Kinds.
    static const Case Cases[] = {
        { "track bar", edTrackbarDropDown, [](TDedOzovedUrad* G) { G->SetCells(1, 2, u"3"); },
            [](TWinControl* C) { return IntToStr(As<TGridTrackbarDropDown>(C)->GetPosition()); },
            [](TWinControl* C) {
                // Everything is selected first, so the typed "7" replaces "3" instead of being
                // added to it.
                As<TGridTrackbarDropDown>(C)->SelectAll();
                Headless::Type(u"7");
            },
            CellText, u"3", u"3", u"7" },
        { "memo", edMemoDropDown, [](TDedOzovedUrad* G) { G->SetCells(1, 2, u"line1\r\nline2"); },
            [](TWinControl* C) { return IntToStr(As<TGridMemoDropDown>(C)->GetMemoText()->GetCount()); },
            [](TWinControl* C) {
                // Three lines go in, and Picked expects them joined with CR LF in the cell.
                // Likewise Loads is "2" for the cell's two lines.
                TStringList L;
                L.SetText(u"a\nb\nc");
                As<TGridMemoDropDown>(C)->SetMemoText(&L);
            },
            CellText, u"line1\r\nline2", u"2", u"a\r\nb\r\nc" },
        { "calculator", edCalculatorDropDown, [](TDedOzovedUrad* G) { G->SetCells(1, 2, u"12"); },
            [](TWinControl* C) { return FloatToStr(As<TGridCalculatorDropDown>(C)->GetValue()); },
            // A pending addition: Return computes it before storing (and
            // the one Esc left pending is not carried into the next edit).
            [](TWinControl*) { Headless::Type(u"+3"); },
            [](TDedOzovedUrad* G) {
                // The cell's text is normalised through FloatToStr, so the comparison with "15"
                // does not depend on how the calculator formats the number. Text that does not
                // parse is returned as it is.
                double V = -1;
                return TryStrToFloat(G->GetCells(1, 2), V) ? FloatToStr(V) : G->GetCells(1, 2);
            }, u"12", u"12", u"15" },
        { "time picker", edTimePickerDropDown, [](TDedOzovedUrad* G) { G->SetCells(1, 2, u"10:30:00"); },
            [](TWinControl* C) { return As<TGridTimepickerDropDown>(C)->GetText(); },
            [](TWinControl* C) { As<TGridTimepickerDropDown>(C)->SetTime(EncodeTime(11, 45, 0, 0)); }, CellText,
            u"10:30:00", u"10:30:00", u"11:45:00" },
        { "detail list", edDetailDropDown,
            [](TDedOzovedUrad* G) {
                // The items are added without clearing. The first test runs Fill twice per kind,
                // and Apricot stays at index 1 either way.
                auto* D = As<TGridDetailPickerDropDown>(G->GetDetailPickerDropDown());
                for (const char16_t* S : { u"Apple", u"Apricot", u"Banana" })
                    D->GetItems()->Add()->SetCaption(S);
                G->SetCells(1, 2, u"Apricot");
            },
            [](TWinControl* C) { return IntToStr(As<TGridDetailPickerDropDown>(C)->GetItemIndex()); },
            [](TWinControl* C) { As<TGridDetailPickerDropDown>(C)->SetItemIndex(2); }, CellText, u"Apricot", u"1",
            u"Banana" },
        { "multi-column list", edGridDropDown,
            [](TDedOzovedUrad* G) {
                // Each item carries its name and colour as two texts. The cell and Picked use the
                // name, the first column.
                auto* D = As<TGridGridDropDown>(G->GetGridDropDown());
                D->GetColumns()->Add()->SetHeader(u"Name");
                D->GetColumns()->Add()->SetHeader(u"Colour");
                D->BeginUpdate();
                for (auto [Name, Colour] : { std::pair { u"Apple", u"Red" }, { u"Apricot", u"Orange" },
                         { u"Banana", u"Yellow" } }) {
                    LumMultiColumnDropDown::TDropDownItem* Item = D->GetItems()->Add();
                    Item->GetText()->Add(Name);
                    Item->GetText()->Add(Colour);
                }
                D->EndUpdate();
                G->SetCells(1, 2, u"Apricot");
            },
            [](TWinControl* C) {
                // Both the index and whether the list is dropped are reported, so Loads "1 open"
                // checks that the list opens together with the editor.
                auto* D = As<TGridGridDropDown>(C);
                // The list opens with the editor; the picking below closes it.
                return IntToStr(D->GetItemIndex()) + (D->GetDroppedDown() ? u" open" : u" closed");
            },
            [](TWinControl* C) {
                auto* D = As<TGridGridDropDown>(C);
                // The list is closed and the editor focused and pumped before the index changes,
                // so the pick happens with the list closed.
                D->HideDropDown(false);
                D->SetFocus();
                Headless::PumpUntilIdle();
                D->SetItemIndex(2);
            },
            CellText, u"Apricot", u"1 open", u"Banana" },
        { "colour picker", edColorPickerDropDown,
            [](TDedOzovedUrad* G) {
                G->SetCells(1, 2, u"Red");
                // Value joins the cell text with its colour as six hex digits, so Before is "Red
                // 0000FF". After 0xFF0000 is picked, the cell's text and colour both change, to
                // "Blue FF0000".
                G->SetColors(1, 2, TColor(0x0000FF));
            },
            [](TWinControl* C) { return IntToHex(int(As<TGridColorDropDown>(C)->GetSelectedColor()), 6); },
            [](TWinControl* C) { As<TGridColorDropDown>(C)->SetSelectedColor(TColor(0xFF0000)); },
            [](TDedOzovedUrad* G) { return G->GetCells(1, 2) + u" " + IntToHex(int(G->GetColors(1, 2)), 6); },
            u"Red 0000FF", u"0000FF", u"Blue FF0000" },
        { "image picker", edImagePickerDropDown,
            [](TDedOzovedUrad* G) { G->AddImageIdx(1, 2, 1, haLeft, vaTop); },
            [](TWinControl* C) { return IntToStr(As<TGridImageDropDown>(C)->GetImageIndex()); },
            [](TWinControl* C) { As<TGridImageDropDown>(C)->SetImageIndex(3); },
            [](TDedOzovedUrad* G) {
                int Index = -1;
                return G->GetImageIdx(1, 2, Index) ? IntToStr(Index) : String(u"none");
            },
            u"1", u"1", u"3" },
        { "control", edControlDropDown, [](TDedOzovedUrad* G) { G->SetCells(1, 2, u"abc"); },
            [](TWinControl* C) { return As<TGridControlDropDown>(C)->GetText(); },
            [](TWinControl* C) { As<TGridControlDropDown>(C)->SetText(u"xyz"); }, CellText, u"abc", u"abc", u"xyz" },
        { "grid drop-down", edRirEvozDropDown,
            [](TDedOzovedUrad* G) {
                auto* D = As<TGridRirEvozDropDown>(G->GetRirEvozDropDown());
                // Columns and items are cleared before refilling, so repeated Fill calls leave
                // exactly three items.
                D->GetColumns()->Clear();
                D->GetColumns()->Add()->SetHeader(u"Name");
                D->BeginUpdate();
                D->GetItems()->Clear();
                for (const char16_t* Name : { u"Apple", u"Apricot", u"Banana" })
                    D->GetItems()->Add()->GetText()->Add(Name);
                D->EndUpdate();
                G->SetCells(1, 2, u"Apricot");
            },
            [](TWinControl* C) { return IntToStr(As<TGridRirEvozDropDown>(C)->GetItemIndex()); },
            [](TWinControl* C) { As<TGridRirEvozDropDown>(C)->SetItemIndex(2); }, CellText, u"Apricot", u"1",
            u"Banana" },
    };
    // There is no bounds check; callers pass 0 to CaseCount minus 1.
    return Cases[i];
}
constexpr int CaseCount = int(std::size(Kinds));

} // namespace

TEST_F(GridDropDowns, EachKindLoadsTheCellReturnStoresThePickEscKeepsTheCell)
{
    for (int i = 0; i < CaseCount; ++i) {
        const Case& C = CaseAt(i);
        // For each kind, Esc runs before Return. The Esc pass checks that nothing is stored and
        // that nothing pending carries into the Return pass.
        for (bool Cancel : { true, false }) {
            SCOPED_TRACE(std::string(C.Name) + (Cancel ? " / Esc" : " / Return"));
            C.Fill(Grid);
            // This guards that Fill left the value the case expects before any editing starts.
            ASSERT_EQ(C.Value(Grid), C.Before);
            TWinControl* E = Open<TWinControl>(C.Kind);
            ASSERT_NE(E, nullptr);
            EXPECT_TRUE(Grid->EditMode);
            EXPECT_EQ(C.Loaded(E), C.Loads);
            C.Pick(E);
            Headless::PumpUntilIdle();
            Press(Cancel ? VK_ESCAPE : VK_RETURN);
            EXPECT_FALSE(Grid->EditMode);
            // The editor must be hidden as well as the edit mode having ended.
            EXPECT_FALSE(E->GetVisible());
            EXPECT_EQ(C.Value(Grid), Cancel ? C.Before : C.Picked);
        }
        // The next kind starts from a clean cell.
        Grid->SetCells(1, 2, String());
        Grid->SetColors(1, 2, clNone);
        Grid->RemoveImageIdx(1, 2);
    }
}

// The kinds whose value is the text typed in them, on the cell of CaseAt:
// what Backspace, typing, a completion and the open list's keys leave there.
struct TextCase {
    // The kind selects the case in CaseAt, whose Fill, Before and Value this test reuses.
    TEditorType Kind;
    // End where the list is closed (the editor opens with the text selected),
    // Backspace, Return.
    const char16_t* Backspaced;
    // Typed over the value, then Return (nullptr: the typing goes to the
    // list, which opens with the editor).
    const char16_t* Typed;
    // What "Ba" typed completes (nullptr: nothing completes).
    const char16_t* Completed;
    // The open list moves with Page Down, Up, Home, Down and End, to "Banana".
    bool ListKeys;
    // " b" typed after the cell's value, the list closed (nullptr: not
    // tried; the multi-column editor opens with its list, the calculator
    // takes no letters).
    const char16_t* Appended;
};

// Each backspaced value is Before minus its last character. For example "12" gives "1", "Apricot"
// gives "Aprico" and "abc" gives "ab".
const TextCase TextCases[] = {
    { edCalculatorDropDown, u"1", u"7", nullptr, false, nullptr },
    { edDetailDropDown, u"Aprico", u"Durian", u"Banana", true, u"Apricot b" },
    { edGridDropDown, u"Aprico", nullptr, u"Banana", true, nullptr },
    { edControlDropDown, u"ab", u"Durian", nullptr, false, u"abc b" },
    { edRirEvozDropDown, u"Aprico", u"Durian", u"Banana", true, u"Apricot b" },
};

TEST_F(GridDropDowns, TypedTextBackspaceAndTheOpenListReachTheCell)
{
    // What OnEditChange heard, and whether the edit was open then.
    std::vector<String> Changes;
    // The value is tagged with EditMode as read at the moment of the call, so a late notification
    // after the edit ended shows as "ended".
    Grid->OnEditChange = [&](TObject*, int, int, const String& Value) {
        Changes.push_back((Grid->EditMode ? u"open " : u"ended ") + Value);
    };
    for (const TextCase& T : TextCases) {
        // The subtraction gives the kind's position in Kinds, which is also its index in CaseAt's
        // table.
        const Case& C = CaseAt(int(std::find(std::begin(Kinds), std::end(Kinds), T.Kind) - std::begin(Kinds)));
        SCOPED_TRACE(C.Name);
        // Fill runs once per kind here, which fills the list kinds' items; Start only resets the
        // cell text.
        C.Fill(Grid);
        const auto Start = [&] {
            // Each scenario starts from Before, because the previous Return may have stored
            // something else.
            Grid->SetCells(1, 2, C.Before);
            auto* E = Open<TLumCustomDropDown>(C.Kind);
            EXPECT_TRUE(Grid->EditMode);
            return E;
        };
        const auto Typing = [&](const char16_t* Text) {
            Headless::Type(Text);
            Headless::PumpUntilIdle();
        };

        TLumCustomDropDown* E = Start();
        ASSERT_NE(E, nullptr);
        // The editor opens with its text selected, so End collapses the selection first; otherwise
        // Backspace would remove the whole text. An open list is left as it is.
        if (!E->GetDroppedDown())
            Press(VK_END);
        Press(VK_BACK);
        EXPECT_TRUE(Grid->EditMode);
        Press(VK_RETURN);
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(C.Value(Grid), T.Backspaced) << "Backspace at the end";

        // Each scenario runs twice, with Return expecting the new value and Esc expecting Before.
        for (WORD Key : { WORD(VK_RETURN), WORD(VK_ESCAPE) }) {
            SCOPED_TRACE(Key == VK_RETURN ? "Return" : "Esc");
            if (T.Typed) {
                Start();
                Typing(T.Typed);
                Press(Key);
                EXPECT_FALSE(Grid->EditMode);
                EXPECT_EQ(C.Value(Grid), Key == VK_RETURN ? T.Typed : C.Before) << "typed";
            }
            // "Ba" completes to Banana, the only entry beginning with those letters.
            if (T.Completed) {
                Start();
                Typing(u"Ba");
                Press(Key);
                EXPECT_FALSE(Grid->EditMode);
                EXPECT_EQ(C.Value(Grid), Key == VK_RETURN ? T.Completed : C.Before) << "completed";
            }
            // Typed after the value the cell gave, the characters only type.
            if (T.Appended) {
                // The space and "b" come after the value, so they only type; for example "Apricot"
                // becomes "Apricot b" rather than a completion.
                E = Start();
                ASSERT_FALSE(E->GetDroppedDown());
                Press(VK_END);
                Typing(u" b");
                EXPECT_EQ(E->GetText(), T.Appended);
                Press(Key);
                EXPECT_FALSE(Grid->EditMode);
                EXPECT_EQ(C.Value(Grid), Key == VK_RETURN ? T.Appended : C.Before) << "typed after the value";
            }
            if (T.ListKeys) {
                E = Start();
                if (!E->GetDroppedDown())
                    Headless::Key(VK_DOWN, false, false, true);
                Headless::PumpUntilIdle();
                ASSERT_TRUE(E->GetDroppedDown());
                // After Page Down, Up, Home, Down and End, the list must still be open with the
                // edit still running; End lands on the last entry, Banana.
                for (WORD Move : { WORD(VK_NEXT), WORD(VK_UP), WORD(VK_HOME), WORD(VK_DOWN), WORD(VK_END) }) {
                    Press(Move);
                    EXPECT_TRUE(Grid->EditMode) << Move;
                    EXPECT_TRUE(E->GetDroppedDown()) << Move;
                }
                EXPECT_EQ(E->GetText(), u"Banana");
                std::vector<String> Closes;
                // Hooked only now, so only the closing key's drop-up is recorded.
                E->OnDropUp = [&](TObject*, bool Cancelled) { Closes.push_back(Cancelled ? u"cancelled" : u"accepted"); };
                // Cleared so that only notifications from the closing key are checked.
                Changes.clear();
                Press(Key);
                EXPECT_FALSE(Grid->EditMode);
                EXPECT_FALSE(E->GetDroppedDown());
                EXPECT_EQ(C.Value(Grid), Key == VK_RETURN ? u"Banana" : C.Before) << "moved in the open list";
                // Return takes the list's entry, Esc cancels it; the grid
                // hears nothing once the edit has ended, and only the value
                // the edit leaves before.
                EXPECT_EQ(Closes, std::vector<String> { Key == VK_RETURN ? u"accepted" : u"cancelled" });
                // Each notification heard must come while the edit is open and carry the final
                // value; the loop passes if none came.
                for (const String& Change : Changes)
                    EXPECT_EQ(Change, u"open " + C.Value(Grid));
                // Cleared because the handler captures the local Closes, which goes out of scope
                // after this block.
                E->OnDropUp = nullptr;
            }
        }
        Grid->SetCells(1, 2, String());
    }
}

TEST_F(GridDropDowns, EveryBuiltKindIsRegisteredAndMadeOnce)
{
    for (TEditorType Kind : Kinds) {
        SCOPED_TRACE(int(Kind));
        EXPECT_TRUE(GridEditorRegistry::IsRegistered(Kind));
    }
    // Their classes are known by name as well.
    for (const char16_t* Name : { u"TGridTrackbarDropDown", u"TGridMemoDropDown", u"TGridCalculatorDropDown",
             u"TGridTimepickerDropDown", u"TGridDetailPickerDropDown", u"TGridGridDropDown", u"TGridColorDropDown",
             u"TGridImageDropDown" }) {
        SCOPED_TRACE(StringToUtf8(Name));
        EXPECT_NE(FindClass(Name), nullptr);
    }
    TWinControl* Colours = Grid->GetColorPickerDropDown();
    // A second call returns the same object, so the colour editor is made only once per grid.
    EXPECT_EQ(Grid->GetColorPickerDropDown(), Colours);
    // The colour list starts with 16 entries.
    EXPECT_EQ(As<TGridColorDropDown>(Colours)->GetColors()->GetCount(), 16);
}

TEST_F(GridDropDowns, HeaderAndFooterButtonsReportToTheGridWithTheFocusCell)
{
    std::vector<String> Clicks;
    Grid->OnDropDownHeaderButtonClick = [&](TObject*, int ACol, int ARow, int Index) {
        Clicks.push_back(u"header " + IntToStr(ACol) + u"," + IntToStr(ARow) + u" #" + IntToStr(Index));
    };
    Grid->OnDropDownFooterButtonClick = [&](TObject*, int ACol, int ARow, int Index) {
        Clicks.push_back(u"footer " + IntToStr(ACol) + u"," + IntToStr(ARow) + u" #" + IntToStr(Index));
    };
    auto* E = Open<TGridControlDropDown>(edControlDropDown);
    ASSERT_NE(E, nullptr);
    // The handlers are called directly on the editor. The grid reports them with its focus cell
    // (1,2) and the same button index.
    E->OnDropDownHeaderButtonClick(E, 1);
    E->OnDropDownFooterButtonClick(E, 0);
    EXPECT_EQ(Clicks, (std::vector<String> { u"header 1,2 #1", u"footer 1,2 #0" }));
}

// The memo's text reaches the cell as it is typed; Esc brings the cell's
// text from before the edit back, Return keeps the typed one.
TEST_F(GridDropDowns, MemoTextReachesTheCellAsItIsTyped)
{
    // Esc runs first, then Return, each starting again from "line1".
    for (WORD Key : { WORD(VK_ESCAPE), WORD(VK_RETURN) }) {
        SCOPED_TRACE(Key);
        Grid->SetCells(1, 2, u"line1");
        auto* E = Open<TGridMemoDropDown>(edMemoDropDown);
        ASSERT_NE(E, nullptr);
        Headless::Type(u"ab");
        Headless::PumpUntilIdle();
        EXPECT_TRUE(Grid->EditMode);
        // The typed letters land before the old text and reach the cell while the edit is still
        // open.
        EXPECT_EQ(Grid->GetCells(1, 2), u"abline1");
        Press(Key);
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(Grid->GetCells(1, 2), Key == VK_ESCAPE ? u"line1" : u"abline1");
    }
}

// A refused value keeps the editor open, and the grid is told not to
// advance on the key that was refused.
TEST_F(GridDropDowns, ARefusedValueKeepsTheEditorAndDoesNotAdvance)
{
    // The validator rejects only the exact text "bad".
    Grid->OnCellValidate = [](TObject*, int, int, String& Value, bool& Valid) { Valid = Value != u"bad"; };
    Grid->SetCells(1, 2, u"old");
    auto* E = Open<TGridControlDropDown>(edControlDropDown);
    ASSERT_NE(E, nullptr);
    E->SetText(u"bad");
    Press(VK_RETURN);
    EXPECT_TRUE(Grid->EditMode);
    // A refused Return keeps the editor open, sets NoAutoAdvance, and leaves the focus on row 2.
    EXPECT_TRUE(Grid->GetNoAutoAdvance());
    EXPECT_EQ(Grid->GetRow(), 2);
    E->SetText(u"good");
    // The accepted value ends the edit and is stored.
    Press(VK_RETURN);
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Grid->GetCells(1, 2), u"good");
}

// The grid drop-down with items starts an empty cell on the first row.
TEST_F(GridDropDowns, GridDropDownStartsAnEmptyCellOnTheFirstRow)
{
    // Two items go in, and the cell is emptied before opening.
    auto* D = As<TGridRirEvozDropDown>(Grid->GetRirEvozDropDown());
    D->GetColumns()->Clear();
    D->GetColumns()->Add()->SetHeader(u"Name");
    for (const char16_t* Name : { u"Apple", u"Banana" })
        D->GetItems()->Add()->GetText()->Add(Name);
    Grid->SetCells(1, 2, String());
    auto* E = Open<TGridRirEvozDropDown>(edRirEvozDropDown);
    ASSERT_NE(E, nullptr);
    // An empty cell selects the first item, index 0.
    EXPECT_EQ(E->GetItemIndex(), 0);
    // The inner grid's focus row is the first item's.
    EXPECT_EQ(E->Grid()->GetRow(), E->Grid()->GetFixedRows());
}

// A click that opens the memo editor puts its caret under the mouse.
TEST_F(GridDropDowns, AClickPutsTheMemoCaretUnderTheMouse)
{
    // Both options are needed, because the click must open the editor and also place the caret.
    Grid->GetMouseActions()->SetCaretPositioning(true);
    Grid->GetMouseActions()->SetDirectEdit(true);
    Grid->SetDefaultEditor(edMemoDropDown);
    Grid->SetCells(1, 2, u"abcdefghij");
    const TRect R = Grid->CellRect(1, 2);
    // The click is 40 pixels into the cell, vertically centred.
    Headless::Click(Grid->ClientToScreen(TPoint(R.Left + 40, R.Top + R.Height() / 2)));
    Headless::PumpUntilIdle();
    auto* E = dynamic_cast<TGridMemoDropDown*>(Grid->EditCtrl);
    ASSERT_NE(E, nullptr);
    ASSERT_TRUE(E->Focused());
    // The caret lies strictly inside the ten characters, with nothing selected, rather than at
    // either end of the text.
    EXPECT_GT(E->GetSelStart(), 0);
    EXPECT_LT(E->GetSelStart(), 10);
    EXPECT_EQ(E->GetSelLength(), 0);
}
