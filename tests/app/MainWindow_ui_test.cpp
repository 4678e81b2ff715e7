/*
 * Checks the main window, TfrmMyBrowser, mostly on the headless back end: its design-time
 * controls, the spreadsheet view's fill, start-up, the address bar, the timer and split menus,
 * settings kept in the registry, the style menu, the update check, the start page, closing around
 * a capture or unsaved results, the layout at several screen sizes, and one start on a real
 * display through SDL. The MainWindowUi fixture sends registry writes to a temporary folder
 * through QUARRYTIDE_REGISTRY_DIR and swaps the window's static PlainPause and ShellOpen hooks for
 * recorders, then restores all of them in TearDown. Start() gives a window after its full
 * start-up; a plain TfrmMyBrowser(nullptr) gives one without it.
 */
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "app/CaptureGlobals.h"
#include "app/SiteAddresses.h"
#include "app/SplashScreen.h"
#include "app/SuperBrowser.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Codecs.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/MainThread.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "platform/win/SdlBackend.h"
#include "platform/win/Window.h"
#include "richtext/LumSmoothStatusIndicator.h"
#include "tests/support/Fixtures.h"
#include "tests/app/MainWindowSite.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Limits.h"
#include "tests/support/PrivateDisplay.h"

namespace {

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::HttpServer;
using mainwindowtest::SetUpdateDate;
using mainwindowtest::Site;

// The key under HKEY_CURRENT_USER that the window reads and writes Timer, Width and Interface
// under; because of the fixture it lives in the temporary registry folder, so each test starts
// with no such key.
const String SettingsKey = u"\\Software\\QTX-AU-YP\\Main";

// The date of the running program file, as the update check reads it.
std::string ProgramDate()
{
    // A program date is a date the update check must not announce;
    // UpdateCheckSpeaksOnlyOfANewerDate uses it as a reply.
    struct stat st {};
    ::stat("/proc/self/exe", &st);
    // The modification time of the running executable, turned into local time so the day matches
    // what a local-time check would compute.
    std::tm local {};
    localtime_r(&st.st_mtime, &local);
    // "%Y%m%d" gives eight digits and a terminator, which fits in 16 bytes.
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Fixture for every TEST_F in this file. The order of SetUp matters: the registry redirection and
// the hook swaps must be in place before any window is made.
class MainWindowUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Site() is called before any window starts, so the test site whose RequestedPaths the
        // start-up test reads is already up.
        Site();
        InstallDeviceContextFactory();
        // The earlier value is kept so TearDown can put it back; when it was unset it is kept as
        // an empty string.
        const char* previous = std::getenv("QUARRYTIDE_REGISTRY_DIR");
        m_previousRegistry = previous ? previous : "";
        setenv("QUARRYTIDE_REGISTRY_DIR", m_registry.path().c_str(), 1);
        m_pause = TfrmMyBrowser::PlainPause;
        m_shell = TfrmMyBrowser::ShellOpen;
        // The pauses of start-up cost 12 s a window; they are the program's
        // own and are not what these tests look at.
        TfrmMyBrowser::PlainPause = [this](unsigned ms) { m_pauses.push_back(ms); };
        // Addresses the window would open in the system's browser are recorded instead; the update
        // check test reads m_opened to see the download page.
        TfrmMyBrowser::ShellOpen = [this](const String& url) { m_opened.push_back(url); };
        // Each test starts from the "Windows" style, so a style seen after start-up (Luna on a
        // first start, Cyan Night after a restart) can only come from the window.
        TStyleManager::SetStyle(u"Windows");
        // The ScrapeInterval global outlives a window; 3 is the value a first start must leave
        // alone.
        ScrapeInterval = 3;
    }
    void TearDown() override
    {
        // The hooks go back in the reverse of the order they were swapped, and the style is reset
        // so the next test is not affected by a style one test chose.
        TfrmMyBrowser::PlainPause = m_pause;
        TfrmMyBrowser::ShellOpen = m_shell;
        setenv("QUARRYTIDE_REGISTRY_DIR", m_previousRegistry.c_str(), 1);
        TStyleManager::SetStyle(u"Windows");
    }

    // A main window through its whole start-up, as the application makes it.
    std::unique_ptr<TfrmMyBrowser> Start()
    {
        // AfterConstruction runs the start-up (captions, browser, pauses, update check); tests
        // that build TfrmMyBrowser(nullptr) directly skip all of it and see only the state the
        // constructor leaves.
        auto form = std::make_unique<TfrmMyBrowser>(nullptr);
        form->AfterConstruction();
        return form;
    }

    // Writes one integer setting as if an earlier run had stored it. OpenKey's true creates the
    // key when missing; a failed ASSERT here only returns from this helper.
    static void WriteSetting(const String& name, Integer value)
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        reg.WriteInteger(name, value);
    }

    // Handles the pending messages once, which lets posted layout and timer work run.
    static void Pump() { Application->ProcessMessages(); }

    // Declared first, so the headless session is made before every other member and destroyed
    // after them; PassTime moves its clock so timers fire, and Backend() sets screen size and work
    // area.
    THeadlessSession session;
    testsupport::TempDir m_registry;
    std::string m_previousRegistry;
    // Records every box the window shows during a test; tests compare Count() with 0 to prove
    // nothing was asked.
    TDialogAnswers answers;
    // The pauses requested, in order, in milliseconds.
    std::vector<unsigned> m_pauses;
    std::vector<String> m_opened;
    // The hooks as they were before SetUp, put back by TearDown.
    std::function<void(unsigned)> m_pause;
    std::function<void(const String&)> m_shell;
};

