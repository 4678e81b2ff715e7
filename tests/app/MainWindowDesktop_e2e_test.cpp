// The main window on a real display: the SDL back end on a private X server,
// clicked and typed at through the server as a user does. An e-mail capture
// there has the browser's reader thread waking the event loop while the
// question and the totals box come and go; a user's walk through the
// program's own questions and dialogs keeps every captured line and every
// typed cell unless the user lets it go.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "app/CaptureGlobals.h"
#include "app/SiteAddresses.h"
#include "app/SuperBrowser.h"
#include "app/browser/LumWinWebBrowser.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Headless.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/Window.h"
#include "richtext/LumSmoothStatusIndicator.h"
#include "tests/app/CrawlSite.h"
#include "tests/app/Desktop.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrivateDisplay.h"

namespace {

using testsupport::TScopedEnv;

TPoint Centre(TControl* control)
{
    return control->ClientToScreen({ control->GetWidth() / 2, control->GetHeight() / 2 });
}

class MainWindowDesktopE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_desktop.Connected() || !m_desktop.HasTestInput())
            GTEST_SKIP() << "no display with test input can be opened";
        m_sdl = CreateSdlBackend();
        if (!m_sdl)
            GTEST_SKIP() << "SDL cannot open the display";
        SetWindowBackend(m_sdl.get());
        InstallMessageLoopHooks();
        InstallDialogs();
        crawltest::InstallCrawlServices();
        m_pause = TfrmMyBrowser::PlainPause;
        TfrmMyBrowser::PlainPause = [](unsigned) {};
        {
            TDialogAnswers startup; // start-up's messages take their default answers
            Application->CreateForm(form);
        }
        form->Show();
        // The results panel (1024 pixels by default) would cover the e-mail
        // capture button.
        form->PageControl1->SetWidth(300);
        ASSERT_NE(form->Browser, nullptr);
        ASSERT_TRUE(crawltest::PumpUntil([&] { return form->Browser->GetInitialized() && OnDisplay(form); }))
            << "the browser did not start or the window did not show";
        ScrapeInterval = 0;
        TotalEmails = 0;
        StopPressed = false;
    }

    void TearDown() override
    {
        Application->OnIdle = nullptr;
        delete form;
        form = nullptr;
        UnregisterLumWinWebBrowserService();
        if (m_pause)
            TfrmMyBrowser::PlainPause = m_pause;
        SetMainThreadWakeHook(nullptr);
        SetProcessMessagesHook(nullptr);
        SetWindowBackend(nullptr);
        m_sdl.reset();
    }

    // Whether the display shows the form where the form says it is.
    bool OnDisplay(TCustomForm* f) { return WindowOf(f) != 0; }

    // The modal box that is up, if any.
    static TCustomForm* ShownBox()
    {
        for (int i = 0; i < Screen->GetFormCount(); ++i) {
            TCustomForm* f = Screen->GetForms(i);
            if (f->GetModal() && f->GetVisible())
                return f;
        }
        return nullptr;
    }

    // Clicks the default button of the box that is up, once the display
    // shows it; records the box's message.
    void AnswerShownBox()
    {
        TCustomForm* box = Shown(u"");
        if (!box) {
            if (ShownBox()) // not on the display yet, or clicked at already
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        for (int i = 0; i < box->GetControlCount(); ++i)
            if (auto* button = dynamic_cast<TButton*>(box->GetControl(i)); button && button->GetDefault()) {
                Press(box, button->GetCaption());
                return;
            }
    }

    // The display's window that shows `f`; 0 while it shows none.
    unsigned long WindowOf(TCustomForm* f)
    {
        for (unsigned long w : m_desktop.Windows(StringToUtf8(f->GetCaption())))
            if (m_desktop.Bounds(w) == f->GetBoundsRect())
                return w;
        return 0;
    }

    // The modal form titled `caption` (any title when empty; a box whose
    // message starts with `text`, when one is given) once the display shows
    // it, and not one clicked at already (window handles are never reused,
    // unlike the memory of a box); else none.
    TCustomForm* Shown(const String& caption, const String& text = String())
    {
        TCustomForm* f = ShownBox();
        if (!f || f->GetHandle() == m_clicked || (!caption.empty() && f->GetCaption() != caption) || !OnDisplay(f))
            return nullptr;
        auto* message = dynamic_cast<TLabel*>(f->FindComponent(u"Message"));
        if (!text.empty() && (!message || !message->GetCaption().starts_with(text)))
            return nullptr;
        return f;
    }

    // Clicks the button of the form that reads `caption`, as a user does;
    // the form's message, if any, is kept in m_said.
    void Press(TCustomForm* f, const String& caption)
    {
        m_clicked = f->GetHandle();
        if (auto* message = dynamic_cast<TLabel*>(f->FindComponent(u"Message")))
            m_said.push_back(message->GetCaption());
        for (int i = 0; i < f->GetControlCount(); ++i)
            if (auto* button = dynamic_cast<TButton*>(f->GetControl(i)); button && button->GetCaption() == caption) {
                m_desktop.Click(Centre(button));
                return;
            }
        ADD_FAILURE() << "no button \"" << StringToUtf8(caption) << "\" on " << StringToUtf8(f->GetCaption());
    }

    // Types lower-case letters and presses Enter.
    void TypeAndEnter(const std::string& letters)
    {
        for (char c : letters)
            m_desktop.Chord({ std::string(1, c) });
        m_desktop.Chord({ "Return" });
    }

    // The centre of a tab of the results panel.
    TPoint TabOf(TTabSheet* tab)
    {
        const TRect r = form->PageControl1->TabRect(tab->GetTabIndex());
        return form->PageControl1->ClientToScreen({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 });
    }

    std::vector<String> Results() { return crawltest::LinesOf(form->mmResults->GetLines()); }

    testsupport::TPrivateDisplay m_display { 1280, 1024 };
    desktoptest::TDesktop m_desktop;
    testsupport::TempDir m_cache;
    testsupport::TempDir m_registry;
    TScopedEnv m_cacheEnv { "XDG_CACHE_HOME", m_cache.path().string() };
    TScopedEnv m_registryEnv { "QUARRYTIDE_REGISTRY_DIR", m_registry.path().string() };
    std::unique_ptr<IWindowBackend> m_sdl;
    TfrmMyBrowser* form { nullptr };
    std::function<void(unsigned)> m_pause;
    HWND m_clicked { nullptr };
    // The messages of the boxes answered, in order.
    std::vector<String> m_said;
};

