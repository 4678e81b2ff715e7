// A shown grid worked only as a user works it: clicks on the filter buttons,
// the headers, the scroll bar and the list items, wheel turns, and keys,
// also keys that wait together (a fast typist while the grid is busy, a
// remote session, a bar-code scanner) and are handled in one go. Members are
// called only to build the grid and to read what the user sees: what each
// record holds and which window has the keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dropdown/GridDropDownEditors.h"
#include "grid/core/companions/GridFilterList.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "grid/core/editors/LumInplaceEdit.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Edits.h"
#include "platform/win/Input.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

const char16_t* const kCities[] = { u"Doha", u"Bern", u"Riga", u"Lima", u"Oslo", u"Cairo" };
constexpr int kRecords = 60;

// One key stroke: a text typed, or a key pressed.
struct TStroke {
    String Text;
    WORD Key { 0 };
    TStroke(const char16_t* T) : Text(T) { }
    TStroke(int K) : Key(WORD(K)) { }
};
using TStrokes = std::vector<TStroke>;

// Every record, by id: its city, qty and price.
using TRecords = std::map<std::string, std::vector<std::string>>;

// Records 1..60 ("K001".."K060") under a header row, id in the fixed column:
// the cities come round in a row order whose first value (Doha) is not the
// smallest, the quantities 37, 34, 31, 38, ... (30..39, the first again not
// the smallest), a price each. Beside the grid stands an edit.
struct UserRoads : TShownGrid {
    TEdit* Beside = nullptr;
    TRecords Initial;

    void SetUp() override
    {
        TShownGrid::SetUp();
        Beside = new TEdit(Form.get());
        Beside->SetParent(Form.get());
        Beside->SetBounds(450, 10, 120, 24);
    }

