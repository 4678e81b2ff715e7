/*
 * Drives VCL-style controls and forms through a headless window session and checks focus, keys,
 * mouse, painting, timers, hints, drag and drop, form placement and shutdown against event logs
 * and screen pixels. Each test builds a form with ShownForm, adds controls that record what they
 * receive into g_events or a local log, feeds input through Headless, then runs the queue with
 * Pump or PassTime before comparing results. Input only takes effect once the queue is pumped, so
 * every injected key, click or passage of time is followed by Pump before the checks. The VclUi
 * fixture resets the shared Application's hint pauses and exception handler before each test and
 * cancels any hint afterwards, because Application lives for the whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/UnitFinalization.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// Shared by every TBox so a test can compare the order of focus and key events across several
// controls; SetUp clears it, and tests clear it again just before the part they check.
std::vector<std::string> g_events;

// A focusable windowed control that logs its focus and key events.
class TBox : public TCustomControl {
public:
    // Owner and parent are separate, so a box can be owned by the form yet sit inside a panel or
    // tab sheet; the parent is set last, after tab stop and bounds.
    TBox(TComponent* owner, TWinControl* parent, const char* name, TRect bounds) : TCustomControl(owner), m_name(name)
    {
        SetTabStop(true);
        SetBoundsRect(bounds);
        SetParent(parent);
        OnEnter = [this](TObject*) { g_events.push_back("enter " + m_name); };
        OnExit = [this](TObject*) { g_events.push_back("exit " + m_name); };
        OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
            // Modifier keys are left out of the log so Shift+Tab, Ctrl+T or Alt+S record only the
            // main key; a Ctrl+T press logs just "key box 84".
            if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU)
                g_events.push_back("key " + m_name + " " + std::to_string(key));
        };
    }
    // Answer to WM_GETDLGCODE. Zero leaves Tab, Enter, Esc and the arrows to the form as
    // navigation and dialog keys, while DLGC_WANTALLKEYS with DLGC_WANTARROWS keeps them for this
    // box.
    LRESULT DlgCode { 0 };
    void Dispatch(TMessage& m) override
    {
        // Answered here and not passed on, so DlgCode alone decides which keys the box keeps.
        if (m.Msg == WM_GETDLGCODE) {
            m.Result = DlgCode;
            return;
        }
        TCustomControl::Dispatch(m);
    }

private:
    std::string m_name;
};

// A button-like control: the Enter key clicks the default one and Esc the
// cancel one, through the dialog-key broadcast.
class TDialogButton : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // Which broadcast key clicks this button: Default answers Enter and Cancel answers Esc; with
    // both false, only the caption accelerator clicks it.
    bool Default { false };
    bool Cancel { false };
    void Dispatch(TMessage& m) override
    {
        // Setting Result to 1 tells the sender the key was used, so it goes no further; any other
        // key or message falls through to the base dispatch.
        if (m.Msg == CM_DIALOGKEY && ((m.WParam == VK_RETURN && Default) || (m.WParam == VK_ESCAPE && Cancel))) {
            Click();
            m.Result = 1;
            return;
        }
        // CM_DIALOGCHAR carries the character of an Alt combination, and IsAccel matches it
        // against the marked letter of the caption, so "&Save" answers to 'S'.
        if (m.Msg == CM_DIALOGCHAR && IsAccel(WORD(m.WParam), GetCaption())) {
            Click();
            m.Result = 1;
            return;
        }
        TGraphicControl::Dispatch(m);
    }
};

// A windowless control that paints its whole canvas and a marker pixel.
class TPainted : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // TColor holds red in its low byte, so 0x0000FF paints red, which the screen reads back as
    // 0xFF0000 in RGB.
    TColor Fill { 0x0000FF };
    void Paint() override
    {
        TCanvas* c = GetCanvas();
        c->GetBrush()->SetColor(Fill);
        // The rectangle reaches far past the control on every side; only the clip set up for this
        // control's paint keeps the fill within its bounds, and the probes around it check that.
        c->FillRect(TRect(-500, -500, 2000, 2000)); // the clip keeps it inside
        c->GetBrush()->SetColor(0xFF0000);
        // A one-pixel marker at (0, 0), blue as TColor 0xFF0000, shows where the control's origin
        // lands in its parent, so a wrong offset shows up as a misplaced marker.
        c->FillRect(TRect(0, 0, 1, 1));
    }
};

class VclUi : public ::testing::Test {
protected:
    // Application is shared across tests, so the hint pauses and exception handler are set to
    // known values here; the 500 ms and 2500 ms pauses are what the hint tests time against.
    void SetUp() override
    {
        InstallDeviceContextFactory();
        g_events.clear();
        Application->SetHintPause(500);
        Application->SetHintHidePause(2500);
        Application->OnException = nullptr;
    }
    void TearDown() override
    {
        // Cancels any pending hint so its timers cannot fire into the next test.
        Application->CancelHint();
        Application->OnException = nullptr;
    }
    static void Pump() { Application->ProcessMessages(); }
    void PassTime(UInt64 ms)
    {
        // Timers fire in due order; key and mouse messages take the
        // application's path.
        Pump();
        // Pumping before the clock moves runs input that is already queued, and pumping after
        // handles the timer messages produced while the time passed.
        session.PassTime(ms);
        Pump();
    }
    // Fixed bounds of 400 x 300 at (100, 100), kept by poDesigned, make screen positions in the
    // tests predictable. The form comes back hidden, so controls can be added before Show.
    std::unique_ptr<TForm> ShownForm()
    {
        auto f = std::make_unique<TForm>(nullptr);
        f->SetBounds(100, 100, 400, 300);
        f->SetPosition(poDesigned);
        return f;
    }
    // Colour of a client pixel of a control as the screen shows it (RGB).
    static std::uint32_t PixelAt(TControl* c, TPoint client)
    {
        // Pumps first so pending paints reach the screen before the read; masking with 0xFFFFFF
        // drops the top byte so only RGB is compared.
        Pump();
        const TPoint s = c->ClientToScreen(client);
        return Headless::ScreenPixel(s) & 0xFFFFFF;
    }

    // Headless window session whose clock PassTime advances and whose backend the screen test
    // adjusts.
    THeadlessSession session;
};

// TabOrder 0 puts c first, then a, b and d in creation order. b is disabled and d has no tab stop,
// so only c and a can take focus, and Tab and Shift+Tab both alternate between them.
TEST_F(VclUi, TabAndShiftTabMoveTheFocusInTabOrderSkippingDisabledControls)
{
    auto form = ShownForm();
    TBox* a = new TBox(form.get(), form.get(), "a", { 10, 10, 60, 30 });
    TBox* b = new TBox(form.get(), form.get(), "b", { 10, 40, 60, 60 });
    TBox* c = new TBox(form.get(), form.get(), "c", { 10, 70, 60, 90 });
    TBox* d = new TBox(form.get(), form.get(), "d", { 10, 100, 60, 120 });
    c->SetTabOrder(0); // order: c, a, b, d
    b->SetEnabled(false);
    d->SetTabStop(false);
    form->Show();
    Pump();
    // Showing the form focuses the first eligible control in tab order, hence c and the first
    // "enter c" in the log.
    EXPECT_EQ(form->GetActiveControl(), c);
    EXPECT_TRUE(c->Focused());

    struct TStep {
        bool Shift;
        TBox* Expected;
    };
    // With only c and a eligible, every step, forward or back, lands on the other one: a, c, a, c,
    // a.
    const TStep steps[] = { { false, a }, { false, c }, { true, a }, { true, c }, { true, a } };
    for (const TStep& s : steps) {
        Headless::Key(VK_TAB, s.Shift);
        Pump();
        EXPECT_TRUE(s.Expected->Focused());
        EXPECT_EQ(Screen->GetActiveControl(), s.Expected);
    }
    // Each move logs the exit of the old control before the enter of the new one.
    EXPECT_EQ(g_events, (std::vector<std::string> { "enter c", "exit c", "enter a", "exit a", "enter c", "exit c",
                             "enter a", "exit a", "enter c", "exit c", "enter a" }));
}

// Boxes a and b sit in a panel while the OK button is on the form and Cancel is in the panel, so
// Enter and Esc must reach buttons on different levels.
TEST_F(VclUi, ArrowKeysMoveAmongSiblingsAndEnterAndEscReachDefaultAndCancelButtons)
{
    auto form = ShownForm();
    auto* panel = new TCustomControl(form.get());
    panel->SetBounds(0, 0, 200, 200);
    panel->SetParent(form.get());
    TBox* a = new TBox(form.get(), panel, "a", { 10, 10, 60, 30 });
    TBox* b = new TBox(form.get(), panel, "b", { 10, 40, 60, 60 });
    int ok = 0, cancel = 0;
    auto* okButton = new TDialogButton(form.get());
    okButton->Default = true;
    okButton->OnClick = [&](TObject*) { ++ok; };
    okButton->SetParent(form.get());
    auto* cancelButton = new TDialogButton(form.get());
    cancelButton->Cancel = true;
    cancelButton->OnClick = [&](TObject*) { ++cancel; };
    cancelButton->SetParent(panel);
    form->Show();
    a->SetFocus();
    Pump();
    ASSERT_TRUE(a->Focused());

    // With DlgCode zero the box leaves arrows to the form, so Down moves to the next sibling in
    // the panel, from a to b.
    Headless::Key(VK_DOWN);
    Pump();
    EXPECT_TRUE(b->Focused());
    // Neither box wants Enter or Esc, so each becomes a dialog-key broadcast that the default and
    // cancel buttons answer with one click each.
    Headless::Key(VK_RETURN);
    Headless::Key(VK_ESCAPE);
    Pump();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 1);
    // Alt with the marked letter of a caption is that control's accelerator.
    okButton->SetCaption(u"&Save");
    // Alt+S: the flags after the key follow the order Shift, Ctrl, Alt, as the Shift+Tab and
    // Ctrl+S calls elsewhere show.
    Headless::Key('S', false, false, true);
    Pump();
    EXPECT_EQ(ok, 2);

    // A control that wants every key keeps Enter and the arrows for itself.
    b->DlgCode = DLGC_WANTALLKEYS | DLGC_WANTARROWS;
    // Cleared so the comparison sees only the two keys pressed after DlgCode changed.
    g_events.clear();
    Headless::Key(VK_RETURN);
    Headless::Key(VK_UP);
    Pump();
    EXPECT_EQ(ok, 2);
    EXPECT_TRUE(b->Focused());
    // 13 is VK_RETURN and 38 is VK_UP; both reach b's OnKeyDown, ok stays at 2 and focus stays on
    // b.
    EXPECT_EQ(g_events, (std::vector<std::string> { "key b 13", "key b 38" }));
}

TEST_F(VclUi, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst)
{
    struct TCase {
        bool Preview;
        WORD Key;
        std::vector<std::string> Expected;
    };
    // With preview on, the form's OnKeyDown runs first; zeroing 'A' swallows it, while 'B' goes on
    // to the box. With preview off, the form never sees the key and the box gets 'A'.
    const TCase cases[] = {
        { true, 'A', { "form 65" } },              // the form takes it
        { true, 'B', { "form 66", "key box 66" } }, // the form looks and passes it on
        { false, 'A', { "key box 65" } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        // A fresh form for each case, so one case's preview setting and handler cannot affect the
        // next.
        auto form = ShownForm();
        TBox* box = new TBox(form.get(), form.get(), "box", { 10, 10, 60, 30 });
        form->SetKeyPreview(c.Preview);
        form->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
            g_events.push_back("form " + std::to_string(key));
            if (key == 'A')
                key = 0;
        };
        form->Show();
        Pump();
        ASSERT_TRUE(box->Focused());
        // Cleared after showing, so the box's enter event is not part of the comparison.
        g_events.clear();
        Headless::Key(c.Key);
        Pump();
        EXPECT_EQ(g_events, c.Expected);
    }
}

TEST_F(VclUi, AWindowlessControlPaintsAtItsOffsetInsideItsOwnClip)
{
    auto form = ShownForm();
    // Green form, white holder and a red control with a blue marker let each probed pixel tell
    // which area it belongs to.
    form->SetColor(0x00FF00);
    auto* holder = new TCustomControl(form.get());
    holder->SetBounds(20, 30, 200, 150);
    holder->SetColor(0xFFFFFF);
    holder->SetParent(form.get());
    auto* painted = new TPainted(form.get());
    // At (10, 20) in the holder with size 30 x 40, the control covers holder pixels x 10..39 and y
    // 20..59; the probes check the last pixels and one pixel beyond each edge.
    painted->SetBounds(10, 20, 30, 40);
    painted->SetParent(holder);
    form->Show();
    struct TProbe {
        TPoint Point; // in the holder
        std::uint32_t Rgb;
    };
    const TProbe probes[] = {
        { { 10, 20 }, 0x0000FF }, // the control's own (0, 0)
        { { 11, 21 }, 0xFF0000 }, // its fill, red in the low byte of TColor
        { { 39, 59 }, 0xFF0000 }, // its last pixel
        { { 40, 40 }, 0xFFFFFF }, // right of it: the holder
        { { 20, 60 }, 0xFFFFFF }, // below it
        { { 9, 30 }, 0xFFFFFF },  // left of it
        { { 20, 19 }, 0xFFFFFF }, // above it
    };
    for (const TProbe& p : probes) {
        SCOPED_TRACE(std::to_string(p.Point.X) + "," + std::to_string(p.Point.Y));
        // PixelAt turns holder client points into screen points, so the check also covers the
        // holder's own offset in the form.
        EXPECT_EQ(PixelAt(holder, p.Point), p.Rgb);
    }
    // Double buffering paints the same picture.
    holder->SetDoubleBuffered(true);
    // TColor 0x00FFFF is yellow, read back as 0xFFFF00 in RGB; probing (12, 22) inside and (9, 30)
    // beside it shows the buffered paint keeps the same offset and clip.
    painted->Fill = 0x00FFFF;
    // Invalidating the holder repaints it and its windowless child through the double-buffered
    // path just switched on.
    holder->Invalidate();
    EXPECT_EQ(PixelAt(holder, { 12, 22 }), 0xFFFF00u);
    EXPECT_EQ(PixelAt(holder, { 9, 30 }), 0xFFFFFFu);
}

TEST_F(VclUi, MouseInputOfAWindowlessControlArrivesInItsOwnCoordinates)
{
    auto form = ShownForm();
    auto* target = new TPainted(form.get());
    // At (50, 60) with size 40 x 30, client point (5, 7) is inside the control and client point
    // (100, 7) lies to its right, outside.
    target->SetBounds(50, 60, 40, 30);
    target->SetParent(form.get());
    std::vector<std::string> log;
    target->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    target->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    target->OnClick = [&](TObject*) { log.push_back("click"); };
    target->OnMouseEnter = [&](TObject*) { log.push_back("enter"); };
    target->OnMouseLeave = [&](TObject*) { log.push_back("leave"); };
    form->Show();
    Pump();
    // Points are built from the control's client coordinates, and the expected log shows them
    // arriving unchanged as 5,7, not as form coordinates.
    const TPoint inside = target->ClientToScreen({ 5, 7 });
    Headless::MouseMove(inside);
    // The first click after moving in logs enter, down with button 0, click, then up; in this log
    // the click comes before the up event.
    Headless::Click(inside);
    Pump();
    // Pressed inside, released outside: no click, but the up still comes
    // to the control holding the capture.
    Headless::MouseDown(inside);
    Pump();
    // Moving out while pressed logs leave, yet the release at 100,7 still reaches the control
    // because the press captured the mouse; no click follows since the release is outside.
    Headless::MouseMove(target->ClientToScreen({ 100, 7 }));
    Headless::MouseUp(target->ClientToScreen({ 100, 7 }));
    Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "enter", "down 0 5,7", "click", "up 5,7", "down 0 5,7", "leave",
                       "up 100,7" }));
}

TEST_F(VclUi, AModalFormEndsWhenAPostedClickSetsModalResult)
{
    auto owner = ShownForm();
    owner->Show();
    auto dialog = ShownForm();
    auto* button = new TCustomControl(dialog.get());
    button->SetBounds(10, 10, 80, 25);
    button->SetParent(dialog.get());
    int closeQueries = 0;
    std::vector<std::string> log;
    // The click sets ModalResult to mrOk, which ShowModal watches to end its loop, but only once
    // OnCloseQuery lets the dialog close.
    button->OnClick = [&](TObject*) { dialog->SetModalResult(mrOk); };
    // Refuses the first query and accepts the second: ++closeQueries > 1 is false for 1 and true
    // for 2, so the first posted click leaves the dialog open.
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++closeQueries > 1; };
    // Records whether the owner window is enabled while the dialog shows; the expected "owner off"
    // means ShowModal disables the owner during its loop.
    dialog->OnShow = [&](TObject*) { log.push_back(IsWindowEnabled(owner->GetHandle()) ? "owner on" : "owner off"); };
    dialog->OnClose = [&](TObject*, TCloseAction& action) {
        log.push_back("close");
        EXPECT_EQ(action, caHide);
    };
    // Two clicks wait in the queue: the first is refused by OnCloseQuery.
    HWND h = button->GetHandle();
    // Posted rather than sent, so both clicks wait in the queue and run inside ShowModal's own
    // message loop.
    for (int i = 0; i < 2; ++i) {
        PostMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    // Returns mrOk after the second click; OnClose sees caHide, so the dialog is hidden rather
    // than freed, and the owner is enabled again afterwards.
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(closeQueries, 2);
    EXPECT_EQ(log, (std::vector<std::string> { "owner off", "close" }));
    EXPECT_FALSE(dialog->GetVisible());
    EXPECT_TRUE(IsWindowEnabled(owner->GetHandle()));
    EXPECT_THROW(owner->ShowModal(), EInvalidOperation); // already visible
}

TEST_F(VclUi, TimersFollowTheInjectedClock)
{
    TTimer timer(nullptr);
    std::vector<UInt64> ticks;
    // Ticks are stored relative to this start, so the expected values do not depend on where the
    // session clock begins.
    const UInt64 start = session.Clock().NowMs();
    timer.OnTimer = [&](TObject*) { ticks.push_back(session.Clock().NowMs() - start); };
    timer.SetInterval(100);
    // 350 ms with a 100 ms interval gives ticks at 100, 200 and 300; the last 50 ms end before
    // another tick.
    PassTime(350);
    EXPECT_EQ(ticks, (std::vector<UInt64> { 100, 200, 300 }));
    timer.SetEnabled(false);
    // Disabled for 500 ms, so nothing ticks and the clock reaches 850 ms after start.
    PassTime(500);
    EXPECT_EQ(ticks.size(), 3u);
    timer.SetInterval(40);
    timer.SetEnabled(true); // restarts from now: 850 + 40
    // Re-enabled at 850 with interval 40, the next 100 ms give ticks at 890 and 930; 970 lies
    // beyond 950.
    PassTime(100);
    EXPECT_EQ(ticks, (std::vector<UInt64> { 100, 200, 300, 890, 930 }));
    timer.SetInterval(0); // no interval: no timer
    PassTime(200);
    EXPECT_EQ(ticks.size(), 5u);
}

TEST_F(VclUi, AnExceptionInAnEventHandlerIsReportedAndTheLoopGoesOn)
{
    std::vector<std::string> reported;
    // Collects the message of each exception the application reports from an event handler.
    Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(StringToUtf8(e.Message)); };
    auto form = ShownForm();
    auto* target = new TPainted(form.get());
    target->SetBounds(10, 10, 40, 30);
    target->SetParent(form.get());
    int clicks = 0;
    // Only the first click throws; the second counts normally, which shows the loop went on after
    // the report.
    target->OnClick = [&](TObject*) {
        if (++clicks == 1)
            throw EConvertError(u"bad click");
    };
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.OnTimer = [&](TObject*) {
        // Disabled before throwing, so the timer fires once during the 600 ms below.
        timer.SetEnabled(false);
        throw EAbort(u"silent"); // an abort is never reported
    };
    form->Show();
    Pump();
    const TPoint p = target->ClientToScreen({ 3, 3 });
    Headless::Click(p);
    PassTime(600); // the timer fires; the next click is no double click
    Headless::Click(p);
    Pump();
    EXPECT_EQ(clicks, 2);
    // Only the EConvertError reaches OnException; the EAbort from the timer passes without a
    // report.
    EXPECT_EQ(reported, (std::vector<std::string> { "bad click" }));
}

TEST_F(VclUi, HintsShowAfterThePauseAndHideAfterTheHidePause)
{
    auto form = ShownForm();
    auto* target = new TPainted(form.get());
    target->SetBounds(10, 10, 60, 30);
    // The part before '|' is the short hint shown in the hint window; the part after it is the
    // long hint that Application->GetHint returns.
    target->SetHint(u"Save|Saves the listing");
    target->SetShowHint(true);
    target->SetParent(form.get());
    String shownText;
    // Wraps the window procedure to capture the hint text the control is asked to show, then calls
    // the previous procedure so normal handling goes on.
    target->WindowProc = [old = target->WindowProc, &shownText](TMessage& m) {
        if (m.Msg == CM_HINTSHOW)
            shownText = reinterpret_cast<THintInfo*>(m.LParam)->HintStr;
        old(m);
    };
    int hintEvents = 0;
    // Fires when the application's hint text changes as the mouse enters the control; once here.
    Application->OnHint = [&](TObject*) { ++hintEvents; };
    form->Show();
    Pump();
    Headless::MouseMove(target->ClientToScreen({ 5, 5 }));
    Pump();
    EXPECT_EQ(Application->GetHint(), u"Saves the listing");
    EXPECT_EQ(hintEvents, 1);
    // At 400 ms the 500 ms hint pause set in SetUp has not run out, so no hint is showing yet.
    PassTime(400);
    THintWindow* hint = Application->GetHintWindow();
    EXPECT_TRUE(!hint || !hint->IsHintShowing());
    // 150 ms more brings the total to 550, past the pause, so the hint window shows the short
    // hint.
    PassTime(150);
    hint = Application->GetHintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->IsHintShowing());
    EXPECT_EQ(hint->GetCaption(), u"Save");
    EXPECT_EQ(shownText, u"Save");
    // 2600 ms exceeds the 2500 ms hide pause, so the hint hides again.
    PassTime(2600);
    EXPECT_FALSE(hint->IsHintShowing());
    // Cleared because Application outlives this test and the handler refers to a local counter.
    Application->OnHint = nullptr;
}

TEST_F(VclUi, AControlMayShowItsHintInAWindowOfItsOwnKind)
{
    struct TOwnHintWindow : THintWindow {
        using THintWindow::THintWindow;
    };
    auto form = ShownForm();
    auto* own = new TPainted(form.get());
    own->SetBounds(10, 10, 60, 30);
    own->SetHint(u"own");
    own->SetShowHint(true);
    own->SetParent(form.get());
    // Swaps the window factory through CM_HINTSHOW's THintInfo, so only this control's hints use
    // TOwnHintWindow; the factory receives the owner to construct it with.
    own->WindowProc = [old = own->WindowProc](TMessage& m) {
        if (m.Msg == CM_HINTSHOW)
            reinterpret_cast<THintInfo*>(m.LParam)->HintWindowClass
                = [](TComponent* AOwner) -> THintWindow* { return new TOwnHintWindow(AOwner); };
        old(m);
    };
    auto* plain = new TPainted(form.get());
    plain->SetBounds(200, 10, 60, 30);
    plain->SetHint(u"plain");
    plain->SetShowHint(true);
    plain->SetParent(form.get());
    form->Show();
    Pump();
    struct TStep {
        TControl* Control;
        bool Own;
    };
    // Own, plain, then own again: the hint window's kind must change in both directions rather
    // than stay as the first one built.
    for (const TStep& s : { TStep { own, true }, TStep { plain, false }, TStep { own, true } }) {
        Headless::MouseMove(s.Control->ClientToScreen({ 5, 5 }));
        Pump();
        // 600 ms is past the 500 ms hint pause, so a hint shows on each step.
        PassTime(600);
        THintWindow* hint = Application->GetHintWindow();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->IsHintShowing());
        EXPECT_EQ(dynamic_cast<TOwnHintWindow*>(hint) != nullptr, s.Own);
        EXPECT_EQ(hint->GetCaption(), s.Own ? u"own" : u"plain");
    }
}

TEST_F(VclUi, DraggingAControlDropsItOnAnAcceptingTarget)
{
    auto form = ShownForm();
    auto* source = new TPainted(form.get());
    source->SetBounds(10, 10, 40, 30);
    // dmAutomatic lets a press and move on the source start a drag with no drag code in the
    // source.
    source->SetDragMode(dmAutomatic);
    source->SetParent(form.get());
    auto* target = new TBox(form.get(), form.get(), "target", { 200, 10, 300, 110 });
    std::vector<std::string> log;
    // Accepts only drags that come from source, so the drop handler runs only for it.
    target->OnDragOver = [&](TObject*, TObject* src, int, int, TDragState, bool& accept) { accept = src == source; };
    target->OnDragDrop = [&](TObject*, TObject* src, int x, int y) {
        log.push_back(std::string(src == source ? "drop source " : "drop ? ") + std::to_string(x) + "," + std::to_string(y));
    };
    source->OnEndDrag = [&](TObject*, TObject* t, int, int) { log.push_back(t == target ? "end on target" : "end nowhere"); };
    // Not immediate: a drag starts only after the mouse moves past a threshold, which the first
    // short wiggle stays under; restored at the end because Mouse is shared.
    Mouse->SetDragImmediate(false);
    form->Show();
    Pump();
    // A short wiggle stays below the threshold: no drag starts.
    Headless::Drag(source->ClientToScreen({ 5, 5 }), source->ClientToScreen({ 7, 6 }), 2);
    Pump();
    EXPECT_TRUE(log.empty());
    // The drop point arrives in the target's client coordinates, 20,30, and the source's OnEndDrag
    // then names the target.
    Headless::Drag(source->ClientToScreen({ 5, 5 }), target->ClientToScreen({ 20, 30 }), 6);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "drop source 20,30", "end on target" }));
    Mouse->SetDragImmediate(true);
}

TEST_F(VclUi, TheWheelGoesToTheFocusedControlAndUpToParentsThatTakeIt)
{
    auto form = ShownForm();
    TBox* box = new TBox(form.get(), form.get(), "box", { 10, 10, 60, 30 });
    std::vector<std::string> log;
    bool boxTakes = false;
    // The focused box sees the wheel first; with handled false the event goes up to the form,
    // which logs the delta and takes it.
    box->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
        log.push_back("box down");
        handled = boxTakes;
    };
    form->OnMouseWheel = [&](TObject*, TShiftState shift, int delta, TPoint, bool& handled) {
        log.push_back("form " + std::to_string(delta) + (shift.Contains(ssCtrl) ? " ctrl" : ""));
        handled = true;
    };
    form->Show();
    Pump();
    ASSERT_TRUE(box->Focused());
    const TPoint p = box->ClientToScreen({ 2, 2 });
    // -WHEEL_DELTA is one notch down, hence the box's OnMouseWheelDown and the form's -120.
    Headless::Wheel(-WHEEL_DELTA, p);
    Pump();
    // The box now handles the wheel, so the second notch stops there and the form's handler does
    // not run.
    boxTakes = true;
    Headless::Wheel(-WHEEL_DELTA, p);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "box down", "form -120", "box down" }));
}

TEST_F(VclUi, ShortCutsReachTheFormBeforeTheFocusedControl)
{
    auto form = ShownForm();
    TBox* box = new TBox(form.get(), form.get(), "box", { 10, 10, 60, 30 });
    int saves = 0;
    // Ctrl+S is taken by the form's OnShortCut before the box's key handler; Ctrl+T is left
    // unhandled there, so the box logs it as "key box 84".
    form->OnShortCut = [&](TWMKey& msg, bool& handled) {
        // GetKeyState returns a negative value while the key is down, so this requires Ctrl to be
        // held.
        if (msg.CharCode == 'S' && GetKeyState(VK_CONTROL) < 0) {
            ++saves;
            handled = true;
        }
    };
    form->Show();
    Pump();
    ASSERT_TRUE(box->Focused());
    g_events.clear();
    Headless::Key('S', false, true);
    Headless::Key('T', false, true);
    Pump();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(g_events, (std::vector<std::string> { "key box 84" }));
}

TEST_F(VclUi, ACanvasMeasuresOutsidePaintingAndScrollingMovesChildren)
{
    auto form = ShownForm();
    auto* custom = new TCustomControl(form.get());
    custom->SetBounds(0, 0, 100, 50);
    custom->SetParent(form.get());
    // The form is not shown yet, so text is measured with no paint in progress; only positive
    // sizes are required, not exact font metrics.
    EXPECT_GT(custom->GetCanvas()->TextWidth(u"Hello"), 10);
    EXPECT_GT(custom->GetCanvas()->TextHeight(u"Hello"), 5);

    auto* child = new TControl(form.get());
    // Top 500 plus height 20 makes the form's content 520 high, which becomes the vertical range;
    // it exceeds the client height, so the bar shows.
    child->SetBounds(10, 500, 20, 20);
    child->SetParent(form.get());
    form->Show();
    Pump();
    TControlScrollBar* vert = form->GetVertScrollBar();
    EXPECT_EQ(vert->GetRange(), 520);
    EXPECT_TRUE(vert->IsScrollBarVisible());
    // Scrolling by 100 moves every child up by 100: child from 500 to 400, custom from 0 to -100.
    vert->SetPosition(100);
    EXPECT_EQ(child->GetTop(), 400);
    EXPECT_EQ(custom->GetTop(), -100);
    vert->SetPosition(100000); // clamped to the range
    // The largest position is the range minus the client height, which puts the last content pixel
    // at the client's bottom edge.
    EXPECT_EQ(vert->GetPosition(), 520 - form->GetClientHeight());
    // Scrolls back until custom's top edge is in view, at top 0.
    form->ScrollInView(custom);
    EXPECT_EQ(custom->GetTop(), 0);
}

TEST_F(VclUi, NotificationsOfChildWindowsComeBackToThemReflected)
{
    auto form = ShownForm();
    std::vector<std::string> log;
    auto* child = new TCustomControl(form.get());
    child->SetParent(form.get());
    // Logs the reflected CN_ messages the child receives, with their WParam; the form gets the WM_
    // originals carrying the child's window handle in LParam.
    child->WindowProc = [&, old = child->WindowProc](TMessage& m) {
        if (m.Msg == CN_COMMAND || m.Msg == CN_VSCROLL)
            log.push_back((m.Msg == CN_COMMAND ? "command " : "vscroll ") + std::to_string(m.WParam));
        old(m);
    };
    const LPARAM from = reinterpret_cast<LPARAM>(child->GetHandle());
    // Logged as 768, the decimal value of 0x0300.
    SendMessage(form->GetHandle(), WM_COMMAND, 0x0300, from);
    SendMessage(form->GetHandle(), WM_VSCROLL, 1, from);
    SendMessage(form->GetHandle(), WM_COMMAND, 7, 0); // a menu command: not reflected
    EXPECT_EQ(log, (std::vector<std::string> { "command 768", "vscroll 1" }));
}

TEST_F(VclUi, AnchorsOfAFormKeepTheDistanceToTheRealClientEdge)
{
    auto form = ShownForm();
    // A 300 x 200 client leaves the 40 x 20 control at (250, 170) 10 pixels from the right and
    // bottom client edges, which the anchors preserve.
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    auto* right = new TControl(form.get());
    right->SetBounds(250, 170, 40, 20);
    right->SetAnchors({ akRight, akBottom });
    right->SetParent(form.get());
    form->Show();
    Pump();
    // Still 300 after showing, so the frame added around the client did not shrink it.
    EXPECT_EQ(form->GetClientWidth(), 300);
    EXPECT_EQ(right->GetLeft(), 250);
    // Growing the frame by 50 in width and 10 in height moves the anchored control by the same
    // amounts: left 250 to 300, top 170 to 180.
    form->SetWidth(form->GetWidth() + 50);
    form->SetHeight(form->GetHeight() + 10);
    EXPECT_EQ(right->GetLeft(), 300);
    EXPECT_EQ(right->GetTop(), 180);
}

TEST_F(VclUi, ARightClickAsksForAContextPopupThatParentsMayTake)
{
    auto form = ShownForm();
    auto* target = new TPainted(form.get());
    target->SetBounds(50, 60, 40, 30);
    target->SetParent(form.get());
    TBox* box = new TBox(form.get(), form.get(), "box", { 200, 10, 260, 40 });
    std::vector<std::string> log;
    bool targetTakes = true;
    // handled true stops the request at target; false lets it go up to the form, which gets the
    // point in its own client coordinates.
    target->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        log.push_back("target " + std::to_string(p.X) + "," + std::to_string(p.Y));
        handled = targetTakes;
    };
    form->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        log.push_back("form " + std::to_string(p.X) + "," + std::to_string(p.Y));
        handled = true;
    };
    form->Show();
    Pump();
    // Button 1 is the right button here; the point (4, 6) in target becomes (54, 66) in the form,
    // since target sits at (50, 60).
    Headless::Click(target->ClientToScreen({ 4, 6 }), 1);
    Pump();
    targetTakes = false;
    Headless::Click(target->ClientToScreen({ 4, 6 }), 1);
    Pump();
    // From the keyboard: no pointer position, and the unhandled request
    // goes up to the parent window.
    ASSERT_TRUE(box->Focused());
    // VK_APPS is the context-menu key; box has no handler, so the form gets the request with -1,-1
    // as the point.
    Headless::Key(VK_APPS);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "target 4,6", "target 4,6", "form 54,66", "form -1,-1" }));
}

TEST_F(VclUi, PaintToDrawsAControlAndItsChildrenOntoAnotherContext)
{
    auto form = ShownForm();
    auto* holder = new TCustomControl(form.get());
    holder->SetBounds(0, 0, 100, 80);
    holder->SetColor(0xFFFFFF);
    holder->SetParent(form.get());
    auto* windowless = new TPainted(form.get());
    windowless->SetBounds(10, 10, 20, 20);
    windowless->SetParent(holder);
    auto* inner = new TCustomControl(form.get());
    inner->SetBounds(50, 40, 30, 30);
    inner->SetColor(0x00FF00);
    inner->SetParent(holder);
    TBitmap bmp;
    // A black bitmap larger than the holder; painting at (20, 30) puts the holder's 100 x 80 at x
    // 20..119 and y 30..109, so (10, 10) and (125, 75) must stay black.
    bmp.SetSize(140, 120);
    bmp.GetCanvas()->GetBrush()->SetColor(0x000000);
    bmp.GetCanvas()->FillRect(TRect(0, 0, 140, 120));
    // Draws into the bitmap's device context, including the windowed child, which otherwise paints
    // in a window of its own; inner at (50, 40) lands at bitmap x 70..99, y 70..99.
    holder->PaintTo(bmp.GetCanvas()->GetHandle(), 20, 30);
    TCanvas* c = bmp.GetCanvas();
    EXPECT_EQ(c->GetPixel(10, 10), 0x000000);  // outside: untouched
    EXPECT_EQ(c->GetPixel(25, 35), 0xFFFFFF);  // the holder's background
    EXPECT_EQ(c->GetPixel(30, 40), 0xFF0000);  // the windowless child's corner marker
    EXPECT_EQ(c->GetPixel(35, 45), 0x0000FF);  // its fill
    EXPECT_EQ(c->GetPixel(75, 75), 0x00FF00);  // the windowed child
    EXPECT_EQ(c->GetPixel(125, 75), 0x000000); // right of the holder
}

TEST_F(VclUi, FormsArePlacedByTheirPositionWhenFirstShown)
{
    auto owner = ShownForm();
    owner->SetBounds(100, 100, 400, 300);
    owner->Show();
    struct TCase {
        TPosition Position;
        bool Owned;
        TPoint Expected;
    };
    // A 200 x 100 form centred on 1280 x 1024 lands at ((1280-200)/2, (1024-100)/2) = (540, 462);
    // centred on the owner at (100, 100) with size 400 x 300 it lands at (200, 200).
    const TCase cases[] = {
        { poDesigned, false, { 7, 9 } },
        { poScreenCenter, false, { 540, 462 } }, // on the 1280 x 1024 screen
        { poDesktopCenter, false, { 540, 462 } },
        { poOwnerFormCenter, true, { 200, 200 } },
        { poMainFormCenter, false, { 540, 462 } }, // no main form: the screen
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Position));
        // Only the owner-centre case passes an owner, the one position that centres on it.
        auto form = std::make_unique<TForm>(c.Owned ? owner.get() : nullptr);
        form->SetBounds(7, 9, 200, 100);
        form->SetPosition(c.Position);
        form->Show();
        EXPECT_EQ(form->GetLeft(), c.Expected.X);
        EXPECT_EQ(form->GetTop(), c.Expected.Y);
    }
}

// Showing a control brings it into view on its form (a page control turns
// to its page) but leaves the form as it is: a form's window shows when the
// form is shown, not while it is still being made.
TEST_F(VclUi, ShowingAControlTurnsToItsPageButLeavesItsFormHidden)
{
    auto form = ShownForm();
    auto* pages = new TPageControl(form.get());
    pages->SetParent(form.get());
    pages->SetAlign(alClient);
    auto* first = new TTabSheet(form.get());
    first->SetPageControl(pages);
    auto* second = new TTabSheet(form.get());
    second->SetPageControl(pages);
    // The box lives on the second page, so showing it must select that page.
    auto* box = new TBox(form.get(), second, "box", { 5, 5, 50, 50 });
    // Hidden first, so the Show call below is the step being checked.
    box->SetVisible(false);
    // Asking for the handle creates the form's window without showing it, so the checks below can
    // tell whether showing the box made it visible.
    const HWND h = form->GetHandle();

    box->Show();
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_EQ(pages->GetActivePage(), second);
    // Turning to the second page hides the first one.
    EXPECT_FALSE(first->GetVisible());
    form->Show();
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(IsWindowVisible(box->GetHandle()));
}

TEST_F(VclUi, FormWindowAttributesFollowTheProperties)
{
    auto form = ShownForm();
    form->Show();
    HWND h = form->GetHandle();
    // Alpha blending makes the window layered with alpha 128 in LWA_ALPHA mode; turning it off
    // removes the layered style again.
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(128);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(h, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
    form->SetAlphaBlend(false);
    EXPECT_FALSE(GetWindowLong(h, GWL_EXSTYLE) & LONG(WS_EX_LAYERED));
    form->SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(GetWindowLong(h, GWL_EXSTYLE) & LONG(WS_EX_TOPMOST));
    form->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(h));
    form->SetWindowState(wsNormal);
    EXPECT_FALSE(IsZoomed(h));
    // A new border style makes a new window with the new frame.
    form->SetBorderStyle(bsDialog);
    // The handle is asked for again, because the form's window was rebuilt for the new frame.
    EXPECT_TRUE(GetWindowLong(form->GetHandle(), GWL_EXSTYLE) & LONG(WS_EX_DLGMODALFRAME));
    EXPECT_FALSE(GetWindowLong(form->GetHandle(), GWL_STYLE) & LONG(WS_THICKFRAME));
}

// A drop-down style window: a control of its own at screen coordinates.
class TPopup : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    // WS_POPUP with no parent window makes this a top-level window placed in screen coordinates;
    // WS_EX_NOACTIVATE keeps it from taking activation, and WS_BORDER adds the edge that puts the
    // client origin at x 301.
    void CreateParams(TCreateParams& p) override
    {
        TCustomControl::CreateParams(p);
        p.Style = WS_POPUP | WS_BORDER;
        p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        p.WndParent = nullptr;
    }
};

TEST_F(VclUi, APopUpControlShowsAtScreenCoordinatesWithoutTakingTheActivation)
{
    auto form = ShownForm();
    form->Show();
    Pump();
    TPopup popup(nullptr);
    // Hidden before the handle exists, so the window is created invisible.
    popup.SetVisible(false);
    popup.SetBounds(300, 250, 120, 80);
    HWND h = popup.GetHandle();
    EXPECT_FALSE(IsWindowVisible(h));
    popup.SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(h));
    // The form remains the active window after the popup shows.
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    EXPECT_EQ(popup.ClientToScreen({ 0, 0 }).X, 301); // inside the border
    popup.SetBounds(310, 250, 120, 80);
    RECT r;
    GetWindowRect(h, r);
    EXPECT_EQ(r.Left, 310);
    popup.SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(VclUi, TheScreenKnowsFormsCursorsFontsAndTheWorkArea)
{
    auto a = ShownForm();
    auto b = ShownForm();
    a->Show();
    b->Show();
    Pump();
    // The last shown form is active and listed first; focusing a below moves it to the front of
    // both.
    EXPECT_EQ(Screen->GetActiveForm(), b.get());
    EXPECT_EQ(Screen->GetForms(0), b.get()); // the active form comes first
    a->SetFocus();
    EXPECT_EQ(Screen->GetActiveForm(), a.get());
    EXPECT_EQ(Screen->GetForms(0), a.get());

    EXPECT_EQ(GetCursorId(Screen->GetCursors(crHourGlass)), IDC_WAIT);
    EXPECT_EQ(GetCursorId(Screen->GetCursors(crHandPoint)), IDC_HAND);
    // Four opaque black pixels form a 2 x 2 cursor with its hot spot at (0, 0), registered under
    // 8010 and read back unchanged.
    const std::uint32_t pixels[4] = { 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u };
    HCURSOR own = CreateCursorFromPixels(2, 2, 0, 0, pixels);
    Screen->SetCursors(8010, own);
    EXPECT_EQ(Screen->GetCursors(8010), own);

    // The work area comes from the backend, while the screen width stays 1280; it is reset to
    // nullopt afterwards so later tests see the default.
    session.Backend().SetWorkArea(TRect(0, 0, 1280, 990));
    EXPECT_EQ(Screen->GetWorkAreaRect(), TRect(0, 0, 1280, 990));
    EXPECT_EQ(Screen->GetWidth(), 1280);
    session.Backend().SetWorkArea(std::nullopt);

    const std::vector<String>& fonts = Screen->GetFonts();
    // Fonts must be sorted ignoring case, compared through StrLower.
    EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end(),
        [](const String& x, const String& y) { return StrLower(x) < StrLower(y); }));
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), u"DejaVu Sans"), fonts.end());
}

TEST_F(VclUi, OnMouseActivateDecidesWhetherAClickActivatesAnInactiveForm)
{
    auto active = ShownForm();
    auto inactive = ShownForm();
    inactive->SetBounds(520, 100, 300, 200);
    auto* box = new TBox(inactive.get(), inactive.get(), "box", { 10, 10, 110, 60 });
    auto* painted = new TPainted(inactive.get());
    painted->SetBounds(10, 100, 60, 40);
    painted->SetParent(inactive.get());
    inactive->Show();
    active->Show();
    Pump();
    ASSERT_EQ(GetActiveWindow(), active->GetHandle());

    std::vector<std::string> log;
    // The answer every OnMouseActivate handler gives; it starts as maNoActivateAndEat and turns to
    // maDefault for the last click.
    TMouseActivate answer = maNoActivateAndEat;
    auto record = [&](const char* who) {
        // Builds a handler per control that logs its name, button, client point and whether the
        // hit was in the client area, then hands back the shared answer, read by reference so
        // later changes apply.
        return [&, who](TObject*, TMouseButton b, TShiftState, int x, int y, int hit, TMouseActivate& ma) {
            log.push_back(std::string(who) + " " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y)
                + (hit == HTCLIENT ? " client" : " other"));
            ma = answer;
        };
    };
    box->OnMouseActivate = record("box");
    painted->OnMouseActivate = record("painted");
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("box down"); };

    // Eaten and not activating: the form stays inactive and the press never arrives.
    Headless::Click(box->ClientToScreen({ 5, 6 }));
    Pump();
    EXPECT_EQ(GetActiveWindow(), active->GetHandle());
    // A windowless control under the mouse answers for its parent window.
    Headless::Click(painted->ClientToScreen({ 7, 8 }), 1);
    Pump();
    EXPECT_EQ(GetActiveWindow(), active->GetHandle());
    // The default answer: the window system activates and the press lands.
    answer = maDefault;
    Headless::Click(box->ClientToScreen({ 5, 6 }));
    Pump();
    EXPECT_EQ(GetActiveWindow(), inactive->GetHandle());
    // "box down" appears only after the maDefault click; the eaten clicks never reached
    // OnMouseDown.
    EXPECT_EQ(log, (std::vector<std::string> { "box 0 5,6 client", "painted 1 7,8 client", "box 0 5,6 client",
                       "box down" }));
}

TEST_F(VclUi, IdleHandlersRunWhenTheQueueIsEmpty)
{
    int idle = 0;
    std::vector<std::string> reported;
    Application->OnException = [&](TObject*, const Exception& e) { reported.push_back(StringToUtf8(e.Message)); };
    // done false asks for more idle calls without waiting for a message; the second call throws,
    // and that exception is reported through OnException instead of escaping HandleMessage.
    Application->OnIdle = [&](TObject*, bool& done) {
        done = false; // more idle work: the loop must not wait
        if (++idle == 2)
            throw Exception(u"idle failed");
    };
    Pump();
    Application->HandleMessage();
    Application->HandleMessage();
    // Cleared before the checks so no later pump runs a handler that refers to locals of this
    // test.
    Application->OnIdle = nullptr;
    EXPECT_EQ(idle, 2);
    EXPECT_EQ(reported, (std::vector<std::string> { "idle failed" }));
}

// Application->Run returns once the timer closes the main form; exit code 3 requires that OnShow
// ran and that the created form is the application's main form.
TEST_F(VclUi, ClosingTheMainFormEndsTheApplicationLoop)
{
    // Run in a child process: the application object is process-wide.
    EXPECT_EXIT(
        {
            setenv("QT_WINDOW_BACKEND", "headless", 1);
            Application->Initialize();
            TForm* main = nullptr;
            Application->CreateForm(main);
            main->SetCaption(u"Main");
            bool shown = false;
            main->OnShow = [&](TObject*) { shown = true; };
            auto* closer = new TTimer(main);
            closer->SetInterval(30);
            closer->OnTimer = [&](TObject*) { main->Close(); };
            Application->Run();
            std::exit(shown && Application->GetMainForm() == main ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

// The program's end destroys the application's forms before any unit ends,
// also a unit that started while the forms lived. An exit by any other
// road, here from a thread that is not the main one, leaves the forms
// alone: their teardown waits on the main thread and would never finish.
TEST_F(VclUi, TheProgramsEndDestroysTheFormsBeforeTheUnitsAndNothingElseDoes)
{
    // FinalizeUnits destroys the forms first, then ends units in reverse order of registration;
    // std::_Exit skips the normal process end, so only FinalizeUnits has run when the order is
    // printed.
    EXPECT_EXIT(
        {
            std::string order;
            AddUnitFinalization([&] { order += " older-unit"; });
            TForm* main = nullptr;
            Application->CreateForm(main);
            main->OnDestroy = [&](TObject*) { order += " forms"; };
            AddUnitFinalization([&] { order += " newer-unit"; });
            FinalizeUnits();
            std::fprintf(stderr, "order:%s.\n", order.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "order: forms newer-unit older-unit\\.");
    // std::exit from another thread must leave the forms alone: reaching OnDestroy would end the
    // process with 4 instead of 3.
    EXPECT_EXIT(
        {
            TForm* main = nullptr;
            Application->CreateForm(main);
            main->OnDestroy = [](TObject*) { std::_Exit(4); };
            std::thread([] { std::exit(3); }).join();
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