// A user's walk: steps that each wait until what they need shows, then act
// as a user does. A timer runs them, so they go on inside the window's own
// waits and modal loops. A step that waits too long fails the walk, which
// then cancels every box and stops the capture, so the test ends.
class TWalk {
public:
    struct TStep {
        const char* Name;
        std::function<bool()> Ready;
        std::function<void()> Act;
    };

    TWalk(TComponent* owner, std::vector<TStep> steps) : m_steps(std::move(steps)), m_timer(owner)
    {
        m_timer.SetInterval(30);
        m_timer.OnTimer = [this](TObject*) { Tick(); };
        m_since = std::chrono::steady_clock::now();
    }

    bool Ended() const { return m_next == m_steps.size() || !m_stuck.empty(); }
    // The step the walk could not take; empty when it went through.
    const std::string& Stuck() const { return m_stuck; }
    std::function<void()> OnStuck;

private:
    void Tick()
    {
        if (m_stuck.empty() && m_next < m_steps.size() && !m_steps[m_next].Ready()
            && std::chrono::steady_clock::now() - m_since > std::chrono::seconds(60))
            m_stuck = m_steps[m_next].Name;
        if (!m_stuck.empty()) {
            if (OnStuck)
                OnStuck();
            return;
        }
        if (m_next == m_steps.size())
            return;
        const TStep& step = m_steps[m_next];
        if (!step.Ready())
            return;
        ++m_next;
        m_since = std::chrono::steady_clock::now();
        step.Act();
    }

    std::vector<TStep> m_steps;
    std::size_t m_next { 0 };
    std::string m_stuck;
    std::chrono::steady_clock::time_point m_since;
    TTimer m_timer;
};

// The question is answered "Yes" by a click, so each run starts from an
// empty memo and ends at its totals with the page's three lines and five
// addresses. The freeze this guards against was a race, hence the runs.
TEST_F(MainWindowDesktopE2E, EmailCapturesAnsweredByClicksEndAtTheirTotals)
{
    ASSERT_TRUE(crawltest::OpenAndWait(form->Browser, DirectorySiteRoot() + u"/search/electricians/melbourne"));
    // The boxes run modal loops of their own, whose idle time answers them.
    Application->OnIdle = [this](TObject*, bool& done) {
        AnswerShownBox();
        done = ShownBox() == nullptr; // keep looking while a box is up
    };
    constexpr int Runs = 3;
    for (int run = 0; run < Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        m_said.clear();
        m_desktop.Click(Centre(form->btnCaptEmails));
        ASSERT_TRUE(crawltest::PumpUntil([&] {
            return m_said.size() == 2 && !ShownBox() && form->btnCaptEmails->GetCaption() == u"NEW! Capture Emails";
        })) << "the capture did not end at its totals; boxes answered: " << m_said.size();
        EXPECT_EQ(m_said[0], u"Empty previous data results first?");
        EXPECT_TRUE(m_said[1].starts_with(u"A total of 3 addresses have been scraped!\r")) << StringToUtf8(m_said[1]);
        EXPECT_EQ(crawltest::LinesOf(form->mmResults->GetLines()).size(), 3u);
        EXPECT_EQ(TotalEmails, 5);
        EXPECT_EQ(form->SIemailNb->GetCaption(), u"Emails: 5");
    }
}

