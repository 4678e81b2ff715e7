// No key or search leaves the focus on a line the user cannot see: rows a
// suppressing filter holds out (height 0), rows and columns shut to 0 and
// rows in a contracted node. The keys go through the window's message path
// as a user presses them; members only build the grid, place the focus as a
// program does, and read what each record holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "grid/core/companions/SearchPanel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "tests/grid/views/ShownGrid.h"

using namespace gridviewstest;

namespace {

constexpr int kRecords = 30;
const char* const kFields[] = { "city", "qty", "paid", "note", "price" };

// One key stroke: a text typed, or a key pressed with its modifiers.
struct TStroke {
    String Text;
    WORD Key { 0 };
    bool Shift { false };
    bool Ctrl { false };
    TStroke(const char16_t* T) : Text(T) { }
    TStroke(int K, bool S = false, bool C = false) : Key(WORD(K)), Shift(S), Ctrl(C) { }
};
using TStrokes = std::vector<TStroke>;
TStroke CtrlKey(int K) { return TStroke(K, false, true); }
TStroke ShiftKey(int K) { return TStroke(K, true, false); }
TStrokes Times(int N, const TStroke& S) { return TStrokes(std::size_t(N), S); }

// Every record by id: city, qty, paid ("Y"/"N"), note, price.
using TRecords = std::map<std::string, std::vector<std::string>>;

// How the lines out of sight come about.
enum TSetup { suSuppressed, suRowsShut, suHidden, suColsShut, suNodeSuppressed, suNodeHidden };
const char* SetupName(TSetup S)
{
    static const char* const Names[] = { "a suppressing filter holds K001, K014, K030 out",
        "K001, K014, K030 shut to height 0", "a hiding filter holds K001, K014, K030 out",
        "city and price shut to width 0", "K010's node contracted, suppressing",
        "K010's node contracted, hiding" };
    return Names[S];
}

// Records K001..K030 under a header row, the id in the fixed column, then
// city, qty, a check box "paid", note ("note N") and price. K001, K014 and
// K030 are of the cities the filters hold out.
struct KeysInSight : TShownGrid {
    TRecords Initial;

