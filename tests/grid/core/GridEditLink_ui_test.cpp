// Edit links, headless: a plain edit serving as the grid's editor of
// edCustom cells, in the cell or in a pop-up form; the keys it keeps or
// hands back, Escape, refused validation, Tab to the next cell, the
// pop-up's place and two grids sharing one link.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// A link whose control is a plain edit.
class TEditBoxLink : public TEditLink {
public:
    using TEditLink::TEditLink;
    TEdit* Edit { nullptr };
    TWinControl* LastParent { nullptr };
    int Created { 0 };

    TWinControl* GetEditControl() override { return Edit; }
    void CreateEditor(TWinControl* AParent) override
    {
        LastParent = AParent;
        if (!Edit) {
            Edit = new TEdit(this);
            ++Created;
            Edit->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) { EditKeyDown(Sender, Key, Shift); };
        }
        Edit->SetParent(AParent);
    }
    void DestroyEditor() override
    {
        delete Edit;
        Edit = nullptr;
    }
    String GetEditorValue() override { return Edit ? Edit->GetText() : String(); }
    void SetEditorValue(const String& S) override
    {
        if (Edit)
            Edit->SetText(S);
    }
};

struct LinkGrid : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TEditBoxLink> Link;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Link = std::make_unique<TEditBoxLink>(nullptr);
        Grid = MakeGrid(10);
        Form->Show();
        Application->ProcessMessages();
    }
    TDedOzovedUrad* MakeGrid(int Top)
    {
        auto* G = new TDedOzovedUrad(Form.get());
        G->SetParent(Form.get());
        G->SetBounds(10, Top, 500, 200);
        G->SetColCount(5);
        G->SetRowCount(8);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 5; ++c)
                G->SetCells(c, r, u"c" + IntToStr(c) + u"r" + IntToStr(r));
        G->SetOptions(G->GetOptions() + TGridOptions { goEditing });
        G->SetDefaultEditor(edCustom);
        G->SetEditLink(Link.get());
        return G;
    }
    void Open(TDedOzovedUrad* G, int c, int r)
    {
        G->SetFocus();
        G->MoveColRow(c, r, true, true);
        Headless::PumpUntilIdle();
        G->ShowInplaceEdit();
        Headless::PumpUntilIdle();
    }
    void Open(int c, int r) { Open(Grid, c, r); }
    // The user replaces the edit's text, then presses Key.
    void TypeAndPress(const String& Text, WORD Key, bool Shift = false)
    {
        Link->Edit->SetText(Text);
        Headless::Key(Key, Shift);
        Headless::PumpUntilIdle();
    }
    bool EditShows() { return Link->Edit && Link->Edit->GetVisible() && Link->Edit->GetEnabled(); }
};

} // namespace

TEST_F(LinkGrid, TheLinkEditsTheCellInPlace)
{
    Open(2, 3);
    ASSERT_NE(Link->Edit, nullptr);
    EXPECT_EQ(Link->LastParent, Grid);
    EXPECT_EQ(Link->GetGrid(), Grid);
    EXPECT_EQ(Link->GetEditCell(), TPoint(2, 3));
    EXPECT_EQ(Link->Edit->GetText(), u"c2r3");
    EXPECT_TRUE(Link->Edit->Focused());
    EXPECT_TRUE(Link->GetSubClassed());
    EXPECT_EQ(Grid->GetCellEditor(), Link->Edit);
    const TRect Cell = Grid->CellRect(2, 3);
    EXPECT_EQ(Link->Edit->GetLeft(), Cell.Left);
    EXPECT_EQ(Link->Edit->GetWidth(), Cell.Right - Cell.Left - Grid->GetGridLineWidth());

    // Under goTabs the grid's window procedure asks for the grid's keys.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goTabs });
    EXPECT_EQ(Link->Edit->Perform(WM_GETDLGCODE, 0, 0) & 0x83, 0x83);

    Grid->HideInplaceEdit();
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_FALSE(Link->GetSubClassed());
    EXPECT_FALSE(Link->Edit->GetVisible());
    EXPECT_EQ(Grid->GetCells(2, 3), u"c2r3");
}