// Checks design-time properties only; no start-up runs, so the captions here are the
// constructor's.
TEST_F(MainWindowUi, ControlsCarryTheirNamesCaptionsAndHints)
{
    TfrmMyBrowser form(nullptr);
    struct Control {
        const char16_t* name;
        const char16_t* caption;
        const char16_t* hint;
    };
    // Each row is component name, caption, hint; an empty hint means the control must have none.
    const Control controls[] = {
        { u"ToolbtnBack", u"GoBack", u"Navigate Back" },
        { u"ToolBtnStop", u" Stop", u"Stop loading" },
        { u"ToolBtnForward", u"Forward", u"Navigate Forward" },
        { u"ToolBtnRefresh", u"Refresh", u"Refresh Active Tab" },
        { u"ToolBtnHome", u"Home", u"" },
        { u"tbSplitScreen", u"50%", u"Split in two" },
        { u"btnTimer", u"Timer", u"Number of seconds between scrapes" },
        { u"ToolBtnData", u"Data", u"" },
        { u"btnGo", u"GO", u"Navigate to a Webpage" },
        { u"Label1", u"URL:", u"" },
        { u"btnCapture", u"Fast Capture", u"" },
        { u"btnCaptEmails", u"NEW! Capture Emails", u"" },
        { u"ToolButton2", u"Save to CSV (text file)", u"" },
        { u"ToolButton6", u"DD", u"Remove duplicates" },
        { u"ToolButton7", u"<-", u"Clear All Lines" },
        { u"tbResults", u"CSV Results (text)", u"" },
        { u"tbSaveToExcel", u"MS Excel View", u"" },
        { u"TabSheet1", u"WebBrowser", u"" },
    };
    // FindComponent looks the name up among the form's components; the ASSERT ends the test at the
    // first name that is missing or not a control.
    for (const Control& c : controls) {
        SCOPED_TRACE(StringToUtf8(c.name));
        auto* control = dynamic_cast<TControl*>(form.FindComponent(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetCaption(), c.caption);
        EXPECT_EQ(control->GetHint(), c.hint);
    }
    // Hidden parts stay hidden.
    for (TControl* hidden : std::initializer_list<TControl*> { form.ToolBtnSearch, form.ToolBtnFavorites, form.ToolBtnPix,
             form.ButtonedEdit1, form.ButtonedEdit2, form.btnSuchen, form.cbQuick, form.edSearch, form.ToolButton3, form.Memo1 })
        EXPECT_FALSE(hidden->GetVisible()) << StringToUtf8(hidden->GetName());
    // The split button is a check button, so its Down state is what tbSplitScreenClick reads.
    EXPECT_EQ(form.tbSplitScreen->GetStyle(), tbsCheck);
    EXPECT_EQ(form.btnTimer->GetDropdownMenu(), form.PopTimer);
    EXPECT_EQ(form.ToolBtnData->GetDropdownMenu(), form.popData);

    struct Item {
        TMenuItem* item;
        const char16_t* caption;
        bool visible;
    };
    // Menu items with their captions and whether they are shown; Edit and Extras are the two
    // hidden ones.
    const Item items[] = {
        { form.QTXStartPage1, u"Go to Start Page (QTX) ", true }, { form.Goto1, u"Go to", true },
        { form.Exit1, u"&Exit", true }, { form.Addressbar1, u"Address bar", true },
        { form.NavigationBar1, u"Navigation bar", true }, { form.Interface1, u"Appearance", true },
        { form.Getsupport1, u"Get support", true }, { form.VisitQTXonline1, u"Visit QTX on line", true },
        { form.N9, u"About QTX...", true }, { form.Edit1, u"&Edit", false }, { form.Extras1, u"E&xtras", false },
        { form.AddHTML1, u"&Add HTML...", true }, { form.Removeduplicates1, u"Remove duplicates", true },
        { form.Emptydatagrid1, u"Empty data grid", true },
        { form.Clearinternetcookies1, u"Clear internet cookies", true },
    };
    for (const Item& i : items) {
        SCOPED_TRACE(StringToUtf8(i.caption));
        EXPECT_EQ(i.item->GetCaption(), i.caption);
        EXPECT_EQ(i.item->GetVisible(), i.visible);
    }

    struct Panel {
        int width;
        TAlignment alignment;
        TStatusPanelStyle style;
    };
    // Five status panels in order; only the fourth is owner-drawn.
    const Panel panels[] = { { 250, taRightJustify, psText }, { 200, taLeftJustify, psText },
        { 250, taCenter, psText }, { 50, taLeftJustify, psOwnerDraw }, { 50, taLeftJustify, psText } };
    ASSERT_EQ(form.StatusBar1->GetPanels()->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form.StatusBar1->GetPanels()->GetItem(i)->GetWidth(), panels[i].width);
        EXPECT_EQ(form.StatusBar1->GetPanels()->GetItem(i)->GetAlignment(), panels[i].alignment);
        EXPECT_EQ(form.StatusBar1->GetPanels()->GetItem(i)->GetStyle(), panels[i].style);
    }
    // The status bar can hold child controls.
    EXPECT_TRUE(form.StatusBar1->GetAcceptsControls());

    // A new memo holds one placeholder line, which later tests treat as "nothing captured".
    EXPECT_EQ(form.mmResults->GetLines()->GetCount(), 1);
    EXPECT_EQ(form.mmResults->GetLines()->GetStrings(0), u"Scraping results, one page at a time...");
    EXPECT_TRUE(form.mmResults->GetReadOnly());
    EXPECT_TRUE(form.EdNumberofLeads->GetReadOnly());
    EXPECT_EQ(form.SIemailNb->GetCaption(), u"0");
    // The global EmailBadge points at this window's e-mail counter, which capture code can update
    // without holding the form.
    EXPECT_EQ(EmailBadge, form.SIemailNb);
    EXPECT_EQ(form.SaveDialog1->GetFileName(), u"qtx1.csv");
    EXPECT_EQ(form.SaveDialog1->GetFilter(), u"CSV database or excel text file|*.csv|Text file|*.txt");
    EXPECT_EQ(form.SaveDialog1->GetTitle(), u"Save data as...");
    // ofOverwritePrompt is why a save over an existing file asks before replacing it.
    EXPECT_TRUE(form.SaveDialog1->GetOptions().Contains(ofOverwritePrompt));
    EXPECT_EQ(form.GetFont()->GetName(), u"Arial");
    EXPECT_TRUE(form.GetKeyPreview());
    EXPECT_EQ(form.GetWindowState(), wsMaximized);
}