    void Build(TSetup Setup, const std::function<void(TDedOzovedUrad&)>& Settings = { })
    {
        delete Grid;
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 520, 300);
        Grid->SetDefaultRowHeight(20);
        Grid->SetDefaultColWidth(64);
        Grid->SetColCount(6);
        Grid->SetRowCount(kRecords + 1);
        Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing, goTabs, goRangeSelect });
        const char16_t* Headers[] = { u"id", u"city", u"qty", u"paid", u"note", u"price" };
        for (int c = 0; c < 6; ++c)
            Grid->SetCells(c, 0, Headers[c]);
        const char16_t* Kept[] = { u"Oslo", u"Rome", u"Lima", u"Bern", u"Kyiv" };
        for (int r = 1; r <= kRecords; ++r) {
            Grid->SetCells(0, r, Id(r));
            Grid->SetCells(1, r, r == 1 || r == 14 ? u"Doha" : r == kRecords ? u"Riga" : Kept[r % 5]);
            Grid->SetCells(2, r, IntToStr(r * 3));
            Grid->SetCells(4, r, u"note " + IntToStr(r));
            Grid->SetCells(5, r, IntToStr(r) + u".50");
        }
        Grid->AddCheckBoxColumn(3);
        switch (Setup) {
        case suSuppressed:
        case suHidden:
            Grid->SetFilterType(Setup == suSuppressed ? ftSuppress : ftHide);
            Grid->GetFilter()->Add(1, u"Oslo|Rome|Lima|Bern|Kyiv", foNONE);
            Grid->SetFilterActive(true);
            break;
        case suRowsShut:
            for (int r : { 1, 14, kRecords })
                Grid->SetRowHeights(r, 0);
            break;
        case suColsShut:
            Grid->SetColWidths(1, 0);
            Grid->SetColWidths(5, 0);
            break;
        case suNodeSuppressed:
        case suNodeHidden:
            Grid->SetFilterType(Setup == suNodeSuppressed ? ftSuppress : ftHide);
            Grid->AddNode(10, 4); // K010 over K011..K013
            break;
        }
        if (Settings)
            Settings(*Grid);
        Grid->SetFocus();
        Pump();
        if (Setup == suNodeSuppressed || Setup == suNodeHidden) {
            // Contracted by its glyph, as a user closes it.
            ClickCell(0, Row("K010"), 8, 10);
            Pump();
        }
        Initial = Records();
    }

    static String Id(int r) { return u"K" + String(r < 10 ? u"00" : u"0") + IntToStr(r); }
    static void Pump()
    {
        Application->ProcessMessages();
        Headless::PumpUntilIdle();
    }

    TRecords Records()
    {
        TRecords Out;
        for (int r = 1; r < Grid->TotalRowCount(); ++r) {
            std::vector<std::string>& Fields = Out[StringToUtf8(Grid->GetCellsEx(0, r))];
            for (int c = 1; c < 6; ++c) {
                bool Ticked = false;
                Fields.push_back(c == 3 ? (Grid->GetCheckBoxState(3, r, Ticked) && Ticked ? "Y" : "N")
                                        : StringToUtf8(Grid->GetCellsEx(c, r)));
            }
        }
        return Out;
    }
    // The records that differ from the ones built, with what they now hold.
    TRecords Changes()
    {
        TRecords Out;
        for (const auto& [Id, Fields] : Records())
            if (Initial.at(Id) != Fields)
                Out[Id] = Fields;
        return Out;
    }
    struct TChange {
        std::string Id;
        std::string Field;
        std::string Value;
    };
    // The records as built with the fields named changed, those alone.
    TRecords Changed(const std::vector<TChange>& Changes) const
    {
        TRecords Out;
        for (const TChange& C : Changes) {
            if (!Out.count(C.Id))
                Out[C.Id] = Initial.at(C.Id);
            for (std::size_t f = 0; f < std::size(kFields); ++f)
                if (C.Field == kFields[f])
                    Out[C.Id][f] = C.Value;
        }
        return Out;
    }

    // The display row of a record; -1 out of the display.
    int Row(const char* IdText)
    {
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            if (StringToUtf8(Grid->GetCells(0, r)) == IdText)
                return r;
        return -1;
    }
    int Col(const std::string& Field)
    {
        for (int c = 1; c < Grid->GetColCount(); ++c)
            if (StringToUtf8(Grid->GetCells(c, 0)) == Field)
                return c;
        return -1;
    }
    // The focus cell as "K002.city", with what the user sees of it.
    std::string Focus()
    {
        const int c = Grid->GetCol(), r = Grid->GetRow();
        std::string Out = StringToUtf8(Grid->GetCells(0, r)) + "." + StringToUtf8(Grid->GetCells(c, 0));
        if (Grid->GetRowHeights(r) == 0 || Grid->GetColWidths(c) == 0)
            Out += " (out of sight)";
        return Out;
    }
    // The focus on a record's field: its row scrolled into view, then a
    // click on it.
    void StartAt(const std::string& Cell)
    {
        const std::size_t Dot = Cell.find('.');
        const int c = Col(Cell.substr(Dot + 1)), r = Row(Cell.substr(0, Dot).c_str());
        ASSERT_GE(c, 0);
        ASSERT_GE(r, 0);
        // A click on the focus cell would open its editor.
        if (Grid->GetCol() == c && Grid->GetRow() == r)
            Grid->FocusCell(c == 2 ? 4 : 2, r);
        Grid->SetTopRow(std::max(Grid->GetFixedRows(), r - 3));
        ClickCell(c, r, 10, 10);
        Pump();
        ASSERT_EQ(Focus(), Cell);
    }
    static void Play(const TStrokes& Strokes)
    {
        for (const TStroke& S : Strokes) {
            if (S.Key)
                Headless::Key(S.Key, S.Shift, S.Ctrl);
            else
                for (char16_t Ch : S.Text) {
                    Headless::Type(String(1, Ch));
                    Pump();
                }
            Pump();
        }
    }
};

} // namespace