// Which keys stay in the control and which commit and move: a table over
// the link's switches. Return advances as Enter does in the other editors,
// opening the next cell's editor under AdvanceAutoEdit; Down hands the key
// to the grid, which opens none.
TEST_F(LinkGrid, KeysAreKeptOrCommitted)
{
    struct Case {
        const char* Name;
        WORD Key;
        void (TEditLink::*Want)(bool);
        bool AutoEdit;
        bool Committed;
        TPoint FocusAfter;
        bool EditsAfter; // the link edits the focus cell afterwards
    };
    const Case Cases[] = {
        { "Down commits and moves", VK_DOWN, nullptr, true, true, { 1, 2 }, false },
        { "Down kept", VK_DOWN, &TEditLink::SetWantKeyUpDown, true, false, { 1, 1 }, true },
        { "Return commits, advances and edits there", VK_RETURN, nullptr, true, true, { 2, 1 }, true },
        { "Return commits and advances", VK_RETURN, nullptr, false, true, { 2, 1 }, false },
        { "Return kept", VK_RETURN, &TEditLink::SetWantKeyReturn, true, false, { 1, 1 }, true },
        { "Right kept", VK_RIGHT, &TEditLink::SetWantKeyLeftRight, true, false, { 1, 1 }, true },
        { "Home kept", VK_HOME, &TEditLink::SetWantKeyHomeEnd, true, false, { 1, 1 }, true },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Link = std::make_unique<TEditBoxLink>(nullptr);
        Grid->SetEditLink(Link.get());
        Grid->GetNavigation()->SetAdvanceOnEnter(true);
        Grid->GetNavigation()->SetAdvanceAutoEdit(C.AutoEdit);
        Grid->GetNavigation()->SetAdvanceDirection(adLeftRight);
        if (C.Want)
            (Link.get()->*C.Want)(true);
        Grid->SetCells(1, 1, u"old");
        Open(1, 1);
        TypeAndPress(u"new", C.Key);
        EXPECT_EQ(Grid->GetCells(1, 1), C.Committed ? u"new" : u"old");
        EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), C.FocusAfter);
        EXPECT_EQ(Grid->EditMode, C.EditsAfter);
        if (C.EditsAfter) {
            EXPECT_EQ(Link->GetEditCell(), C.FocusAfter);
            EXPECT_TRUE(EditShows());
        }
        Grid->HideInplaceEdit();
        Headless::PumpUntilIdle();
    }
}

TEST_F(LinkGrid, EscapeRestoresTheTextFromBeforeTheEdit)
{
    Open(1, 2);
    TypeAndPress(u"changed", VK_ESCAPE);
    EXPECT_EQ(Grid->GetCells(1, 2), u"c1r2");
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(1, 2));
}

TEST_F(LinkGrid, RefusedValidationKeepsTheEditorOpen)
{
    Grid->OnCellValidate = [](TObject*, int, int, String& Value, bool& Valid) { Valid = Value != u"bad"; };
    Open(1, 1);
    TypeAndPress(u"bad", VK_RETURN);
    EXPECT_EQ(Grid->GetCells(1, 1), u"c1r1");
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(1, 1));
    EXPECT_TRUE(Grid->EditMode);
    EXPECT_TRUE(EditShows());
    EXPECT_EQ(Link->Edit->GetText(), u"c1r1");
    EXPECT_TRUE(Grid->GetNoAutoAdvance());

    // The accepted value is stored; the link's editor comes back once on
    // the cell that refused, and the next Return moves on.
    TypeAndPress(u"good", VK_RETURN);
    EXPECT_EQ(Grid->GetCells(1, 1), u"good");
    EXPECT_TRUE(Grid->GetLastValidation());
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(1, 1));
    Headless::Key(VK_RETURN);
    Headless::PumpUntilIdle();
    EXPECT_FALSE(Grid->EditMode);
    EXPECT_EQ(Grid->GetCells(1, 1), u"good");
}

TEST_F(LinkGrid, TabToNextAtEndOpensTheEditorOnTheNextCell)
{
    Grid->GetNavigation()->SetTabToNextAtEnd(true);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions { goTabs });
    Grid->AddCheckBox(3, 1, false, false);
    Open(1, 1);
    TypeAndPress(u"one", VK_TAB);
    EXPECT_EQ(Grid->GetCells(1, 1), u"one");
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(2, 1));
    EXPECT_TRUE(Grid->EditMode);
    EXPECT_EQ(Link->GetEditCell(), TPoint(2, 1));
    EXPECT_EQ(Link->Edit->GetText(), u"c2r1");

    // The next cell holds a check box: the focus moves, no editor opens.
    TypeAndPress(u"two", VK_TAB);
    EXPECT_EQ(Grid->GetCells(2, 1), u"two");
    EXPECT_EQ(TPoint(Grid->GetCol(), Grid->GetRow()), TPoint(3, 1));
    EXPECT_FALSE(Grid->EditMode);
}