// The spreadsheet tab shows the memo's lines, field by field, and nothing
// that an earlier fill left behind.
TEST_F(MainWindowUi, ExcelViewShowsExactlyTheMemoLines)
{
    // The grid is checked only through the view's fill, which runs when the spreadsheet tab is
    // shown.
    TfrmMyBrowser form(nullptr);
    TDedOzovedUrad* grid = form.sgExcel;
    EXPECT_EQ(form.ToolButton5->GetCaption(), u"Save to XLS (cells can be edited first)");
    EXPECT_EQ(grid->GetParent(), form.tbSaveToExcel);
    EXPECT_EQ(grid->GetColCount(), 25);
    EXPECT_EQ(grid->GetRowCount(), 50);
    EXPECT_EQ(grid->GetFixedRows(), 0);
    EXPECT_EQ(grid->GetFixedCols(), 0);
    EXPECT_TRUE(grid->GetOptions().Contains(goEditing));

    // Builds a quoted 15-field CSV line: field 0 is the name, fields 1 to 14 are "name field, i".
    // For example line(u"Beta") gives "Beta", then "Beta field, 1" up to "Beta field, 14", each
    // quoted and joined by commas.
    const auto line = [](const String& name) {
        String text = u"\"" + name;
        for (int i = 1; i < 15; ++i)
            text += u"\",\"" + name + u" field, " + IntToStr(i);
        return text + u"\"";
    };
    TStrings* memo = form.mmResults->GetLines();
    // Setting the active page is followed by a direct call to the change handler, since that
    // handler is what fills the grid.
    const auto showExcelTab = [&] {
        form.PageControl1->SetActivePage(form.tbSaveToExcel);
        form.PageControl1Change(form.PageControl1);
    };
    // A one-field line leaves the other cells of its row empty.
    const String shortLine = u"Zed";
    // The grid must have exactly one row per memo line, with column 0 the name, columns 1 to 14
    // its fields and 15 to 24 empty; the short line is empty past column 0. For row "Beta", cell 3
    // is "Beta field, 3" and cell 15 is empty.
    const auto expectRows = [&](const std::vector<String>& names) {
        ASSERT_EQ(grid->GetRowCount(), int(names.size()));
        for (int r = 0; r < int(names.size()); ++r) {
            SCOPED_TRACE(r);
            const String& name = names[std::size_t(r)];
            EXPECT_EQ(grid->GetCells(0, r), name);
            for (int c = 1; c < 25; ++c)
                EXPECT_EQ(grid->GetCells(c, r), name == shortLine || c >= 15 ? String() : name + u" field, " + IntToStr(c))
                    << c;
        }
    };
    // The line the memo starts with is no result: the view shows nothing.
    showExcelTab();
    // After the fill from the placeholder memo, cell (0,0) is still empty.
    EXPECT_EQ(grid->GetCells(0, 0), u"");

    memo->Clear();
    // The short line comes first so that, once sorted to the end, it sits in a row the longer
    // lines filled before.
    memo->Add(u"\"" + shortLine + u"\"");
    memo->Add(line(u"Beta"));
    memo->Add(line(u"Alpha"));
    showExcelTab();
    expectRows({ shortLine, u"Beta", u"Alpha" });
    // The delimiter is checked as the view sets it.
    EXPECT_EQ(grid->GetDelimiter(), Char(0xA4));

    // Sorted by removing duplicates, the short line moves to the last row,
    // where the longest fill so far left fields.
    form.ToolButton6Click(form.ToolButton6);
    showExcelTab();
    // The last row must show only "Zed"; any stale field from an earlier fill would fail
    // expectRows.
    expectRows({ u"Alpha", u"Beta", shortLine });

    // Emptying the results empties the grid; showing an empty memo is no error.
    {
        // Emptying unsaved results asks first; mrOk is queued so the question lets them go.
        TDialogAnswers emptying;
        emptying.Answer(mrOk); // the results were never saved
        form.ToolButton7Click(form.ToolButton7);
    }
    EXPECT_EQ(grid->GetCells(0, 0), u"");
    // Showing the tab with an empty memo must neither throw nor bring rows back.
    EXPECT_NO_THROW(showExcelTab());
    EXPECT_EQ(grid->GetCells(0, 0), u"");
}

// Runs the whole start-up once and checks what it set up, what it requested from the test site and
// that it showed no box.
TEST_F(MainWindowUi, StartUpSetsCaptionsMakesTheBrowserAndPausesAsTold)
{
    auto form = Start();
    // The caption ends in a no-break space after four plain ones.
    const String version = String(u"v. 2.0k11 [03NOV2022]    ") + u"\u00A0";
    EXPECT_EQ(form->GetCaption(), u"Quarrytide - AU-YP - " + version);
    EXPECT_EQ(form->StatusBar1->GetPanels()->GetItem(0)->GetText(), u"QTX - " + version);
    EXPECT_EQ(form->lbCountry->GetCaption(), u"   Yellow Pages - Australia   ");
    EXPECT_EQ(form->btnWelcomeScreen->GetCaption(), u"   Yellow Pages - Australia   ");
    EXPECT_EQ(form->lbVersion->GetParent(), form->ToolBar3);
    EXPECT_EQ(form->lbVersion->GetFont()->GetColor(), form->lbCountry->GetFont()->GetColor());
    EXPECT_EQ(form->ToolbtnQTX->GetCaption(), u"AU-YP");
    EXPECT_EQ(form->Goto1->GetHint(), DirectorySiteRoot() + u"/");
    // The address's "&" characters show as they are, not as accelerator marks.
    EXPECT_EQ(form->Goto1->GetCaption(),
        u"Go to " + DirectorySiteRoot() + u"/search/listings?clue=Restaurants&&locationClue=NSW&&lat=&&lon=");
    EXPECT_EQ(form->edURL->GetText(), DirectorySiteRoot() + u"/");
    EXPECT_EQ(form->btnSuchen->GetCaption(), u"Search...");
    EXPECT_EQ(form->ButtonedEdit1->GetText(), u"What/Who?");
    EXPECT_EQ(form->ButtonedEdit2->GetText(), u"Location?");
    EXPECT_FALSE(form->btnSuchen->GetVisible());
    EXPECT_EQ(form->PageControl1->GetActivePage(), form->tbResults);
    // The start page twice (1 s each) around the 10 s pause.
    EXPECT_EQ(m_pauses, (std::vector<unsigned> { 1000, 10000, 1000 }));
    // Its window shows when the application shows the form, after all this.
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(IsWindowVisible(form->GetHandle()));

    // The browser is made during start-up inside the WebBrowser tab, filling it and tied to the
    // results memo and the address edit.
    ASSERT_NE(form->Browser, nullptr);
    EXPECT_EQ(form->Browser->GetParent(), form->TabSheet1);
    EXPECT_EQ(form->Browser->GetAlign(), alClient);
    EXPECT_EQ(form->Browser->GetAttachedMemo(), form->mmResults);
    EXPECT_EQ(form->Browser->GetAttachedEdit(), form->edURL);
    EXPECT_NE(form->Browser->GetfListingEmails(), nullptr);
    // The browser's start page is the same text the window's template produces.
    EXPECT_EQ(form->Browser->GetfStartPage(), form->LoadStartPageTemplate());
    ASSERT_NE(form->StatusPopup, nullptr);
    EXPECT_EQ(form->StatusPopup->lbURL->GetCaption(), u"Welcome to a world of deeper scraping!");
    EXPECT_FALSE(form->StatusPopup->GetVisible());
    // Both checks reached the maker's site; the update check's answer is kept.
    const std::vector<std::string> requested = Site().RequestedPaths();
    // The update check asked the test site by this path.
    EXPECT_NE(std::find(requested.begin(), requested.end(),
                  "/maker/files/ckeckver.php?version=QuarrytideSetup-AU-YP.exe"),
        requested.end());
    // The update date the check received is kept verbatim in LatestVersionDate; it is older than
    // the program, so nothing was announced and Count stays 0.
    EXPECT_EQ(LatestVersionDate, u"20000101");
    EXPECT_EQ(answers.Count(), 0);
}

