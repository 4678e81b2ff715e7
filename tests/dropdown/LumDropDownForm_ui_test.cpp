/*
 * UI tests for a drop-down edit whose popup window hosts a list box as its content, run in a
 * headless session. The fixture builds a form holding the drop-down, a list attached as content
 * and a second edit that has the focus at the start. Every open and close handler appends a word
 * to Events, so tests can check the exact order of the notifications. Each test drives clicks,
 * keys, drags and simulated time through Headless and the session, then pumps messages before
 * checking the window's placement, size, focus and events. The ListDropDown subclass reaches
 * protected state so tests can set the content, the scale and the stored user width directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "dropdown/LumDropDown.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// A drop-down with a list as its content, and a count of wheel turns.
class ListDropDown : public TLumDropDown {
public:
    using TLumDropDown::TLumDropDown;
    int WheelDowns { 0 };
    // Puts the control in the content slot directly. The first test checks that it is reparented
    // into the popup window only when the popup opens.
    void Attach(TControl* Content)
    {
        FControl = Content;
        // The recorded size sizes the popup: with the 150x100 list this gives a window 150 wide.
        FOrigCtrlW = Content->GetWidth();
        FOrigCtrlH = Content->GetHeight();
        // Hidden until the drop-down shows it, so the list never appears on its own.
        Content->SetVisible(false);
    }
    // Writes the scale field directly, so the scaling test needs no real monitor change.
    void SetScale(float S) { FDPIScale = S; }
    int UserWidth() const { return FUserDropDownWidth; }
    // Counts wheel-down turns instead of acting on them, so a test can check that the popup passes
    // the wheel on.
    void DoWheelDown() override { ++WheelDowns; }
};

struct OpenAndClose : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    ListDropDown* Edit { nullptr };
    TListBox* List { nullptr };
    TEdit* Other { nullptr };
    std::vector<String> Events;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        // poDesigned keeps the form at the bounds set below, so the screen positions from P() are
        // fixed.
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 400, 300);
        Edit = new ListDropDown(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(20, 40, 200, 21);
        List = new TListBox(Form.get());
        // These sizes feed the expectations: width 150, and height 2*1 + 22 + 22 + 100 = 146 with
        // the border and both strips.
        List->SetBounds(0, 0, 150, 100);
        List->GetItems()->Add(u"one");
        List->GetItems()->Add(u"two");
        Edit->Attach(List);
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(20, 120, 100, 21);
        // Each handler appends its own word, so a test compares one vector to check both which
        // events fired and their order.
        Edit->OnBeforeDropDown = [this](TObject*) { Events.push_back(u"before"); };
        Edit->OnDropDown = [this](TObject*, bool&) { Events.push_back(u"dropdown"); };
        Edit->OnAfterDropDown = [this](TObject*) { Events.push_back(u"after"); };
        Edit->OnBeforeDropUp = [this](TObject*) { Events.push_back(u"before up"); };
        Edit->OnDropUp = [this](TObject*, bool Cancelled) { Events.push_back(Cancelled ? u"up cancelled" : u"up"); };
        Form->Show();
        // The other edit holds the focus at the start, so the first test can see the focus move to
        // the drop-down edit when the popup closes.
        Other->SetFocus();
        Pump();
    }
    static void Pump() { Application->ProcessMessages(); }
    TDropDownForm* Window() { return Edit->GetDropDownForm(); }
    void ClickButton()
    {
        Headless::Click(Edit->GetButton()->ClientToScreen({ 5, 5 }));
        Pump();
    }
    static void Key(WORD Vk)
    {
        Headless::Key(Vk);
        Pump();
    }
    // Needs both the dropped-down flag and a visible window, so a flag left behind by a refused
    // open does not count as open.
    bool Open() const { return Edit->GetDroppedDown() && Edit->GetDropDownForm()->GetVisible(); }
    // The edit's top-left on the screen.
    TPoint P() const { return Form->ClientToScreen({ Edit->GetLeft(), Edit->GetTop() }); }
};

} // namespace

TEST_F(OpenAndClose, OpensBelowWithHeaderContentAndFooter)
{
    ClickButton();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Events, (std::vector<String> { u"before", u"dropdown", u"after" }));
    TDropDownForm* W = Window();
    EXPECT_EQ(W->GetLeft(), P().X);
    // With a 21-pixel edit, the window's top overlaps the edit's bottom row by one pixel.
    EXPECT_EQ(W->GetTop(), P().Y + 21 - 1);
    EXPECT_EQ(W->GetWidth(), 150);
    EXPECT_EQ(W->GetHeight(), 2 * 1 + 22 + 22 + 100);
    EXPECT_EQ(List->GetParent(), W);
    EXPECT_TRUE(List->Focused());
    ASSERT_NE(W->GetHeader(), nullptr);
    ASSERT_NE(W->GetFooter(), nullptr);
    EXPECT_EQ(W->GetHeader()->GetAlign(), alTop);
    EXPECT_EQ(W->GetFooter()->GetAlign(), alBottom);
    EXPECT_EQ(GetActiveWindow(), W->GetHandle());
    EXPECT_TRUE(GetWindowLong(W->GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetClassLongPtr(W->GetHandle(), GCL_STYLE) & CS_DROPSHADOW);
    // The content fills what the strips and the border leave.
    EXPECT_EQ(List->GetTop(), 1 + 22);
    EXPECT_EQ(List->GetLeft(), 1);
    // The 146-pixel window minus the 2-pixel border and the two 22-pixel strips leaves 100 for the
    // content.
    EXPECT_EQ(List->GetHeight(), 146 - 2 - 44);

    // A press elsewhere closes it cancelled; the edit takes the focus back.
    Events.clear();
    // A point on the form away from both the edit and the popup. The press deactivates the popup,
    // which closes it as cancelled.
    Headless::Click(Form->ClientToScreen({ 300, 250 }));
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Events, (std::vector<String> { u"before up", u"up cancelled" }));
    EXPECT_TRUE(Edit->Focused());
}

TEST_F(OpenAndClose, EscapeRestoresReturnKeeps)
{
    Edit->SetText(u"abc");
    ClickButton();
    ASSERT_TRUE(Open());
    // Changes the text as a pick in the content would, so Escape can be seen to restore "abc".
    Edit->SetRawText(u"picked");
    Key(VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Edit->GetText(), u"abc");

    // Waits out the 250 ms reopen guard, so the next click is not ignored.
    Session.PassTime(300);
    ClickButton();
    ASSERT_TRUE(Open());
    Edit->SetRawText(u"picked");
    Key(VK_RETURN);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Edit->GetText(), u"picked");
    EXPECT_EQ(Events.back(), u"up");

    // F4 and Alt+Down open and close from the edit.
    Session.PassTime(300);
    Edit->SetFocus();
    Pump();
    Key(VK_F4);
    EXPECT_TRUE(Open());
    Key(VK_ESCAPE);
    EXPECT_FALSE(Open());
    Edit->SetFocus();
    Pump();
    // The fourth argument adds Alt, making this Alt+Down.
    Headless::Key(VK_DOWN, false, false, true);
    Pump();
    EXPECT_TRUE(Open());
    // Alt+Down in the content closes it: the content passes the key on.
    ASSERT_TRUE(List->Focused());
    Headless::Key(VK_DOWN, false, false, true);
    Pump();
    EXPECT_FALSE(Open());
}

TEST_F(OpenAndClose, ASecondClickWithin250msDoesNotReopen)
{
    ClickButton();
    ASSERT_TRUE(Open());
    ClickButton();  // the press closes it by taking the activation away
    EXPECT_FALSE(Open());
    // After 200 ms the click is still inside the 250 ms guard and is ignored. A further 100 ms
    // takes it past.
    Session.PassTime(200);
    ClickButton();
    EXPECT_FALSE(Open());
    Session.PassTime(100);
    ClickButton();
    EXPECT_TRUE(Open());
}

TEST_F(OpenAndClose, RefusedReadOnlyAndDisabled)
{
    // Refusing through Accept leaves the dropped-down flag false as well as the window hidden.
    Edit->OnDropDown = [](TObject*, bool& Accept) { Accept = false; };
    ClickButton();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Edit->GetDroppedDown());
    Edit->OnDropDown = nullptr;
    ClickButton();  // the next click opens
    EXPECT_TRUE(Open());
    Edit->HideDropDown(false);

    // Time passes first, so any refusal below comes from the read-only and disabled states and not
    // from the reopen guard.
    Session.PassTime(300);
    Edit->SetReadOnly(true);
    ClickButton();
    Edit->ShowDropDown();
    EXPECT_FALSE(Open());
    Edit->SetReadOnly(false);
    Edit->SetEnabled(false);
    Edit->ShowDropDown();
    EXPECT_FALSE(Open());
}

TEST_F(OpenAndClose, PlacementAboveBelowAndAtTheRightEdge)
{
    struct Case {
        const char* Name;
        TPoint FormAt;
        TDropPosition Position;
        int ContentWidth;
        bool Below;
        int ExpectedLeft;  // -1: the edit's left
    };
    // In the last case, a form at 1100 puts the edit near 1120, and a 300-wide window would pass a
    // right edge at 1280. It is moved to 1280 - 300 = 980.
    const Case Cases[] = {
        { "room below", { 100, 100 }, dpAuto, 150, true, -1 },
        { "near the bottom: above", { 100, 900 }, dpAuto, 150, false, -1 },
        { "forced down", { 100, 900 }, dpDown, 150, true, -1 },
        { "forced up", { 100, 100 }, dpUp, 150, false, -1 },
        { "past the right edge: moved left", { 1100, 100 }, dpAuto, 300, true, 1280 - 300 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Form->SetBounds(C.FormAt.X, C.FormAt.Y, 400, 300);
        Edit->SetDropPosition(C.Position);
        // The content is unaligned, resized and attached again so the recorded original width is
        // this case's width, and the stored user size is dropped.
        List->SetAlign(alNone);
        List->SetWidth(C.ContentWidth);
        Edit->Attach(List);
        Edit->ForgetUserSize();
        Session.PassTime(300);
        Edit->ShowDropDown();
        ASSERT_TRUE(Open());
        TDropDownForm* W = Window();
        // Below means one pixel of overlap with the 21-pixel edit (+20). Above means the window's
        // bottom edge sits on the edit's top.
        EXPECT_EQ(W->GetTop(), C.Below ? P().Y + 20 : P().Y - W->GetHeight());
        EXPECT_EQ(W->GetLeft(), C.ExpectedLeft < 0 ? P().X : C.ExpectedLeft);
        Edit->HideDropDown(true);
    }

    // A work area reaching left of 0 (a monitor on the left): no shift.
    Session.Backend().SetWorkArea(TRect(-1280, 0, 1280, 1024));
    Edit->ForgetUserSize();
    Edit->ShowDropDown();
    EXPECT_EQ(Window()->GetLeft(), P().X);
    Edit->HideDropDown(true);
    Session.Backend().SetWorkArea(std::nullopt);

    // A borderless edit: two pixels left and two down.
    Form->SetBounds(100, 100, 400, 300);
    Edit->SetDropPosition(dpAuto);
    // Without a border, the window sits two pixels further left, and one pixel below the edit
    // instead of overlapping it.
    Edit->SetBorderStyle(bsNone);
    Edit->ShowDropDown();
    EXPECT_EQ(Window()->GetLeft(), P().X - 2);
    EXPECT_EQ(Window()->GetTop(), P().Y + Edit->GetHeight() + 1);
}

TEST_F(OpenAndClose, TheUserSizeIsKeptAtTheScale)
{
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    // The user drags the footer's size grip.
    TLumFooter* Footer = Window()->GetFooter();
    const TPoint Grip = Footer->ClientToScreen({ Footer->GetWidth() - 4, Footer->GetHeight() - 4 });
    // Dragging the grip by 50 and 30 grows the 150x146 window to 200x176.
    Headless::Drag(Grip, { Grip.X + 50, Grip.Y + 30 });
    Pump();
    EXPECT_EQ(Window()->GetWidth(), 200);
    EXPECT_EQ(Window()->GetHeight(), 176);
    Edit->HideDropDown(false);
    EXPECT_EQ(Edit->UserWidth(), 200);

    // At scale 1.5 the stored 200x176 opens as 300x264, while the stored width stays 200.
    Edit->SetScale(1.5f);
    Edit->ShowDropDown();
    EXPECT_EQ(Window()->GetWidth(), 300);
    EXPECT_EQ(Window()->GetHeight(), 264);
    Edit->HideDropDown(false);
    EXPECT_EQ(Edit->UserWidth(), 200);  // stored unscaled

    // A width set explicitly replaces the user's dragged width, even back at scale 1.0.
    Edit->SetDropDownWidth(120);  // a width of one's own forgets the user's
    Edit->SetScale(1.0f);
    Edit->ShowDropDown();
    EXPECT_EQ(Window()->GetWidth(), 120);
}

TEST_F(OpenAndClose, FooterButtonsAndHeaderButtons)
{
    TFooterButton* OkItem = Edit->GetDropDownFooter()->GetButtons()->Add();
    OkItem->SetCaption(u"OK");
    // mrOk on a footer button closes the drop-down, keeps the picked text and reports an
    // uncancelled close.
    OkItem->SetModalResult(mrOk);
    Edit->GetDropDownHeader()->GetButtons()->Add()->SetCaption(u"All");
    int HeaderClicks = 0;
    // Adds Index + 1, so a click on button 0 counts 1 and a click on the wrong button shows as a
    // different total.
    Edit->OnDropDownHeaderButtonClick = [&](TObject*, int Index) { HeaderClicks += Index + 1; };
    Edit->SetText(u"abc");
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    Headless::Click(Window()->GetHeader()->GetButton(0)->ClientToScreen({ 3, 3 }));
    Pump();
    EXPECT_EQ(HeaderClicks, 1);
    // A button added while open shows at once.
    Edit->GetDropDownHeader()->GetButtons()->Add()->SetCaption(u"None");
    EXPECT_EQ(Window()->GetHeader()->GetButtonCount(), 2);
    EXPECT_TRUE(Open());
    Edit->SetRawText(u"picked");
    Headless::Click(Window()->GetFooter()->GetButton(0)->ClientToScreen({ 3, 3 }));
    Pump();
    EXPECT_FALSE(Open());
    EXPECT_EQ(Edit->GetText(), u"picked");
    EXPECT_EQ(Events.back(), u"up");
}

TEST_F(OpenAndClose, FocusInAnOwnedWindowThenAnotherRoadCloses)
{
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    // A window of the drop-down's own takes the focus: the drop-down stays.
    auto* Owned = new TForm(Window());
    Owned->SetPosition(poDesigned);
    Owned->SetBorderStyle(bsNone);
    Owned->SetBounds(500, 500, 50, 50);
    Owned->Show();
    Pump();
    EXPECT_TRUE(Open());
    EXPECT_TRUE(Window()->GetIsDeactivating());
    Owned->Hide();
    // Closed by another road than deactivation (as a footer button does).
    Edit->DoHideDropDown(false);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(Window()->GetIsDeactivating());
    Edit->ShowDropDown();  // accepted again
    EXPECT_TRUE(Open());
}

TEST_F(OpenAndClose, KeysAndWheelReachTheEdit)
{
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(List->Focused());
    Headless::Type(u"x");  // typed in the list, forwarded to the edit
    Pump();
    EXPECT_EQ(Edit->GetText(), u"x");
    // A wheel message with a negative delta in the high word is one notch down. The popup hands it
    // to the edit's DoWheelDown.
    Window()->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    EXPECT_EQ(Edit->WheelDowns, 1);
    EXPECT_EQ(Window()->Perform(WM_GETDLGCODE, 0, 0), 5);
}

namespace {

// Hears when a component goes.
struct FreeWatch : TComponent {
    // No owner, so the watch lives on the test's stack and is not freed by the form.
    FreeWatch() : TComponent(nullptr) { }
    std::vector<TComponent*> Freed;
    bool Gone(TComponent* C) const { return std::find(Freed.begin(), Freed.end(), C) != Freed.end(); }
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        // The base handling runs first. Every removal that is reported is then recorded, so Gone
        // can ask about any component later.
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            Freed.push_back(AComponent);
    }
};

} // namespace

// A click that changes the button list (disabling an "Apply" button, say)
// rebuilds the strip; the button being clicked lives until its click is
// over (under the sanitizer a use of the freed one fails the run).
TEST_F(OpenAndClose, AButtonThatChangesTheButtonsOutlivesItsClick)
{
    struct Case {
        const char* Name;
        bool Header;
        TModalResult Result;
        bool ChangeBeforeDropUp;
    };
    const Case Cases[] = {
        { "header button", true, mrNone, false },
        { "footer button", false, mrNone, false },
        { "footer OK, change while closing", false, mrOk, true },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        THeaderButtons* Items
            = C.Header ? Edit->GetDropDownHeader()->GetButtons() : Edit->GetDropDownFooter()->GetButtons();
        Items->Clear();
        Items->Add()->SetCaption(u"Apply");
        // Only footer items cast to TFooterButton, so the modal result is set only in the footer
        // cases.
        if (auto* Footer = dynamic_cast<TFooterButton*>(Items->GetItems(0)))
            Footer->SetModalResult(C.Result);
        Edit->ShowDropDown();
        ASSERT_TRUE(Open());
        TLumDropDownStrip* Strip = C.Header ? static_cast<TLumDropDownStrip*>(Window()->GetHeader())
                                            : static_cast<TLumDropDownStrip*>(Window()->GetFooter());
        TLumButton* Clicked = Strip->GetButton(0);
        FreeWatch Watch;
        // Registers the watch so freeing the clicked button is reported to Notification.
        Clicked->FreeNotification(&Watch);
        bool FreedInClick = false;
        auto Disable = [&] {
            Items->GetItems(0)->SetEnabled(false);
            // Checked right after the change inside the click, so it records whether the button
            // was freed while its own click was still running.
            FreedInClick = FreedInClick || Watch.Gone(Clicked);
        };
        Edit->OnDropDownHeaderButtonClick = [&](TObject*, int) { Disable(); };
        Edit->OnDropDownFooterButtonClick = [&](TObject*, int) {
            // In the closing case the change happens in OnBeforeDropUp instead, during the close
            // that mrOk starts.
            if (!C.ChangeBeforeDropUp)
                Disable();
        };
        Edit->OnBeforeDropUp = [&](TObject*) {
            if (C.ChangeBeforeDropUp)
                Disable();
        };
        Headless::Click(Clicked->ClientToScreen({ 3, 3 }));
        Pump();
        EXPECT_FALSE(FreedInClick);
        // An mrOk button closes the drop-down; an mrNone button leaves it open with the rebuilt,
        // disabled button.
        EXPECT_EQ(Open(), C.Result == mrNone);
        if (Open()) {
            EXPECT_FALSE(Strip->GetButton(0)->GetEnabled());
        }
        // Once the click is over and messages are pumped, the old button has been freed by the
        // rebuild.
        EXPECT_TRUE(Watch.Gone(Clicked));  // rebuilt once the click was over
        // Cleared so the close below does not run this case's Disable.
        Edit->OnBeforeDropUp = nullptr;
        Edit->HideDropDown(false);
        Pump();
    }
}