TEST_F(LinkGrid, PopupOpensAtTheCellOrAtTheGivenScreenPlace)
{
    Link->SetEditStyle(esPopup);
    Link->SetPopupWidth(120);
    Link->SetPopupHeight(60);
    struct Case {
        int Left, Top;
        bool CellX, CellY;
    };
    const Case Cases[] = { { -1, -1, true, true }, { -1, 200, true, false }, { 300, -1, false, true },
        { 300, 200, false, false } };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Left << "/" << C.Top);
        Link->SetPopupLeft(C.Left);
        Link->SetPopupTop(C.Top);
        Open(1, 2);
        TForm* Popup = Link->GetPopupForm();
        ASSERT_NE(Popup, nullptr);
        EXPECT_EQ(Popup->GetOwner(), Link.get());
        EXPECT_EQ(Link->LastParent, Popup);
        const TRect Cell = Grid->CellRect(1, 2);
        const TPoint CellOnScreen = Grid->ClientToScreen(TPoint(Cell.Left, Cell.Top));
        EXPECT_EQ(Popup->GetLeft(), C.CellX ? CellOnScreen.X : 300);
        EXPECT_EQ(Popup->GetTop(), C.CellY ? CellOnScreen.Y : 200);
        EXPECT_EQ(Popup->GetWidth(), 120);
        EXPECT_EQ(Popup->GetHeight(), 60);
        EXPECT_EQ(Link->Edit->GetText(), u"c1r2");

        TypeAndPress(u"popped", VK_RETURN);
        EXPECT_EQ(Grid->GetCells(1, 2), u"popped");
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_EQ(Link->Edit, nullptr); // the pop-up's editor goes with it
        EXPECT_FALSE(Popup->GetVisible());
        Grid->SetCells(1, 2, u"c1r2");
    }
}

TEST_F(LinkGrid, ThePopupFormIsTheLinksOwn)
{
    // A component of the application that happens to carry the name the
    // pop-up form once had is left alone.
    auto* Unrelated = new TForm(Application);
    Unrelated->SetName(u"gridformLink1");
    Link->SetName(u"Link1");
    Link->SetEditStyle(esPopup);
    Link->SetPopupWidth(80);
    Link->SetPopupHeight(40);
    Open(1, 1);
    TForm* Popup = Link->GetPopupForm();
    ASSERT_NE(Popup, nullptr);
    EXPECT_NE(Popup, Unrelated);
    EXPECT_EQ(Application->FindComponent(u"gridformLink1"), Unrelated);
    Grid->HideInplaceEdit();
    Headless::PumpUntilIdle();
    delete Unrelated;
}

TEST_F(LinkGrid, TwoGridsShareOneLink)
{
    TDedOzovedUrad* Second = MakeGrid(230);
    Headless::PumpUntilIdle();
    Open(Grid, 1, 1);
    EXPECT_EQ(Link->GetGrid(), Grid);
    TypeAndPress(u"first", VK_RETURN);

    Open(Second, 2, 2);
    EXPECT_EQ(Link->GetGrid(), Second);
    EXPECT_EQ(Link->LastParent, Second);
    EXPECT_EQ(Link->Created, 1);
    TypeAndPress(u"second", VK_RETURN);
    EXPECT_EQ(Grid->GetCells(1, 1), u"first");
    EXPECT_EQ(Second->GetCells(2, 2), u"second");
    EXPECT_EQ(Grid->GetCells(2, 2), u"c2r2");

    // A link that goes is forgotten by the grids.
    Link.reset();
    EXPECT_EQ(Grid->GetEditLink(), nullptr);
    EXPECT_EQ(Second->GetEditLink(), nullptr);
}

TEST_F(LinkGrid, DropDownButtonFollowsTheLink)
{
    EXPECT_FALSE(Grid->EditLinkDropDown());
    Link->SetDropDown(true);
    EXPECT_TRUE(Grid->EditLinkDropDown());
}