// Enter (character 13) in the address edit is swallowed; only a non-empty address makes the
// browser navigate.
TEST_F(MainWindowUi, EnterInTheAddressEditNavigatesOnlyWithAnAddress)
{
    auto form = Start();
    const String before = form->Browser->GetURL();
    form->edURL->SetText(u"");
    char16_t key = 13;
    // The handler takes the key by reference and sets it to 0 when it handles it.
    form->edURLKeyPress(form->edURL, key);
    EXPECT_EQ(key, 0) << "Enter is swallowed";
    EXPECT_EQ(form->Browser->GetURL(), before);

    const String address = DirectorySiteRoot() + u"/find/plumbers";
    form->edURL->SetText(address);
    key = 13;
    form->edURLKeyPress(form->edURL, key);
    EXPECT_EQ(form->Browser->GetURL(), address);

    // Any other key is left as typed and changes nothing.
    key = u'a';
    form->edURL->SetText(u"x");
    form->edURLKeyPress(form->edURL, key);
    EXPECT_EQ(key, u'a');
    EXPECT_EQ(form->Browser->GetURL(), address);
}

// Choosing a timer item sets ScrapeInterval, names it in the button, checks only that item and
// stores it under Timer.
TEST_F(MainWindowUi, IntervalMenuChecksOneItemAndStoresTheInterval)
{
    auto form = Start();
    form->N10seconds1->Click();
    EXPECT_EQ(ScrapeInterval, 10);
    EXPECT_EQ(form->btnTimer->GetCaption(), u"Timer (10\")");
    // Exactly one item of the timer menu is checked: the one chosen.
    for (int i = 0; i < form->PopTimer->GetItems()->GetCount(); ++i) {
        TMenuItem* item = form->PopTimer->GetItems()->GetItems(i);
        EXPECT_EQ(item->GetChecked(), item == form->N10seconds1) << StringToUtf8(item->GetCaption());
    }
    form->N1second1->Click();
    EXPECT_FALSE(form->N10seconds1->GetChecked());
    EXPECT_TRUE(form->N1second1->GetChecked());
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    // The registry holds the last choice, 1, not the first.
    EXPECT_EQ(reg.ReadInteger(u"Timer"), 1);
}

// Down gives the results a quarter of the window, up gives half, and the caption names the
// browser's share; the last width is stored under Width. With 1200: 300 and "75%", then 600 and
// "50%".
TEST_F(MainWindowUi, SplitGivesAQuarterOrAHalfOfTheWindow)
{
    auto form = Start();
    form->SetWindowState(wsNormal);
    form->SetWidth(1200);
    form->tbSplitScreen->SetDown(true);
    form->tbSplitScreenClick(form->tbSplitScreen);
    EXPECT_EQ(form->PageControl1->GetWidth(), 300);
    EXPECT_EQ(form->tbSplitScreen->GetCaption(), u"75%");
    form->tbSplitScreen->SetDown(false);
    form->tbSplitScreenClick(form->tbSplitScreen);
    EXPECT_EQ(form->PageControl1->GetWidth(), 600);
    EXPECT_EQ(form->tbSplitScreen->GetCaption(), u"50%");
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.ReadInteger(u"Width"), 600);
}

// With no settings key, start-up takes the defaults (Luna style, interval 3, split up) and creates
// the key.
TEST_F(MainWindowUi, FirstStartTakesTheDefaultsAndCreatesTheKey)
{
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_FALSE(reg.KeyExists(SettingsKey));
    }
    auto form = Start();
    EXPECT_EQ(TStyleManager::ActiveStyle()->GetName(), u"Luna");
    // 1024 pixels where the window has room for them; at the design size
    // the browser side keeps its share.
    EXPECT_EQ(form->PageControl1->GetWidth(), form->MaxResultsWidth());
    form->SetClientWidth(1920);
    form->ReadInterfaceAndWidth();
    EXPECT_EQ(form->PageControl1->GetWidth(), 1024);
    EXPECT_EQ(ScrapeInterval, 3);
    // With no stored interval, the button shows no number.
    EXPECT_EQ(form->btnTimer->GetCaption(), u"Timer");
    EXPECT_FALSE(form->tbSplitScreen->GetDown());
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(reg.KeyExists(SettingsKey));
}

// Settings chosen in one window are read back by the next: width, interval, split state and style.
TEST_F(MainWindowUi, SettingsSurviveARestart)
{
    {
        auto form = Start();
        form->SetWindowState(wsNormal);
        form->SetWidth(1000);
        form->N15seconds1->Click();
        form->tbSplitScreen->SetDown(true);
        form->tbSplitScreenClick(form->tbSplitScreen);
        // The style items are made when the Interface menu opens, so Find works only after this
        // click.
        form->Interface1Click(form->Interface1);
        TMenuItem* cyan = form->Interface1->Find(u"Cyan Night");
        ASSERT_NE(cyan, nullptr);
        cyan->Click();
        // The split width is stored here; the window is then destroyed at the end of the scope.
        form->SaveSplitter();
    }
    // The style and interval globals are reset so the second window can only get them back from
    // the registry.
    TStyleManager::SetStyle(u"Windows");
    ScrapeInterval = 3;
    auto form = Start();
    EXPECT_EQ(TStyleManager::ActiveStyle()->GetName(), u"Cyan Night");
    // 1000 wide with the split down gives a quarter: 250.
    EXPECT_EQ(form->PageControl1->GetWidth(), 250);
    EXPECT_EQ(ScrapeInterval, 15);
    EXPECT_EQ(form->btnTimer->GetCaption(), u"Timer (15)");
    EXPECT_TRUE(form->tbSplitScreen->GetDown());
}

// A stored interval is clamped to 0..255 and the button shows the clamped value. For example 300
// and 256 become 255, -5 becomes 0, and 7 stays 7.
TEST_F(MainWindowUi, StoredIntervalsOutsideTheByteAreClampedAndShownAsUsed)
{
    struct Case {
        Integer stored;
        int used;
    };
    const Case cases[] = { { 300, 255 }, { 256, 255 }, { -5, 0 }, { 0, 0 }, { 7, 7 } };
    auto form = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteSetting(u"Timer", c.stored);
        // Re-reading settings on the same window sees each new value without another start-up.
        form->ReadInterfaceAndWidth();
        EXPECT_EQ(ScrapeInterval, c.used);
        EXPECT_EQ(form->btnTimer->GetCaption(), u"Timer (" + IntToStr(c.used) + u")");
    }
}