    void Build(const std::function<void(TDedOzovedUrad&)>& Settings = { })
    {
        delete Grid;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 420, 300);
        Grid->SetDefaultRowHeight(20);
        Grid->SetColCount(4);
        Grid->SetRowCount(kRecords + 1);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing, goTabs, goRangeSelect });
        Grid->GetSortSettings()->SetRow(0);
        Grid->GetSortSettings()->SetShow(true);
        Grid->SetFilterDropDownAuto(true);
        Grid->GetFilterDropDown()->SetAutoSize(true);
        const char16_t* Headers[] = { u"id", u"city", u"qty", u"price" };
        for (int c = 0; c < 4; ++c)
            Grid->SetCells(c, 0, Headers[c]);
        for (int r = 1; r <= kRecords; ++r) {
            Grid->SetCells(0, r, Id(r));
            Grid->SetCells(1, r, kCities[(r - 1) % 6]);
            Grid->SetCells(2, r, IntToStr(30 + r * 7 % 10));
            Grid->SetCells(3, r, IntToStr(r) + u".50");
        }
        if (Settings)
            Settings(*Grid);
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        Initial = Records();
    }

    static String Id(int r) { return u"K" + String(r < 10 ? u"00" : u"0") + IntToStr(r); }

    TRecords Records()
    {
        TRecords Out;
        for (int r = 0; r < Grid->TotalRowCount(); ++r) {
            const std::string Key = StringToUtf8(Grid->GetCellsEx(0, r));
            if (Key == "id")
                continue;
            for (int c = 1; c < 4; ++c)
                Out[Key].push_back(StringToUtf8(Grid->GetCellsEx(c, r)));
        }
        return Out;
    }
    // The records as built, with the fields named changed.
    struct TChange {
        const char* Id;
        int Field; // 0 city, 1 qty, 2 price
        const char* Value;
    };
    TRecords Changed(const std::vector<TChange>& Changes) const
    {
        TRecords Out = Initial;
        for (const TChange& C : Changes)
            Out[C.Id][std::size_t(C.Field)] = C.Value;
        return Out;
    }

    // Where the keys go now.
    std::string FocusName()
    {
        const HWND F = GetFocus();
        if (!F)
            return "no window";
        if (F == Grid->GetHandle())
            return "grid";
        if (F == Beside->GetHandle())
            return "edit beside";
        if (Grid->GetDropList()->HandleAllocated() && F == Grid->GetDropList()->GetHandle())
            return "filter list";
        if (Grid->GetDropCheckList()->HandleAllocated() && F == Grid->GetDropCheckList()->GetHandle())
            return "filter check list";
        for (HWND P = F; P; P = GetParent(P))
            if (P == Grid->GetHandle())
                return IsWindowVisible(F) ? "grid's editor" : "hidden editor";
        return "another window";
    }

    // The ids of the rows in view (with height), in order.
    std::vector<std::string> RowsShown()
    {
        std::vector<std::string> Out;
        for (int r = Grid->GetFixedRows(); r < Grid->GetRowCount(); ++r)
            if (Grid->GetRowHeights(r) > 0)
                Out.push_back(StringToUtf8(Grid->GetCells(0, r)));
        return Out;
    }
    // The ids of the records whose field (1 city, 2 qty) is one of Values,
    // in record order.
    std::vector<std::string> RecordsWith(int Col, std::set<std::u16string> Values)
    {
        std::vector<std::string> Out;
        for (int r = 1; r <= kRecords; ++r) {
            const String Value = Col == 1 ? String(kCities[(r - 1) % 6]) : IntToStr(30 + r * 7 % 10);
            if (Values.count(Value))
                Out.push_back(StringToUtf8(Id(r)));
        }
        return Out;
    }

    TPoint CellPoint(int c, int r, int DX, int DY)
    {
        const TRect R = Grid->CellRect(c, r);
        return Grid->ClientToScreen(TPoint(R.Left + DX, R.Top + DY));
    }
    // A click, far apart in time from the one before.
    void ClickAt(TPoint Screen)
    {
        Session.PassTime(2000);
        Headless::Click(Screen);
        Headless::PumpUntilIdle();
    }
    void ClickFilterButton(int c)
    {
        const TRect R = Grid->CellRect(c, 0);
        ClickAt(Grid->ClientToScreen(TPoint(R.Right - 10, R.Top + 8)));
    }
    TCustomListBox* OpenList()
    {
        if (Grid->GetDropList()->GetVisible())
            return Grid->GetDropList();
        if (Grid->GetDropCheckList()->GetVisible())
            return Grid->GetDropCheckList();
        return nullptr;
    }
    std::vector<String> ListItems()
    {
        std::vector<String> Out;
        if (TCustomListBox* L = OpenList())
            for (int i = 0; i < L->GetItems()->GetCount(); ++i)
                Out.push_back(L->GetItems()->GetStrings(i));
        return Out;
    }
    std::vector<String> FilterListTexts()
    {
        std::vector<String> Out;
        for (int i = 0; i < Grid->GetFilterList()->GetCount(); ++i)
            Out.push_back(Grid->GetFilterList()->GetStrings(i));
        return Out;
    }
    // A click on the open list's item showing Text: on its check box in the
    // check list.
    void ClickItem(const String& Text)
    {
        TCustomListBox* L = OpenList();
        ASSERT_NE(L, nullptr);
        const int i = L->GetItems()->IndexOf(Text);
        ASSERT_GE(i, 0) << StringToUtf8(Text);
        const TRect R = L->ItemRect(i);
        ASSERT_FALSE(R.IsEmpty()) << "item out of the list's view";
        ClickAt(L->ClientToScreen(TPoint(R.Left + 6, (R.Top + R.Bottom) / 2)));
    }

    // The strokes, handled one by one as a user types them, or all queued
    // before the grid reads any (Together).
    static void Play(const TStrokes& Strokes, bool Together)
    {
        for (const TStroke& S : Strokes) {
            if (S.Key)
                Headless::Key(S.Key);
            else if (Together)
                Headless::Type(S.Text);
            else
                for (char16_t Ch : S.Text) {
                    Headless::Type(String(1, Ch));
                    Headless::PumpUntilIdle();
                }
            if (!Together)
                Headless::PumpUntilIdle();
        }
        Headless::PumpUntilIdle();
    }
};

} // namespace