// Every key that moves the focus lands on a row and a column in sight, past
// the lines out of sight in its direction, or stays; what is typed next is
// stored in the record the user sees, and Space ticks the box shown. A
// hiding filter (whose rows leave the display) is the measure: the same keys
// land on the same records under it.
TEST_F(KeysInSight, EveryKeyLandsWhereTheUserSees)
{
    using TNav = std::function<void(TDedOzovedUrad&)>;
    // Enter moves the focus on, the way given.
    auto EnterMoves = [](TAdvanceDirection Way) {
        return [Way](TDedOzovedUrad& G) {
            G.GetNavigation()->SetAdvanceOnEnter(true);
            G.GetNavigation()->SetAdvanceDirection(Way);
        };
    };
    auto HomeEnd = [](THomeEndAction Mode) {
        return [Mode](TDedOzovedUrad& G) { G.GetNavigation()->SetHomeEndKey(Mode); };
    };
    struct TCase {
        const char* Name;
        TNav Settings;
        std::string Start;
        TStrokes Keys;
        std::string Lands;
        std::vector<TChange> Typed; // by the keys themselves
    };
    const TCase RowCases[] = {
        { "Ctrl+Home", { }, "K020.qty", { CtrlKey(VK_HOME) }, "K002.city", { } },
        { "Ctrl+End", { }, "K010.qty", { CtrlKey(VK_END) }, "K029.price", { } },
        { "PgUp", { }, "K010.qty", Times(3, VK_PRIOR), "K002.qty", { } },
        { "PgDn", { }, "K020.qty", Times(3, VK_NEXT), "K029.qty", { } },
        { "Ctrl+PgDn, PgDn", { }, "K020.qty", { CtrlKey(VK_NEXT), VK_NEXT, VK_NEXT }, "K029.qty", { } },
        { "Down past the end", { }, "K027.qty", Times(4, VK_DOWN), "K029.qty", { } },
        { "Up past the start", { }, "K004.qty", Times(4, VK_UP), "K002.qty", { } },
        { "Down over a row out of sight", { }, "K012.qty", Times(2, VK_DOWN), "K015.qty", { } },
        { "Shift+Down past the end", { }, "K027.qty", Times(4, ShiftKey(VK_DOWN)), "K029.qty", { } },
        { "Home, first and last row", HomeEnd(heFirstLastRow), "K020.qty", { VK_HOME }, "K002.qty", { } },
        { "End, first and last row", HomeEnd(heFirstLastRow), "K020.qty", { VK_END }, "K029.qty", { } },
        { "Home, first and last cell", HomeEnd(heFirstLastCell), "K020.qty", { VK_HOME }, "K002.city", { } },
        { "End, first and last cell", HomeEnd(heFirstLastCell), "K020.qty", { VK_END }, "K029.price", { } },
        { "Down wrapping (loop)", [](TDedOzovedUrad& G) { G.GetNavigation()->SetCursorAdvance(caLoop); },
            "K029.qty", { VK_DOWN }, "K002.qty", { } },
        { "Up wrapping (snake)", [](TDedOzovedUrad& G) { G.GetNavigation()->SetCursorAdvance(caSnake); },
            "K002.qty", { VK_UP }, "K029.city", { } },
        { "Enter advancing left to right", EnterMoves(adLeftRight), "K029.price", { u"AB", VK_RETURN }, "K002.city",
            { { "K029", "price", "AB" } } },
        { "Enter advancing top to bottom", EnterMoves(adTopBottom), "K029.note", { u"AB", VK_RETURN }, "K002.price",
            { { "K029", "note", "AB" } } },
        { "Enter advancing in the column", EnterMoves(adTopBottomInCol), "K029.note", { u"AB", VK_RETURN },
            "K002.note", { { "K029", "note", "AB" } } },
        { "Enter advancing in the column, no loop",
            [](TDedOzovedUrad& G) {
                G.GetNavigation()->SetAdvanceOnEnter(true);
                G.GetNavigation()->SetAdvanceDirection(adTopBottomInCol);
                G.GetNavigation()->SetAdvanceOnEnterLoop(false);
            },
            "K029.note", { u"AB", VK_RETURN }, "K029.note", { } },
        { "Enter on a box, advancing", EnterMoves(adTopBottomInCol), "K013.qty", { VK_RIGHT, VK_RETURN }, "K015.paid",
            { } },
        { "Tab", { }, "K029.price", { u"AB", VK_TAB }, "K002.city", { { "K029", "price", "AB" } } },
        { "Shift+Tab", { }, "K002.city", { ShiftKey(VK_TAB) }, "K029.price", { } },
        { "PgDn on the boxes, Space", { }, "K020.qty", { VK_RIGHT, VK_NEXT, VK_NEXT, VK_NEXT }, "K029.paid", { } },
        { "PgUp on the boxes, Space", { }, "K010.qty", { VK_RIGHT, VK_PRIOR, VK_PRIOR, VK_PRIOR }, "K002.paid",
            { } },
    };
    const TCase ColCases[] = {
        { "Home", { }, "K010.note", { VK_HOME }, "K010.qty", { } },
        { "End", { }, "K010.qty", { VK_END }, "K010.note", { } },
        { "Left past the start", { }, "K010.qty", Times(2, VK_LEFT), "K010.qty", { } },
        { "Right past the end", { }, "K010.qty", Times(4, VK_RIGHT), "K010.note", { } },
        { "Ctrl+Home", { }, "K020.note", { CtrlKey(VK_HOME) }, "K001.qty", { } },
        { "Ctrl+End", { }, "K010.qty", { CtrlKey(VK_END) }, "K030.note", { } },
        { "Right wrapping (snake)", [](TDedOzovedUrad& G) { G.GetNavigation()->SetCursorAdvance(caSnake); },
            "K010.note", { VK_RIGHT }, "K011.qty", { } },
        { "Enter advancing left to right", EnterMoves(adLeftRight), "K010.note", { u"AB", VK_RETURN }, "K011.qty",
            { { "K010", "note", "AB" } } },
        { "Enter advancing in the row", EnterMoves(adLeftRightInRow), "K010.note", { u"AB", VK_RETURN }, "K010.qty",
            { { "K010", "note", "AB" } } },
        { "Tab", { }, "K010.note", { VK_TAB }, "K011.qty", { } },
        { "Shift+Tab", { }, "K011.qty", { ShiftKey(VK_TAB) }, "K010.note", { } },
    };
    auto Walk = [&](TSetup Setup, const TCase& C) {
        SCOPED_TRACE(std::string(SetupName(Setup)) + ": " + C.Name);
        Build(Setup, C.Settings);
        StartAt(C.Start);
        Play(C.Keys);
        Play({ VK_ESCAPE });
        EXPECT_EQ(Focus(), C.Lands);
        std::vector<TChange> Stored = C.Typed;
        const std::size_t Dot = C.Lands.find('.');
        const std::string Record = C.Lands.substr(0, Dot), Field = C.Lands.substr(Dot + 1);
        if (Field == "paid") {
            Play({ VK_SPACE });
            Stored.push_back({ Record, Field, "Y" });
        } else {
            Play({ u"QQ", VK_RETURN });
            Stored.push_back({ Record, Field, "QQ" });
        }
        EXPECT_EQ(Changes(), Changed(Stored));
    };
    for (const TSetup Setup : { suSuppressed, suRowsShut, suHidden })
        for (const auto& C : RowCases)
            Walk(Setup, C);
    for (const auto& C : ColCases)
        Walk(suColsShut, C);
}