// The style menu lists eleven styles, without "Windows", sorted and named Mn0 to Mn10, with the
// active style checked; choosing one applies it and stores its name under Interface.
TEST_F(MainWindowUi, StyleMenuOffersElevenStylesWithTheActiveOneChecked)
{
    auto form = Start();
    TStyleManager::SetStyle(u"Iceberg Classico");
    form->Interface1Click(form->Interface1);
    ASSERT_EQ(form->Interface1->GetCount(), 11);
    for (int i = 0; i < 11; ++i) {
        TMenuItem* item = form->Interface1->GetItems(i);
        SCOPED_TRACE(StringToUtf8(item->GetCaption()));
        EXPECT_EQ(item->GetName(), u"Mn" + IntToStr(i));
        EXPECT_EQ(item->GetHint(), item->GetCaption());
        EXPECT_NE(item->GetCaption(), u"Windows");
        EXPECT_EQ(item->GetChecked(), item->GetCaption() == u"Iceberg Classico");
        if (i > 0) {
            // Each caption sorts strictly after the one before, ignoring case, so the list is
            // ordered and holds no duplicate.
            EXPECT_LT(CompareText(form->Interface1->GetItems(i - 1)->GetCaption(), item->GetCaption()), 0);
        }
    }
    // Opening again does not add items twice; choosing one applies and stores it.
    form->Interface1Click(form->Interface1);
    ASSERT_EQ(form->Interface1->GetCount(), 11);
    form->Interface1->Find(u"Turquoise Gray")->Click();
    EXPECT_EQ(TStyleManager::ActiveStyle()->GetName(), u"Turquoise Gray");
    EXPECT_TRUE(form->Interface1->Find(u"Turquoise Gray")->GetChecked());
    EXPECT_FALSE(form->Interface1->Find(u"Iceberg Classico")->GetChecked());
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.ReadString(u"Interface"), u"Turquoise Gray");
}

// Only a reply dated after the program's own date brings a box and opens the download page; older,
// equal, empty or non-date replies are kept in LatestVersionDate and bring nothing.
TEST_F(MainWindowUi, UpdateCheckSpeaksOnlyOfANewerDate)
{
    struct Case {
        std::string reply;
        bool announced;
    };
    const Case cases[] = {
        { "20000101", false },
        { ProgramDate(), false },
        { "not a date", false },
        { "", false },
        { "99991231", true },
    };
    // CheckForNewerVersion is called directly on a window with no start-up, so each case sees only
    // its own check.
    TfrmMyBrowser form(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Both recorders are cleared per case, so counts concern this reply alone.
        answers.Clear();
        m_opened.clear();
        SetUpdateDate(c.reply);
        form.CheckForNewerVersion();
        EXPECT_EQ(LatestVersionDate, Utf8ToString(c.reply));
        if (!c.announced) {
            EXPECT_EQ(answers.Count(), 0);
            EXPECT_TRUE(m_opened.empty());
            continue;
        }
        ASSERT_EQ(answers.Count(), 1);
        EXPECT_EQ(answers.Last().Text,
            u"A newer version dated 99991231 is available online. We recommend downloading this new version from "
                + MakerSiteRoot().substr(7, MakerSiteRoot().find(u'/', 7) - 7) + u" at your earliest convenience!");
        EXPECT_EQ(m_opened, (std::vector<String> { MakerSiteRoot() + u"/download.php" }));
    }
    // Puts the site's usual reply back, so later tests see the same update date.
    SetUpdateDate("20000101");
}

// The start page links to the restaurant search with plain "&" in its href, shows the version
// text, points its side links at the maker's root and leaves none of its placeholders or a byte
// order mark (U+FEFF).
TEST_F(MainWindowUi, StartPageLeadsToTheRestaurantSearchAndFillsEveryPlaceholder)
{
    TfrmMyBrowser form(nullptr);
    const String page = form.GetHTMLstarter();
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(form.edURL->GetText(), DirectorySiteRoot() + u"/");
    const String link = u"<a href=\"" + DirectorySiteRoot()
        + u"/search/listings?clue=Restaurants&locationClue=NSW&lat=&lon=\">Click here to go to the yellow pages (AU)</a>";
    EXPECT_NE(page.find(link), String::npos);
    const String expected[] = {
        u"<title>QTX Start Page</title>",
        String(u"Quarrytide v. 2.0k11 [03NOV2022]    ") + u"\u00A0",
        u"Version: AU-YP. Powered by the Vantrel Extraction Engines.",
        u"#FFFF33",
        u"ShowLanguage('esp')\">Español",
        u"\r\n",
        // The side links lead to the maker's site, wherever that is set to be.
        u"<a href=\"" + MakerSiteRoot() + u"/\">Home</a>",
        u"<a href=\"" + MakerSiteRoot() + u"/contact.php\">Feedback</a>",
        u"<img src=\"" + MakerSiteRoot() + u"/yplogo.php\"",
    };
    for (const String& e : expected)
        EXPECT_NE(page.find(e), String::npos) << StringToUtf8(e);
    // Each of the five placeholders must be replaced; any that remains fails with its name.
    for (const char16_t* placeholder : { u"$yp$", u"$versionyp$", u"$webyp$", u"$ver$", u"$maker$" })
        EXPECT_EQ(page.find(placeholder), String::npos) << StringToUtf8(placeholder);
    EXPECT_EQ(page.find(u"\uFEFF"), String::npos);
}