TEST_F(LinkGrid, KeepFocusSendsTheFocusBackToTheControl)
{
    Link->SetKeepFocus(true);
    Open(1, 1);
    ASSERT_TRUE(Link->Edit->Focused());
    // The grid itself takes the focus and is entered while the edit runs.
    ::SetFocus(Grid->GetHandle());
    Grid->Perform(CM_ENTER, 0, 0);
    Headless::PumpUntilIdle();
    EXPECT_TRUE(Link->Edit->Focused());
    EXPECT_TRUE(Grid->EditMode);

    Link->SetKeepFocus(false);
    ::SetFocus(Grid->GetHandle());
    Grid->Perform(CM_ENTER, 0, 0);
    EXPECT_FALSE(Link->Edit->Focused());
}

// A wheel turn over the link's control would change nothing the control
// shows: the grid takes the focus, which stores the edit, and then the
// turn does what the grid's wheel action says (scroll the view, or move
// the focus row).
TEST_F(LinkGrid, AWheelTurnOverTheControlMovesTheFocusToTheGrid)
{
    struct Case {
        const char* Name;
        TWheelAction Action;
        bool Scrolls; // the view moves, the focus row stays
    } const Cases[] = {
        { "scroll", waScroll, true },
        { "move the selection", waMoveSelection, false },
    };
    Grid->SetRowCount(40);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->GetMouseActions()->SetWheelAction(C.Action);
        Grid->SetTopRow(1);
        Open(1, 3);
        ASSERT_TRUE(EditShows());
        Headless::Type(u"Lk");
        Headless::PumpUntilIdle();
        ASSERT_EQ(Link->Edit->GetText(), u"Lk");
        const TRect R = Link->Edit->GetBoundsRect();
        Headless::Wheel(-120, Grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
        Headless::PumpUntilIdle();
        EXPECT_FALSE(Grid->EditMode);
        EXPECT_TRUE(Grid->Focused());
        EXPECT_EQ(Grid->GetCells(1, 3), u"Lk");
        EXPECT_EQ(Grid->GetTopRow() > 1, C.Scrolls);
        EXPECT_EQ(Grid->GetRow() == 3, C.Scrolls);
    }
}

TEST(GridEditMask, StartsFromEditMaskAndTheEventMayChangeIt)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(3);
    EXPECT_EQ(G.GetEditMask(1, 1), u"");
    G.SetEditMask(u"999");
    EXPECT_EQ(G.GetEditMask(1, 1), u"999");
    G.OnGetEditMask = [](TObject*, int ACol, int, String& Value) {
        if (ACol == 2)
            Value += u"-00";
    };
    EXPECT_EQ(G.GetEditMask(1, 1), u"999");
    EXPECT_EQ(G.GetEditMask(2, 1), u"999-00");
}

// A grid that goes while its link edits leaves the link's control with its
// own window procedure and the link without a grid.
TEST_F(LinkGrid, AGridThatGoesReleasesTheLinksControl)
{
    Open(1, 1);
    ASSERT_TRUE(Link->GetSubClassed());
    TEdit* Edit = Link->Edit;
    Edit->SetParent(Form.get()); // the control outlives the grid
    delete Grid;
    Grid = nullptr;
    EXPECT_EQ(Link->GetGrid(), nullptr);
    EXPECT_FALSE(Link->GetSubClassed());
    // Reaches the edit's own procedure, not the freed grid's stand-in.
    Edit->Perform(WM_GETDLGCODE, 0, 0);
    WORD Key = VK_RETURN;
    Link->EditKeyDown(Edit, Key, TShiftState()); // no grid: nothing happens
    EXPECT_EQ(Key, VK_RETURN);
}

// With DropDownAlwaysVisible the store asks the cell's editor kind again
// (from the kind the edit had, not DefaultEditor): a text kind answered
// there stores the value without finishing the edit a second time.
TEST_F(LinkGrid, StoringAsksTheKindAgainUnderDropDownAlwaysVisible)
{
    bool Storing = false;
    std::vector<TEditorType> AskedWhileStoring;
    Grid->OnGetEditorType = [&](TObject*, int, int, TEditorType& AEditor) {
        if (!Storing)
            return;
        AskedWhileStoring.push_back(AEditor);
        AEditor = edNormal;
    };
    int Done = 0;
    Grid->OnEditingDone = [&](TObject*) { ++Done; };
    for (bool AlwaysVisible : { false, true }) {
        SCOPED_TRACE(AlwaysVisible);
        Grid->GetControlLook()->SetDropDownAlwaysVisible(AlwaysVisible);
        AskedWhileStoring.clear();
        Done = 0;
        Open(2, 3);
        // A text the cell does not hold yet: an unchanged value stores nothing.
        const String Typed = AlwaysVisible ? u"typed again" : u"typed";
        Link->Edit->SetText(Typed);
        Storing = true;
        Grid->HideInplaceEdit();
        Storing = false;
        Headless::PumpUntilIdle();
        EXPECT_EQ(Grid->GetCells(2, 3), Typed);
        EXPECT_EQ(AskedWhileStoring, AlwaysVisible ? std::vector<TEditorType> { edCustom } : std::vector<TEditorType> {});
        EXPECT_EQ(Done, AlwaysVisible ? 0 : 1);
    }
}