// The button lists the column's every value, sorted, whatever the first row
// holds, and the value clicked is the one applied: in the single-choice list
// and in the check list, first with no filter, then with one on (the list
// then offers the rows the filter holds out of view too), and "(All)" (or
// the last box unchecked) brings every row back. A paint or a pointer over
// the buttons leaves the list's values in FilterList, and an edit after a
// pick lands on a record of the value picked.
TEST_F(UserRoads, AFilterButtonListsTheColumnsValuesAndAppliesTheOneClicked)
{
    const struct {
        const char* Name;
        int Col;
        bool Check;
        std::vector<String> Values; // sorted
        const char16_t* First;
        const char16_t* Then;
    } Cases[] = {
        { "city, single choice", 1, false, { u"Bern", u"Cairo", u"Doha", u"Lima", u"Oslo", u"Riga" }, u"Doha", u"Lima" },
        { "qty, single choice", 2, false,
            { u"30", u"31", u"32", u"33", u"34", u"35", u"36", u"37", u"38", u"39" }, u"37", u"31" },
        { "city, check list", 1, true, { u"Bern", u"Cairo", u"Doha", u"Lima", u"Oslo", u"Riga" }, u"Doha", u"Lima" },
        { "qty, check list", 2, true, { u"30", u"31", u"32", u"33", u"34", u"35", u"36", u"37", u"38", u"39" }, u"37",
            u"31" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Build([&](TDedOzovedUrad& G) {
            G.SetFilterDropDownCheck(C.Check);
            // The pointer over the corner asks whether it has a button.
            G.GetMouseActions()->SetAllSelect(true);
        });
        ASSERT_NE(Grid->GetCells(C.Col, 1), C.Values.front()) << "the first row must not hold the smallest value";
        ClickAt(CellPoint(3, 2, 10, 10)); // the focus on K002's price
        std::vector<String> Offered = C.Values;
        if (!C.Check)
            Offered.insert(Offered.begin(), u"(All)");

        ClickFilterButton(C.Col);
        EXPECT_EQ(ListItems(), Offered);
        // The paint and the pointer ask whether each column has values; the
        // list's values stay.
        Grid->Invalidate();
        Headless::PumpUntilIdle();
        for (int c = 0; c < 4; ++c) {
            Headless::MouseMove(CellPoint(c, 0, 5, 8));
            Headless::PumpUntilIdle();
        }
        EXPECT_EQ(FilterListTexts(), Offered);

        ClickItem(C.First);
        EXPECT_EQ(RowsShown(), RecordsWith(C.Col, { C.First }));
        EXPECT_EQ(FocusName(), C.Check ? "filter check list" : "grid");
        if (C.Check) {
            // A second box adds its rows; the list stays open.
            ClickItem(C.Then);
            EXPECT_EQ(RowsShown(), RecordsWith(C.Col, { C.First, C.Then }));
            ClickItem(C.First);
            EXPECT_EQ(RowsShown(), RecordsWith(C.Col, { C.Then }));
            // Closed by a click on the grid (clear of the list), opened again
            // over the filtered rows: every value, the one filtered by
            // checked.
            ClickAt(CellPoint(1, 1, 10, 10));
            EXPECT_EQ(OpenList(), nullptr);
            ClickFilterButton(C.Col);
            EXPECT_EQ(ListItems(), Offered);
            const int Then = Grid->GetDropCheckList()->GetItems()->IndexOf(C.Then);
            for (int i = 0; i < int(Offered.size()); ++i)
                EXPECT_EQ(Grid->GetDropCheckList()->GetChecked(i), i == Then) << i;
        } else {
            // Opened again over the filtered rows: every value.
            ClickFilterButton(C.Col);
            EXPECT_EQ(ListItems(), Offered);
            ClickItem(C.Then);
            EXPECT_EQ(RowsShown(), RecordsWith(C.Col, { C.Then }));
            EXPECT_EQ(FocusName(), "grid");
        }
        ClickAt(CellPoint(1, 1, 10, 10));
        EXPECT_EQ(OpenList(), nullptr);
        EXPECT_EQ(Records(), Initial);

        // Typing lands on the first record of the value picked.
        const std::string FirstOfThen = RecordsWith(C.Col, { C.Then }).front();
        ASSERT_EQ(StringToUtf8(Grid->GetCells(0, 1)), FirstOfThen);
        Play({ u"Q", VK_DOWN }, true);
        EXPECT_EQ(Records(), Changed({ { FirstOfThen.c_str(), 0, "Q" } }));
        EXPECT_EQ(FocusName(), "grid");

        // Every row back.
        ClickFilterButton(C.Col);
        if (C.Check)
            ClickItem(C.Then);
        else
            ClickItem(u"(All)");
        EXPECT_EQ(RowsShown().size(), std::size_t(kRecords));
        EXPECT_EQ(Records(), Changed({ { FirstOfThen.c_str(), 0, "Q" } }));
    }
}

// The check-all entry clicked checks every value, and the condition's name
// holds its text with theirs: the list opened again shows it checked as the
// user left it, so one more click on it unchecks everything and the filter
// goes.
TEST_F(UserRoads, TheCheckAllEntryIsCheckedWhenTheListOpensAgain)
{
    const String All = u"(Select all)";
    Build([&](TDedOzovedUrad& G) {
        G.SetFilterDropDownCheck(true);
        G.SetFilterDropDownCheckUnCheckAll(All);
    });
    const std::vector<String> Cities { u"Bern", u"Cairo", u"Doha", u"Lima", u"Oslo", u"Riga" };
    auto Checked = [&] {
        std::vector<bool> Out;
        for (int i = 0; i < Grid->GetDropCheckList()->GetItems()->GetCount(); ++i)
            Out.push_back(Grid->GetDropCheckList()->GetChecked(i));
        return Out;
    };
    ClickFilterButton(1);
    std::vector<String> Offered = Cities;
    Offered.insert(Offered.begin(), All);
    ASSERT_EQ(ListItems(), Offered);
    ClickItem(u"Doha");
    ASSERT_EQ(RowsShown(), RecordsWith(1, { u"Doha" }));
    ClickItem(All);
    EXPECT_EQ(Checked(), std::vector<bool>(Offered.size(), true));
    EXPECT_EQ(RowsShown().size(), std::size_t(kRecords));
    ASSERT_EQ(Grid->GetFilter()->GetCount(), 1);
    EXPECT_EQ(Grid->GetFilter()->GetItem(0)->GetCondition(), u"Bern|Cairo|Doha|Lima|Oslo|Riga");
    EXPECT_EQ(Grid->GetFilter()->GetItem(0)->GetFriendlyName(), All + u"|Bern|Cairo|Doha|Lima|Oslo|Riga");

    ClickAt(CellPoint(1, 1, 10, 10));
    ASSERT_EQ(OpenList(), nullptr);
    ClickFilterButton(1);
    ASSERT_EQ(ListItems(), Offered);
    EXPECT_EQ(Checked(), std::vector<bool>(Offered.size(), true));
    ClickItem(All);
    EXPECT_EQ(Checked(), std::vector<bool>(Offered.size(), false));
    EXPECT_EQ(Grid->GetFilter()->GetCount(), 0);
    EXPECT_EQ(RowsShown().size(), std::size_t(kRecords));
    EXPECT_EQ(Records(), Initial);
}

// Keys typed ahead do what the same keys typed one by one do: each reaches
// the window that has the focus when the grid comes to it, and the
// character that opens an editor is that editor's first, before the keys
// that waited behind it. Each sequence starts with a click on K004's city.
TEST_F(UserRoads, KeysQueuedTogetherActAsKeysTypedOneByOne)
{
    // Enter stores and, with the focus on the editor, the grid's own Enter
    // opens the editor again on the cell it moved to (or stayed on).
    const std::string Editing = "grid's editor, editing";
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Settings;
        TStrokes Strokes;
        std::vector<TChange> Stored;
        int Col, Row; // the focus cell afterwards
        std::string Focus;
    } Cases[] = {
        { "Paris, Enter", { }, { u"Paris", VK_RETURN }, { { "K004", 0, "Paris" } }, 1, 4, Editing },
        { "Ab, Tab, 77, Tab", { }, { u"Ab", VK_TAB, u"77", VK_TAB }, { { "K004", 0, "Ab" }, { "K004", 1, "77" } }, 3,
            4, Editing },
        { "Ab, Tab, 77, Tab, 9.25, Enter", { }, { u"Ab", VK_TAB, u"77", VK_TAB, u"9.25", VK_RETURN },
            { { "K004", 0, "Ab" }, { "K004", 1, "77" }, { "K004", 2, "9.25" } }, 3, 4, Editing },
        { "Ab, Down", { }, { u"Ab", VK_DOWN }, { { "K004", 0, "Ab" } }, 1, 5, "grid" },
        { "Rome, Enter, Oslo, Enter, advancing on Enter",
            [](TDedOzovedUrad& G) { G.GetNavigation()->SetAdvanceOnEnter(true); },
            { u"Rome", VK_RETURN, u"Oslo", VK_RETURN }, { { "K004", 0, "Rome" }, { "K004", 1, "Oslo" } }, 3, 4,
            Editing },
        { "Tab with no edit open, 5, Enter", { }, { VK_TAB, u"5", VK_RETURN }, { { "K004", 1, "5" } }, 2, 4,
            Editing },
        { "Lima, Esc, Oslo, Down", { }, { u"Lima", VK_ESCAPE, u"Oslo", VK_DOWN }, { { "K004", 0, "Oslo" } }, 1, 5,
            "grid" },
    };
    for (const auto& C : Cases)
        for (const bool Together : { false, true }) {
            SCOPED_TRACE(std::string(C.Name) + (Together ? ", queued together" : ", one by one"));
            Build(C.Settings);
            ClickAt(CellPoint(1, 4, 10, 10));
            Play(C.Strokes, Together);
            EXPECT_EQ(Records(), Changed(C.Stored));
            EXPECT_EQ(Grid->GetCol(), C.Col);
            EXPECT_EQ(Grid->GetRow(), C.Row);
            EXPECT_EQ(FocusName() + (Grid->GetEditorMode() ? ", editing" : ""), C.Focus);
        }
}