// A "STOP!" caption on btnCapture is what marks a running capture here; the test sets it directly
// rather than starting a capture.
TEST_F(MainWindowUi, ClosingDuringACaptureStopsItAndClosesOnceItHasUnwound)
{
    auto form = Start();
    form->Show();
    Pump();
    StopPressed = false;
    form->btnCapture->SetCaption(u"STOP!");
    // Closing during a capture only asks it to stop: StopPressed and the browser's bStop are set,
    // and the window stays.
    form->Exit1->Click();
    Pump();
    EXPECT_TRUE(form->GetVisible()) << "the window stays while the capture runs";
    EXPECT_TRUE(StopPressed);
    EXPECT_TRUE(form->Browser->GetbStop());
    ASSERT_NE(form->Browser, nullptr);

    // PassTime moves the headless clock so the window's timers fire; the window must stay as long
    // as the caption still reads "STOP!".
    session.PassTime(300);
    Pump();
    EXPECT_TRUE(form->GetVisible());

    // The capture unwinds: its button reads its own caption again.
    form->btnCapture->SetCaption(u"Fast Capture");
    StopPressed = false;
    session.PassTime(300);
    Pump();
    EXPECT_FALSE(form->GetVisible());

    // Without a capture the window closes at once.
    form->Show();
    form->Exit1->Click();
    EXPECT_FALSE(form->GetVisible());

    // Results not saved: the question waits until the capture has unwound;
    // Cancel keeps the window and every line.
    form->Show();
    form->mmResults->GetLines()->SetText(u"one\r\ntwo");
    form->btnCapture->SetCaption(u"STOP!");
    TDialogAnswers asked;
    asked.Answer(mrCancel);
    form->Exit1->Click();
    Pump();
    EXPECT_EQ(asked.Count(), 0) << "asked while the capture runs";
    form->btnCapture->SetCaption(u"Fast Capture");
    StopPressed = false;
    session.PassTime(300);
    Pump();
    ASSERT_EQ(asked.Count(), 1);
    EXPECT_EQ(asked.Last().Text, u"The results (2 lines) have not been saved. Save them before closing?");
    EXPECT_TRUE(form->GetVisible());
    EXPECT_EQ(form->mmResults->GetLines()->GetCount(), 2);
}

// Closing with results no save holds asks: Yes saves them and closes (and
// stays when no file was written), No closes without them, Cancel stays
// with every line. Saved results and the start-up line ask nothing.
TEST_F(MainWindowUi, ClosingAsksAboutResultsNotSaved)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = dir / "results.csv";
    const String name = Utf8ToString(file.string());
    auto form = Start();
    struct Case {
        const char* name;
        bool captured;
        bool savedFirst;
        // The question's answer, then the save dialog's; none: nothing is asked.
        std::vector<TDialogAnswer> answers;
        // closes means the window is hidden after Exit; written means results.csv exists
        // afterwards.
        bool closes;
        bool written;
    } const cases[] = {
        { "nothing captured", false, false, {}, true, false },
        { "saved", true, true, {}, true, false },
        { "Cancel", true, false, { { mrCancel, {} } }, false, false },
        { "No", true, false, { { mrNo, {} } }, true, false },
        { "Yes", true, false, { { mrYes, {} }, { mrOk, name } }, true, true },
        { "Yes, but no file chosen", true, false, { { mrYes, {} }, { mrCancel, {} } }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case shows the window again, since an earlier case may have closed it.
        form->Show();
        std::filesystem::remove(file);
        form->mmResults->GetLines()->Clear();
        // The placeholder text stands for nothing captured and leaves one line.
        form->mmResults->GetLines()->SetText(c.captured ? u"one\r\ntwo" : TfrmMyBrowser::ResultsPlaceholder);
        if (c.savedFirst) {
            TDialogAnswers saving;
            // A save through ToolButton2 to first.csv marks the results as saved, so the close
            // asks nothing.
            saving.Answer(mrOk, Utf8ToString((dir / "first.csv").string()));
            form->ToolButton2->Click();
        }
        TDialogAnswers closing;
        // Answers are used in order: the question first, then the save dialog's result and file
        // name.
        for (const TDialogAnswer& a : c.answers)
            closing.Answer(a.Result, a.Value);
        form->Exit1->Click();
        EXPECT_EQ(!form->GetVisible(), c.closes);
        // The count of boxes shown must equal the answers queued, so no case shows an extra box.
        ASSERT_EQ(closing.Count(), int(c.answers.size()));
        if (!c.answers.empty()) {
            const TDialogRecord& question = closing.Shown()[0];
            EXPECT_EQ(question.Text, u"The results (2 lines) have not been saved. Save them before closing?");
            EXPECT_EQ(question.Buttons, (std::vector<String> { u"&Yes", u"&No", u"Cancel" }));
            EXPECT_EQ(question.DefaultButton, u"&Yes");
        }
        // Only the "Yes" case writes results.csv; its content is each line followed by CRLF.
        ASSERT_EQ(std::filesystem::exists(file), c.written);
        if (c.written) {
            std::ifstream in(file, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\r\ntwo\r\n");
        }
        // Lines stay in the memo after the close, two captured or the one placeholder.
        EXPECT_EQ(form->mmResults->GetLines()->GetCount(), c.captured ? 2 : 1);
    }
}

// The view menu shows and hides the address and navigation bars; changing the browser tab disables
// Back and Forward.
TEST_F(MainWindowUi, ViewMenuTogglesTheBarsAndBrowserTabChangeDisablesHistory)
{
    auto form = Start();
    form->Addressbar1->Click();
    EXPECT_FALSE(form->pnAddress->GetVisible());
    form->Addressbar1->Click();
    EXPECT_TRUE(form->pnAddress->GetVisible());
    form->NavigationBar1->Click();
    EXPECT_FALSE(form->tbarNav->GetVisible());
    form->PageControlChange(form->PageControl);
    EXPECT_FALSE(form->ToolbtnBack->GetEnabled());
    EXPECT_FALSE(form->ToolBtnForward->GetEnabled());

    struct Navigation {
        std::function<void()> run;
        String url;
    };
    // Each navigation and the address it must load.
    const Navigation navigations[] = {
        { [&] { form->ToolbtnQTX->Click(); }, DirectorySiteRoot() + u"/" },
        { [&] { form->Getsupport1->Click(); }, MakerSiteRoot() + u"/contact.php" },
        { [&] { form->VisitQTXonline1->Click(); }, MakerSiteRoot() + u"/" },
        { [&] { form->btnWelcomeScreen->Click(); }, WelcomePageURL() },
        { [&] { form->Goto1->Click(); }, DirectorySiteRoot() + u"/" },
    };
    for (const Navigation& n : navigations) {
        SCOPED_TRACE(StringToUtf8(n.url));
        // The browser is first sent to about:blank, so each address seen comes from the click just
        // made.
        form->Browser->SetURL(u"about:blank");
        n.run();
        EXPECT_EQ(form->Browser->GetURL(), n.url);
    }
}

// NavigableAddress turns what is typed into an address the browser can open, or an empty string;
// the Go button then loads it and rewrites the edit, or shows a box and keeps the current page.
TEST_F(MainWindowUi, TheAddressBarOpensWhatABrowserWouldAndSaysWhenItCannot)
{
    struct Case {
        const char16_t* typed;
        const char16_t* opened; // empty: cannot be opened
    };
    const Case cases[] = {
        { u"example.com", u"https://example.com" },
        { u"  example.com/a?b=1  ", u"https://example.com/a?b=1" },
        { u"localhost:8080/x", u"http://localhost:8080/x" },
        { u"127.0.0.1:9000", u"http://127.0.0.1:9000" },
        { u"HTTP://Example.com", u"HTTP://Example.com" },
        { u"https://example.com/", u"https://example.com/" },
        { u"about:blank", u"about:blank" },
        { u"htp://example.com", u"" },
        { u"http:/example.com", u"" },
        { u"http//example.com", u"" },
        { u"ftp://example.com", u"" },
        { u"javascript:alert(1)", u"" },
        { u"example", u"" },
        { u"exa mple.com", u"" },
        { u"https://exa mple.com/", u"" },
        { u"Sydney NSW", u"" },
        { u"htp://example.com/a b", u"" },
        // Blanks in the path or the query leave the address to the browser.
        { u"https://www.example.com.au/search?clue=plumbers&locationClue=Sydney NSW",
            u"https://www.example.com.au/search?clue=plumbers&locationClue=Sydney NSW" },
        { u"example.com/a b", u"https://example.com/a b" },
        { u"localhost:8080/find?q=a\tb", u"http://localhost:8080/find?q=a\tb" },
        { u"http://", u"" },
        // Nothing or one slash after the scheme's colon: no host.
        { u"http:", u"" },
        { u"https:", u"" },
        { u"http:/", u"" },
        { u"HTTPS:x", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.typed));
        EXPECT_EQ(StringToUtf8(TfrmMyBrowser::NavigableAddress(c.typed)), StringToUtf8(c.opened));
    }
    auto form = Start();
    form->Browser->SetURL(u"about:blank");
    form->edURL->SetText(u"example.com");
    form->btnGo->Click();
    // A normalised address is loaded and written back to the edit, with no box.
    EXPECT_EQ(form->Browser->GetURL(), u"https://example.com");
    EXPECT_EQ(form->edURL->GetText(), u"https://example.com");
    EXPECT_EQ(answers.Count(), 0);
    const String search = u"example.com/search?locationClue=Sydney NSW";
    form->edURL->SetText(search);
    form->btnGo->Click();
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_EQ(form->edURL->GetText(), u"https://" + search);
    EXPECT_EQ(form->Browser->GetURL(), u"https://" + search);
    // An address that cannot be opened leaves the page where it was and shows one box, whose text
    // starts with the quoted input.
    for (const char16_t* typed : { u"htp://example.com", u"http:" }) {
        SCOPED_TRACE(StringToUtf8(typed));
        const int before = answers.Count();
        form->edURL->SetText(typed);
        form->btnGo->Click();
        EXPECT_EQ(form->Browser->GetURL(), u"https://" + search);
        ASSERT_EQ(answers.Count(), before + 1);
        EXPECT_TRUE(answers.Last().Text.starts_with(u"\"" + String(typed) + u"\" is not an address that can be opened."))
            << StringToUtf8(answers.Last().Text);
    }
}