// A user's walk over the test site's page of two cafés, every press and key
// through the display server and the program's own dialogs. The first
// capture's "No" leaves no placeholder among the results; "<-" and closing
// the window ask before they let unsaved lines go, and Cancel keeps every
// one; an edit in the spreadsheet view stays across a look at the results;
// the save asks before it replaces yesterday's file, and No keeps it byte for
// byte; a STOP while the capture waits for the page ends it at once, with
// no question and nothing lost, and no capture starts inside it.
TEST_F(MainWindowDesktopE2E, AUserWalkLosesNothingUnasked)
{
    namespace fs = std::filesystem;
    testsupport::TempDir home;
    // The program's own chooser, opening in the home folder.
    TScopedEnv homeEnv("HOME", home.path().string());
    TScopedEnv configEnv("XDG_CONFIG_HOME", (home / ".config").string());
    TScopedEnv chooserEnv("QUARRYTIDE_FILE_DIALOG", "builtin");
    const fs::path yesterday = home / "qtx1.csv";
    const std::string yesterdayBytes = "\"Yesterday's Cafe\",\"68 lines\"\r\n";
    std::ofstream(yesterday, std::ios::binary) << yesterdayBytes;
    const fs::path today = home / "today.csv";
    ASSERT_TRUE(crawltest::OpenAndWait(form->Browser, DirectorySiteRoot() + u"/search/cafes/sydney"));

    TDedOzovedUrad* grid = form->sgExcel;
    const auto idle = [&] {
        return !ShownBox() && form->btnCapture->GetCaption() == u"Fast Capture" && form->btnCaptEmails->GetEnabled();
    };
    std::vector<String> captured, afterEmptying, afterClosing, afterStop;
    String editedCell;
    std::optional<bool> otherEnabledWhileWaiting, otherEnabledAtTotals;
    bool stillShown = false;
    std::chrono::steady_clock::time_point stopPressed;
    std::chrono::steady_clock::duration stopTook {};
    TWalk walk(form, {
        { "the window shows", [&] { return OnDisplay(form); }, [&] { m_desktop.Click(Centre(form->btnCapture)); } },
        { "the first question", [&] { return Shown(u"", u"Empty previous data results first?"); },
            [&] { Press(ShownBox(), u"&No"); } },
        { "the totals", [&] { return Shown(u"", u"A total of "); }, [&] { Press(ShownBox(), u"OK"); } },
        { "the capture ends", idle,
            [&] {
                captured = Results();
                m_desktop.Click(Centre(form->ToolButton7));
            } },
        { "\"<-\" asks", [&] { return Shown(u"Confirm", u"Delete the results"); },
            [&] { Press(ShownBox(), u"Cancel"); } },
        { "the window manager's close", [&] { return !ShownBox(); },
            [&] {
                afterEmptying = Results();
                m_desktop.RequestClose(WindowOf(form));
            } },
        { "closing asks", [&] { return Shown(u"Confirm", u"The results ("); },
            [&] { Press(ShownBox(), u"Cancel"); } },
        { "the spreadsheet view", [&] { return !ShownBox(); },
            [&] {
                afterClosing = Results();
                stillShown = form->GetVisible();
                m_desktop.Click(TabOf(form->tbSaveToExcel));
            } },
        { "a cell",
            [&] { return form->PageControl1->GetActivePage() == form->tbSaveToExcel && !grid->GetCells(0, 1).empty(); },
            [&] {
                const TRect cell = grid->CellRect(0, 1);
                m_desktop.Click(grid->ClientToScreen({ cell.Left + 10, (cell.Top + cell.Bottom) / 2 }));
                m_desktop.GiveKeyboard(WindowOf(form));
            } },
        { "the keys on the cell",
            [&] { return grid->GetRow() == 1 && grid->Focused() && m_desktop.HasKeyboard(WindowOf(form)); },
            [&] { TypeAndEnter("zed"); } },
        { "a look at the results", [&] { return grid->GetCells(0, 1) == u"zed"; },
            [&] { m_desktop.Click(TabOf(form->tbResults)); } },
        { "back to the view", [&] { return form->PageControl1->GetActivePage() == form->tbResults; },
            [&] { m_desktop.Click(TabOf(form->tbSaveToExcel)); } },
        { "the view again", [&] { return form->PageControl1->GetActivePage() == form->tbSaveToExcel; },
            [&] {
                editedCell = grid->GetCells(0, 1);
                m_desktop.Click(TabOf(form->tbResults));
            } },
        { "Save to CSV", [&] { return form->PageControl1->GetActivePage() == form->tbResults; },
            [&] { m_desktop.Click(Centre(form->ToolButton2)); } },
        // The dialog offers "qtx1.csv", which is yesterday's file.
        { "the save dialog", [&] { return Shown(u"Save data as..."); }, [&] { Press(ShownBox(), u"&Save"); } },
        { "replacing asks", [&] { return Shown(u"Confirm Save As", Utf8ToString(yesterday.string())); },
            [&] { Press(ShownBox(), u"&No"); } },
        { "the dialog stays", [&] { return Shown(u"Save data as..."); }, [&] { Press(ShownBox(), u"Cancel"); } },
        { "Save to CSV again", [&] { return !ShownBox(); }, [&] { m_desktop.Click(Centre(form->ToolButton2)); } },
        { "the save dialog again", [&] { return Shown(u"Save data as..."); },
            [&] {
                const TRect r = ShownBox()->GetBoundsRect();
                m_desktop.PointAt({ (r.Left + r.Right) / 2, r.Top + 4 });
            } },
        { "a new name", [&] { return ShownBox() && m_desktop.HasKeyboard(WindowOf(ShownBox())); },
            [&] { TypeAndEnter("today"); } },
        // A long wait for the page, which STOP! ends.
        { "a capture that waits", [&] { return !ShownBox() && fs::exists(today); },
            [&] {
                ScrapeInterval = 60;
                m_desktop.Click(Centre(form->btnCapture));
            } },
        { "the other capture button, then STOP!",
            [&] { return form->btnCapture->GetCaption() == u"STOP!" && form->StatusPopup->GetVisible(); },
            [&] {
                otherEnabledWhileWaiting = form->btnCaptEmails->GetEnabled();
                m_desktop.Click(Centre(form->btnCaptEmails));
                stopPressed = std::chrono::steady_clock::now();
                m_desktop.Click(Centre(form->btnCapture));
            } },
        { "the totals after STOP!", [&] { return Shown(u"", u"A total of "); },
            [&] {
                stopTook = std::chrono::steady_clock::now() - stopPressed;
                otherEnabledAtTotals = form->btnCaptEmails->GetEnabled();
                Press(ShownBox(), u"OK");
            } },
        { "the capture ends again", idle, [&] { afterStop = Results(); } },
    });
    walk.OnStuck = [&] {
        if (TCustomForm* box = ShownBox())
            box->SetModalResult(mrCancel);
        form->Browser->SetbStop(true);
    };
    ASSERT_TRUE(crawltest::PumpUntil([&] { return walk.Ended() && idle(); })) << "stuck at " << walk.Stuck();
    ASSERT_EQ(walk.Stuck(), "");

    // The first capture, its question answered No: two listings, counted
    // and saved as two, with no placeholder among them.
    ASSERT_EQ(captured.size(), 2u);
    for (const String& line : captured)
        EXPECT_TRUE(line.starts_with(u"\"")) << StringToUtf8(line);
    ASSERT_GE(m_said.size(), 2u);
    EXPECT_TRUE(m_said[1].starts_with(u"A total of 2 addresses have been scraped!")) << StringToUtf8(m_said[1]);
    // "<-" and the close, both cancelled, kept every line.
    EXPECT_EQ(afterEmptying, captured);
    EXPECT_EQ(afterClosing, captured);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(editedCell, u"zed") << "the edit went with a look at the results";
    // Yesterday's file as it was; today's holds the two lines.
    std::ifstream older(yesterday, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), yesterdayBytes);
    std::ifstream saved(today, std::ios::binary);
    std::string expected;
    for (const String& line : captured)
        expected += StringToUtf8(line) + "\r\n";
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), expected);
    // STOP! in the wait: no question (the walk would have stuck at it), the
    // capture over at once, nothing lost, no capture inside it.
    EXPECT_EQ(otherEnabledWhileWaiting, false);
    EXPECT_EQ(otherEnabledAtTotals, false);
    EXPECT_LT(stopTook, std::chrono::seconds(20)) << "the capture waited out its interval";
    EXPECT_EQ(afterStop, captured);
    EXPECT_FALSE(EmailMode);
    EXPECT_EQ(std::count(m_said.begin(), m_said.end(), String(u"Empty previous data results first?")), 1);
    EXPECT_EQ(std::count_if(m_said.begin(), m_said.end(),
                  [](const String& t) { return t.starts_with(u"The results have changed"); }),
        0);
}

} // namespace