// A program or a filter may leave the focus on a cell out of sight: the
// keys that act on the focus cell then act on nothing (no box ticked, no
// text stored, no row deleted), Delete over a wider selection empties its
// cells in sight alone, and a key that moves along a column goes on into
// sight.
TEST_F(KeysInSight, KeysThatActOnAFocusCellOutOfSightDoNothing)
{
    const struct {
        const char* Name;
        const char* Field;
        bool FromK029; // the selection from K029 down to the focus
        TStrokes Keys;
        std::vector<TChange> Stored;
    } Cases[] = {
        { "Space on a box", "paid", false, { VK_SPACE }, { } },
        { "typing, Enter", "note", false, { u"QQ", VK_RETURN }, { } },
        { "F2, typing, Enter", "note", false, { VK_F2, u"ZZ", VK_RETURN }, { } },
        { "Delete", "note", false, { VK_DELETE }, { } },
        { "Delete over K029 and K030", "note", true, { VK_DELETE }, { { "K029", "note", "" } } },
    };
    for (const TSetup Setup : { suSuppressed, suRowsShut })
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(SetupName(Setup)) + ": " + C.Name);
            Build(Setup, [](TDedOzovedUrad& G) {
                G.GetNavigation()->SetAllowDeleteCells(true);
                G.GetNavigation()->SetAllowDeleteRow(true);
            });
            StartAt("K029.qty");
            const int c = Col(C.Field);
            if (C.FromK029)
                Grid->SetSelection(TGridRect { c, Row("K029"), c, Row("K030") });
            else
                Grid->FocusCell(c, Row("K030"));
            ASSERT_EQ(Focus(), std::string("K030.") + C.Field + " (out of sight)");
            Play(C.Keys);
            EXPECT_EQ(Changes(), Changed(C.Stored));
            EXPECT_EQ(Grid->GetRowCount(), kRecords + 1);
            EXPECT_FALSE(Grid->GetEditorMode());
            Play({ VK_UP });
            EXPECT_EQ(Focus(), std::string("K029.") + C.Field);
        }
}