// Declared here because it is defined further down, with the tests that run on a display.
std::filesystem::path OutputDir();

// The window's pixels as the headless back end holds them, as a PNG in the
// test output folder.
void WriteScreenshot(HWND window, const std::string& name)
{
    // The window's pixels are read from the headless back end; ASSERT returns from this helper if
    // the window has none.
    const TPixelBuffer px = GetWindowBuffer(window);
    ASSERT_NE(px.Data, nullptr);
    TImageFrame frame;
    frame.Width = px.Width;
    frame.Height = px.Height;
    // The size is computed in size_t, so a width times height product cannot overflow int.
    frame.Pixels.resize(std::size_t(px.Width) * std::size_t(px.Height));
    // Rows are read through Stride, the bytes per row, which may be larger than width times 4;
    // each 32-bit pixel is made fully opaque by setting its top byte.
    for (int y = 0; y < px.Height; ++y)
        for (int x = 0; x < px.Width; ++x)
            frame.At(x, y) = reinterpret_cast<const std::uint32_t*>(px.Data + std::size_t(y) * px.Stride)[x] | 0xFF000000u;
    const TBytes bytes = EncodePng(frame);
    const std::filesystem::path file = OutputDir() / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    // The written PNG must be larger than 1000 bytes.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

// At each screen size the window opens maximised, and every capture control sits inside ToolBar3,
// visible and overlapping none of the others, with the browser keeping its share.
TEST_F(MainWindowUi, EveryCaptureControlIsVisibleAndNoneCoversAnotherAtEachWindowSize)
{
    const TSize sizes[] = { { 1122, 642 }, { 1366, 768 }, { 1920, 1080 } };
    for (const TSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        // Screen size and work area are the same, so a maximised window's client area must be
        // exactly that size.
        session.Backend().SetScreenSize(size);
        session.Backend().SetWorkArea(TRect(0, 0, size.cx, size.cy));
        auto form = Start();
        form->Show();
        Pump();
        EXPECT_EQ(form->GetClientWidth(), size.cx) << "the window opens maximised";
        EXPECT_EQ(form->GetClientHeight(), size.cy);
        // A running capture's captions are the widest.
        form->SIemailNb->SetCaption(u"Emails: 12345");
        form->Memo1Change(form->mmResults);
        Pump();
        const std::vector<TControl*> controls { form->btnCapture, form->btnWelcomeScreen, form->btnCaptEmails,
            form->lbCountry, form->SIemailNb, form->EdNumberofLeads, form->lbVersion };
        const TRect bar = form->ToolBar3->GetClientRect();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            TControl* c = controls[i];
            SCOPED_TRACE(StringToUtf8(c->GetName()));
            ASSERT_TRUE(c->GetVisible());
            ASSERT_EQ(c->GetParent(), form->ToolBar3);
            const TRect r = c->GetBoundsRect();
            EXPECT_GE(r.Left, bar.Left);
            EXPECT_GE(r.Top, bar.Top);
            EXPECT_LE(r.Right, bar.Right);
            EXPECT_LE(r.Bottom, bar.Bottom);
            // Each control is checked against every earlier one, so each pair is tested once.
            for (std::size_t j = 0; j < i; ++j) {
                TRect both;
                EXPECT_FALSE(IntersectRect(both, r, controls[j]->GetBoundsRect()))
                    << StringToUtf8(controls[j]->GetName());
            }
        }
        // The browser keeps its share of the window beside the results.
        EXPECT_GE(form->Browser->GetWidth(), TfrmMyBrowser::MinBrowserWidth(form->GetClientWidth()) - 10);
        WriteScreenshot(form->GetHandle(),
            "main-window-" + std::to_string(size.cx) + "x" + std::to_string(size.cy) + ".png");
        // Hidden before the next size; the form is destroyed when the loop body ends.
        form->Hide();
    }
}