// Every editor that opens on a character takes that character first, before
// the keys that waited behind it: "73" typed on K004's qty (38) and Enter
// store what the editor makes of it, queued together as typed one by one.
// The memo keeps the old text behind the caret at its start; the rich
// editor is read before its edit ends (Enter starts a new line there).
TEST_F(UserRoads, EveryEditorThatOpensOnACharacterTakesItFirst)
{
    const struct {
        const char* Name;
        TEditorType Kind;
        const char* Stored;
    } Kinds[] = {
        { "text editor", edNormal, "73" },
        { "number editor", edNumeric, "73" },
        { "spin edit", edSpinEdit, "73" },
        { "combo", edComboEdit, "73" },
        { "edit button", edEditBtn, "73" },
        { "value with unit", edUnitEditBtn, "73" },
        { "memo drop-down", edMemoDropDown, "7338" },
        { "calculator drop-down", edCalculatorDropDown, "73.00" },
        { "rich edit", edRichEdit, nullptr },
    };
    // The drop-down editors as the application registers them, for this
    // test only.
    struct TRegistered {
        TRegistered()
        {
            GridEditorRegistry::Register(
                edMemoDropDown, [](TDedOzovedUrad* G) -> TWinControl* { return new TGridMemoDropDown(G); });
            GridEditorRegistry::Register(edCalculatorDropDown,
                [](TDedOzovedUrad* G) -> TWinControl* { return new TGridCalculatorDropDown(G); });
        }
        ~TRegistered()
        {
            GridEditorRegistry::Unregister(edMemoDropDown);
            GridEditorRegistry::Unregister(edCalculatorDropDown);
        }
    } Registered;
    for (const auto& K : Kinds) {
        SCOPED_TRACE(K.Name);
        std::string OneByOne;
        for (const bool Together : { false, true }) {
            SCOPED_TRACE(Together ? "queued together" : "one by one");
            Build([&](TDedOzovedUrad& G) {
                G.OnGetEditorType = [&K](TObject*, int ACol, int, TEditorType& AEditor) {
                    if (ACol == 2)
                        AEditor = K.Kind;
                };
            });
            ClickAt(CellPoint(2, 4, 10, 10));
            if (K.Stored) {
                Play({ u"73", VK_RETURN }, Together);
                EXPECT_EQ(Records(), Changed({ { "K004", 1, K.Stored } }));
            } else {
                Play({ u"73" }, Together);
                EXPECT_EQ(StringToUtf8(Grid->GetInplaceRichEdit()->GetText()), "73");
                EXPECT_EQ(Records(), Initial);
            }
            // The keys stayed with the grid and its editor: where one by
            // one left them.
            const std::string Focus = FocusName() + (Grid->GetEditorMode() || Grid->EditMode ? ", editing" : "");
            EXPECT_TRUE(Focus.rfind("grid", 0) == 0) << Focus;
            if (!Together) {
                OneByOne = Focus;
            } else {
                EXPECT_EQ(Focus, OneByOne);
            }
        }
    }
}