// The search strip (clicked into, or reached by Ctrl+F) steps over the rows
// a filter or a contracted node holds out of view, under a suppressing
// filter type as under a hiding one; with hidden rows asked for it finds
// them, opens a node that holds one, and leaves the focus in sight. The
// keys typed on the grid after it land on the record found.
TEST_F(KeysInSight, TheSearchLandsOnRowsTheUserSees)
{
    const struct {
        TSetup Setup;
        bool HiddenRows;
        std::vector<std::string> Found; // typing "note 1", then each Return
    } Cases[] = {
        { suSuppressed, false, { "K010", "K011", "K012", "K013", "K015" } },
        { suHidden, false, { "K010", "K011", "K012", "K013", "K015" } },
        { suNodeSuppressed, false, { "K001", "K010", "K014", "K015" } },
        { suNodeHidden, false, { "K001", "K010", "K014", "K015" } },
        { suSuppressed, true, { "K002", "K010", "K011", "K012", "K013", "K015" } },
        { suHidden, true, { "K002", "K010", "K011", "K012", "K013", "K015" } },
        { suNodeSuppressed, true, { "K001", "K010", "K011", "K012" } },
        { suNodeHidden, true, { "K001", "K010", "K011", "K012" } },
    };
    for (const auto& C : Cases)
        for (const bool ByCtrlF : { false, true }) {
            SCOPED_TRACE(std::string(SetupName(C.Setup)) + (C.HiddenRows ? ", hidden rows searched" : "")
                + (ByCtrlF ? ", Ctrl+F" : ", the strip clicked"));
            Build(C.Setup, [&](TDedOzovedUrad& G) {
                G.GetSearchFooter()->SetVisible(true);
                G.GetSearchFooter()->SetSearchHiddenRows(C.HiddenRows);
            });
            StartAt("K005.note");
            TWinControl* Edit = Grid->GetSearchPanel()->GetEditControl();
            if (ByCtrlF) {
                Play({ CtrlKey('F') });
            } else {
                const TRect R = Edit->GetBoundsRect();
                Session.PassTime(2000);
                Headless::Click(Edit->GetParent()->ClientToScreen(TPoint(R.Left + 5, R.Top + 5)));
                Pump();
            }
            ASSERT_TRUE(Edit->Focused());
            std::vector<std::string> Found;
            Play({ u"note 1" });
            for (std::size_t i = 0; i < C.Found.size(); ++i) {
                if (i > 0)
                    Play({ VK_RETURN });
                const std::string At = Focus();
                Found.push_back(At.substr(0, At.find('.')) + (At.find("out of sight") != std::string::npos ? "?" : ""));
            }
            EXPECT_EQ(Found, C.Found);
            // The keys back to the grid by a click right of its last column
            // (the focus cell stays), then typing.
            const TRect Last = Grid->CellRect(Grid->GetColCount() - 1, Grid->GetRow());
            Session.PassTime(2000);
            Headless::Click(Grid->ClientToScreen(TPoint(Last.Right + 10, (Last.Top + Last.Bottom) / 2)));
            Pump();
            ASSERT_TRUE(Grid->Focused());
            Play({ u"QQ", VK_RETURN });
            EXPECT_EQ(Changes(), Changed({ { C.Found.back(), "note", "QQ" } }));
        }
}