// Narrowing the window narrows a wide results panel; the split button and a splitter drag move the
// edge while the splitter stays next to the results.
TEST_F(MainWindowUi, TheWindowResizesRelaysItselfAndTheSplitterStaysBesideTheResults)
{
    auto form = Start();
    form->Show();
    Pump();
    ASSERT_EQ(form->GetWindowState(), wsMaximized);
    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 1500, 800);
    Pump();
    EXPECT_EQ(form->GetWidth(), 1500);
    // Narrowing the window narrows a wide results panel with it.
    form->PageControl1->SetWidth(800);
    form->SetBounds(0, 0, 1000, 800);
    Pump();
    // After narrowing from 800 wide, the results fit within MaxResultsWidth and the browser keeps
    // at least 390 pixels.
    EXPECT_LE(form->PageControl1->GetWidth(), form->MaxResultsWidth());
    EXPECT_GE(form->Browser->GetWidth(), 390);

    // The results are docked on the right with the splitter at their left: the splitter's right
    // edge meets the results, and the results meet the client area's right edge.
    auto splitterBesideResults = [&] {
        return form->Splitter1->GetLeft() + form->Splitter1->GetWidth() == form->PageControl1->GetLeft()
            && form->PageControl1->GetLeft() + form->PageControl1->GetWidth() == form->GetClientWidth();
    };
    // Toggling twice each way checks that the layout does not drift between repeats.
    for (bool down : { true, false, true, false }) {
        SCOPED_TRACE(down);
        form->tbSplitScreen->SetDown(down);
        form->tbSplitScreenClick(form->tbSplitScreen);
        Pump();
        // The share is taken from the whole window width, not the client width: at 1000, 250 down
        // and 500 up.
        EXPECT_EQ(form->PageControl1->GetWidth(), down ? form->GetWidth() / 4 : form->GetWidth() / 2);
        EXPECT_TRUE(splitterBesideResults()) << form->Splitter1->GetLeft() << " " << form->PageControl1->GetLeft() << " "
                                             << form->PageControl1->GetWidth() << " " << form->GetClientWidth();
        // The control the splitter resizes is the results panel.
        EXPECT_EQ(form->Splitter1->FindControl(), form->PageControl1);
    }
    // A drag moves the edge and stays within the browser's share.
    const int before = form->PageControl1->GetWidth();
    const TPoint grip = form->Splitter1->ClientToScreen({ 2, 100 });
    // Dragging 60 pixels left widens the results by 60.
    Headless::Drag(grip, { grip.X - 60, grip.Y });
    Pump();
    EXPECT_EQ(form->PageControl1->GetWidth(), before + 60);
    EXPECT_TRUE(splitterBesideResults());
    // Dragging almost to the window's left edge stops the results at MaxResultsWidth.
    Headless::Drag({ grip.X - 60, grip.Y }, { 5, grip.Y });
    Pump();
    EXPECT_EQ(form->PageControl1->GetWidth(), form->MaxResultsWidth());
    EXPECT_TRUE(splitterBesideResults());
}

// ---- on a display ----

std::filesystem::path OutputDir()
{
    // QT_TEST_OUTPUT_DIR is used when set and non-empty; otherwise a test-output folder under the
    // current directory is used. The folder is created if needed.
    const char* env = std::getenv("QT_TEST_OUTPUT_DIR");
    std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// Starts a window on a private X display through SDL, waits until the display shows it at its own
// size, checks that it is not one flat colour and writes it as main-window.png; it skips when SDL
// cannot open the display.
TEST(MainWindowScreen, TheStartedWindowShowsOnADisplay)
{
    testsupport::TPrivateDisplay display(1280, 800);
    std::unique_ptr<IWindowBackend> sdl = CreateSdlBackend();
    if (!sdl)
        GTEST_SKIP() << "no display can be opened";
    Site();
    SetWindowBackend(sdl.get());
    InstallMessageLoopHooks();
    InstallDeviceContextFactory();
    testsupport::TempDir registry;
    // The registry goes to a temporary folder, so start-up finds no stored settings.
    setenv("QUARRYTIDE_REGISTRY_DIR", registry.path().c_str(), 1);
    const auto pause = TfrmMyBrowser::PlainPause;
    TfrmMyBrowser::PlainPause = [](unsigned) {};
    {
        // The inner scope destroys the form and the recorded answers before the back end is
        // removed below.
        TDialogAnswers answers;
        TfrmMyBrowser form(nullptr);
        form.AfterConstruction();
        form.SetWindowState(wsNormal);
        form.SetBounds(0, 0, 1122, 700);
        // One captured line is added, so the results memo shows content in the picture.
        form.mmResults->GetLines()->Add(u"\"Acme Plumbing\",\"12 Main St\",\"Sydney\",\"NSW\",\"2000\"");
        form.Show();
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        bool shown = false;
        const auto deadline = std::chrono::steady_clock::now() + testsupport::EventLimit;
        // Polls for at most EventLimit, handling messages each time, until the displayed pixels
        // match the form's size; it sleeps 20 ms between tries.
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            Application->ProcessMessages();
            shown = ReadDisplayedPixels(form.GetHandle(), pixels, width, height) && width == form.GetWidth()
                && height == form.GetHeight();
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(shown) << "the display never showed the window";
        // The style paints the form: not one colour everywhere.
        bool varied = false;
        // Colours are compared without the top byte, each against the first pixel; one difference
        // is enough.
        for (std::uint32_t p : pixels)
            varied = varied || (p & 0xFFFFFF) != (pixels[0] & 0xFFFFFF);
        EXPECT_TRUE(varied);
        TImageFrame frame;
        frame.Width = width;
        frame.Height = height;
        frame.Pixels = pixels;
        // Every pixel is made opaque before encoding.
        for (auto& p : frame.Pixels)
            p |= 0xFF000000u;
        const TBytes bytes = EncodePng(frame);
        const std::filesystem::path file = OutputDir() / "main-window.png";
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
        std::cout << "main window written to " << file.string() << "\n";
    }
    // The pause hook, style and global hooks are put back so later tests run on the headless back
    // end.
    TfrmMyBrowser::PlainPause = pause;
    TStyleManager::SetStyle(u"Windows");
    SetMainThreadWakeHook(nullptr);
    SetProcessMessagesHook(nullptr);
    SetWindowBackend(nullptr);
}

} // namespace