// Typing while the focus cell is out of view (no edit open) scrolls it back
// into view and opens its editor with the character typed: the view moved
// by a click on the scroll bar's track, by wheel turns that scroll, or by
// a program.
TEST_F(UserRoads, TypingWithTheFocusCellOutOfViewBringsItBack)
{
    const struct {
        const char* Name;
        std::function<void(UserRoads&)> Away;
    } Roads[] = {
        { "two clicks below the scroll bar's thumb",
            [](UserRoads& T) {
                const TRect W = T.Grid->GetBoundsRect();
                const TPoint Track = T.Form->ClientToScreen(TPoint(W.Right - 8, W.Bottom - 40));
                T.ClickAt(Track);
                T.ClickAt(Track);
            } },
        { "wheel turns that scroll",
            [](UserRoads& T) {
                T.Grid->GetMouseActions()->SetWheelAction(waScroll);
                for (int i = 0; i < 8; ++i)
                    Headless::Wheel(-WHEEL_DELTA, T.CellPoint(2, 5, 10, 10));
                Headless::PumpUntilIdle();
            } },
        { "the right scroll bar's track",
            [](UserRoads& T) {
                T.Grid->SetColCount(30);
                Headless::PumpUntilIdle();
                const TRect W = T.Grid->GetBoundsRect();
                const TPoint Track = T.Form->ClientToScreen(TPoint(W.Right - 60, W.Bottom - 8));
                T.ClickAt(Track);
                T.ClickAt(Track);
            } },
    };
    for (const auto& Road : Roads)
        for (const bool Together : { false, true }) {
            SCOPED_TRACE(std::string(Road.Name) + (Together ? ", queued together" : ", one by one"));
            Build();
            ClickAt(CellPoint(1, 3, 10, 10));
            Road.Away(*this);
            ASSERT_TRUE(Grid->CellRect(1, 3).IsEmpty()) << "K003 still in view";
            EXPECT_EQ(FocusName(), "grid");
            Play({ u"XY" }, Together);
            EXPECT_FALSE(Grid->CellRect(1, 3).IsEmpty()) << "K003 not brought back";
            EXPECT_EQ(FocusName(), "grid's editor");
            EXPECT_EQ(Grid->GetCol(), 1);
            EXPECT_EQ(Grid->GetRow(), 3);
            EXPECT_EQ(StringToUtf8(Grid->GetNormalEdit()->GetText()), "XY");
            Play({ VK_DOWN }, Together);
            EXPECT_EQ(Records(), Changed({ { "K003", 0, "XY" } }));
            EXPECT_EQ(FocusName(), "grid");
        }
}