// A link that ends its edit when its control is left, as the base class's
// exit handler does: once the grid ended the edit (for a program's change,
// or the program ended it), the link's exit writes nothing more, into
// whatever cell the focus stands on then.
TEST_F(LinkGrid, ALinkWhoseEditEndedStoresNothingAsItsControlIsLeft)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Change;
    } Changes[] = {
        { "InsertRows above", [](TDedOzovedUrad& G) { G.InsertRows(1, 1); } },
        { "HideInplaceEdit, then the focus to another row",
            [](TDedOzovedUrad& G) {
                G.HideInplaceEdit();
                G.SetRow(5);
            } },
    };
    for (const auto& C : Changes) {
        SCOPED_TRACE(C.Name);
        Link = std::make_unique<TEditBoxLink>(nullptr);
        delete Grid;
        Grid = MakeGrid(10);
        Open(2, 3);
        ASSERT_NE(Link->Edit, nullptr);
        Link->Edit->OnExit = [this](TObject* Sender) { Link->EditExit(Sender); };
        Link->Edit->SetText(u"typed");
        C.Change(*Grid);
        // The user clicks into the grid: the link's control is left.
        Grid->SetFocus();
        Headless::PumpUntilIdle();
        int Typed = 0;
        for (int r = 0; r < Grid->GetRowCount(); ++r)
            Typed += Grid->GetCells(2, r) == u"typed";
        EXPECT_EQ(Typed, 1);
        for (int r = 1; r < Grid->GetRowCount(); ++r)
            if (Grid->GetCells(0, r) == u"c0r3") {
                EXPECT_EQ(StringToUtf8(Grid->GetCells(2, r)), "typed");
            }
    }
}

// A link the user did not change writes nothing as its edit ends, on every
// road: a text a program wrote into the cell since the link loaded stays,
// the row unmarked. A value the user typed is stored on every road.
TEST_F(LinkGrid, AnUntouchedLinkLeavesAProgramsTextWrittenSinceItsLoad)
{
    const struct {
        const char* Name;
        std::function<void(LinkGrid&)> End;
    } Roads[] = {
        { "the grid takes the focus",
            [](LinkGrid& T) {
                T.Grid->SetFocus();
                Headless::PumpUntilIdle();
            } },
        { "Return",
            [](LinkGrid&) {
                Headless::Key(VK_RETURN);
                Headless::PumpUntilIdle();
            } },
        { "Tab",
            [](LinkGrid&) {
                Headless::Key(VK_TAB);
                Headless::PumpUntilIdle();
            } },
        { "a program's HideInplaceEdit",
            [](LinkGrid& T) {
                T.Grid->HideInplaceEdit();
                Headless::PumpUntilIdle();
            } },
    };
    for (const auto& R : Roads)
        for (const bool Typed : { false, true }) {
            SCOPED_TRACE(std::string(R.Name) + (Typed ? ", typed" : ", untouched"));
            Link = std::make_unique<TEditBoxLink>(nullptr);
            delete Grid;
            Grid = MakeGrid(10);
            Open(2, 3);
            ASSERT_TRUE(EditShows());
            Link->Edit->OnExit = [this](TObject* Sender) { Link->EditExit(Sender); };
            Grid->SetCells(2, 3, u"prog");
            if (Typed) {
                Headless::Type(u"typed");
                Headless::PumpUntilIdle();
            }
            const String Value = Link->Edit->GetText();
            R.End(*this);
            EXPECT_FALSE(Grid->EditMode);
            EXPECT_EQ(StringToUtf8(Grid->GetCells(2, 3)), Typed ? StringToUtf8(Value) : "prog");
            EXPECT_EQ(Grid->GetRowModified(3), Typed);
        }
}