// A merged area whose base stands on a row a suppressing filter holds out
// shows on its rows in sight: the focus on it is in sight, so Space ticks
// the area's box (its base's) and the focus stays on the area; the arrows
// come onto it from either side. So does an area whose base column is shut
// to width 0.
TEST_F(KeysInSight, AMergedAreaShowsWhereAnyOfItsLinesShows)
{
    Build(suSuppressed);
    const int Paid = Col("paid"), Base = Row("K014");
    ASSERT_EQ(Grid->GetRowHeights(Base), 0);
    Grid->MergeCells(Paid, Base, 1, 2); // K014 and K015
    StartAt("K016.qty");
    Grid->FocusCell(Paid, Row("K015"));
    Play({ VK_SPACE });
    EXPECT_EQ(Changes(), Changed({ { "K014", "paid", "Y" } }));
    EXPECT_TRUE(Grid->GetRow() == Base || Grid->GetRow() == Row("K015")) << Focus();
    EXPECT_EQ(Grid->GetCol(), Paid);
    Play({ VK_DOWN });
    EXPECT_EQ(Focus(), "K016.paid");
    // Up from below comes back onto the area, not past it.
    Play({ VK_UP });
    EXPECT_TRUE(Grid->GetRow() == Base || Grid->GetRow() == Row("K015")) << Focus();
    EXPECT_EQ(Grid->GetCol(), Paid);

    // qty shut, city beside it shown: Left from note lands on the area of
    // qty and paid, not on city past it.
    Build(suColsShut, [](TDedOzovedUrad& G) {
        G.SetColWidths(1, 64);
        G.SetColWidths(2, 0);
    });
    const int Qty = Col("qty");
    Grid->MergeCells(Qty, Row("K005"), 2, 1); // qty and paid
    StartAt("K005.note");
    Play({ VK_LEFT });
    EXPECT_TRUE(Grid->GetCol() == Qty || Grid->GetCol() == Paid) << Focus();
    EXPECT_EQ(Grid->GetRow(), Row("K005"));
    Play({ VK_RIGHT });
    EXPECT_EQ(Focus(), "K005.note");
}
