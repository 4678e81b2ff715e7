// The main window on a real display: the SDL back end on a private X server,
// clicked through the server as a user clicks. An e-mail capture there has
// the browser's reader thread waking the event loop while the question and
// the totals box come and go.
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/CaptureGlobals.h"
#include "app/SiteAddresses.h"
#include "app/SuperBrowser.h"
#include "app/browser/LumWinWebBrowser.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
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
    bool OnDisplay(TCustomForm* f)
    {
        for (unsigned long w : m_desktop.Windows(StringToUtf8(f->GetCaption())))
            if (m_desktop.Bounds(w) == f->GetBoundsRect())
                return true;
        return false;
    }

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
        TCustomForm* box = ShownBox();
        if (!box)
            return;
        // Window handles are never reused, unlike the memory of a box.
        if (box->GetHandle() == m_clicked || !OnDisplay(box)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        for (int i = 0; i < box->GetControlCount(); ++i)
            if (auto* button = dynamic_cast<TButton*>(box->GetControl(i)); button && button->GetDefault()) {
                auto* message = dynamic_cast<TLabel*>(box->FindComponent(u"Message"));
                m_answered.push_back(message ? message->GetCaption() : String());
                m_clicked = box->GetHandle();
                m_desktop.Click(Centre(button));
                return;
            }
    }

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
    std::vector<String> m_answered;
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
        m_answered.clear();
        m_desktop.Click(Centre(form->btnCaptEmails));
        ASSERT_TRUE(crawltest::PumpUntil([&] {
            return m_answered.size() == 2 && !ShownBox() && form->btnCaptEmails->GetCaption() == u"NEW! Capture Emails";
        })) << "the capture did not end at its totals; boxes answered: " << m_answered.size();
        EXPECT_EQ(m_answered[0], u"Empty previous data results first?");
        EXPECT_TRUE(m_answered[1].starts_with(u"A total of 3 addresses have been scraped!\r")) << StringToUtf8(m_answered[1]);
        EXPECT_EQ(crawltest::LinesOf(form->mmResults->GetLines()).size(), 3u);
        EXPECT_EQ(TotalEmails, 5);
        EXPECT_EQ(form->SIemailNb->GetCaption(), u"Emails: 5");
    }
}

} // namespace