// A header click sorts by its column, a second one reverses the order; the
// wheel moves the focus cell (the default); the keys typed next land on the
// record the focus cell shows, and the records stay whole.
TEST_F(UserRoads, HeaderClicksAndTheWheelMoveWhereTypingLands)
{
    Build();
    ClickAt(CellPoint(1, 1, 10, 10));
    auto QtyInOrder = [&] {
        std::vector<std::string> Out;
        for (const std::string& Id : RowsShown())
            Out.push_back(Initial.at(Id)[1]);
        return Out;
    };
    std::vector<std::string> Sorted = QtyInOrder();
    std::sort(Sorted.begin(), Sorted.end());
    ClickAt(CellPoint(2, 0, 10, 8));
    EXPECT_EQ(QtyInOrder(), Sorted);
    EXPECT_EQ(Records(), Initial);
    EXPECT_EQ(FocusName(), "grid");
    ClickAt(CellPoint(2, 0, 10, 8));
    std::reverse(Sorted.begin(), Sorted.end());
    EXPECT_EQ(QtyInOrder(), Sorted);
    EXPECT_EQ(Records(), Initial);

    const std::string First = StringToUtf8(Grid->GetCells(0, Grid->GetRow()));
    Play({ u"Pisa", VK_DOWN }, true);
    EXPECT_EQ(Records(), Changed({ { First.c_str(), 0, "Pisa" } }));

    Headless::Wheel(-WHEEL_DELTA, CellPoint(2, 3, 10, 10));
    Headless::PumpUntilIdle();
    ASSERT_GT(Grid->GetRow(), 1);
    const std::string Moved = StringToUtf8(Grid->GetCells(0, Grid->GetRow()));
    Play({ u"Nice", VK_DOWN }, true);
    EXPECT_EQ(Records(), Changed({ { First.c_str(), 0, "Pisa" }, { Moved.c_str(), 0, "Nice" } }));
    EXPECT_EQ(FocusName(), "grid");
}
