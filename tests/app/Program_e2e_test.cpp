// The program itself, started as a user starts it, on a private X display
// (the SDL back end), and driven through the display server: every road out
// of it ends with status 0, leaves no browser data behind and, in the
// sanitizer build, without a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/MainWindow.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Headless.h"
#include "tests/app/CrawlSite.h"
#include "tests/app/Desktop.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PrivateDisplay.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::TScopedEnv;
using desktoptest::TDesktop;
using desktoptest::WaitUntil;

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;
const std::string MainTitle = "Quarrytide - AU-YP - ";
const String SettingsKey = u"\\Software\\QTX-AU-YP\\Main";

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program running in a process of its own; its output goes to a file.
class TProgram {
public:
    TProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, const fs::path& output)
        : m_output(output)
    {
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos)
                all[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        all.erase("QT_WINDOW_BACKEND");
        for (const auto& [name, value] : env)
            all[name] = value;
        std::vector<std::string> envText;
        for (const auto& [name, value] : all)
            envText.push_back(name + "=" + value);
        std::vector<char*> envp, argv;
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText { QT_PROGRAM_FILE };
        argText.insert(argText.end(), args.begin(), args.end());
        for (std::string& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (m_pid > 0)
            m_pidfd = int(syscall(SYS_pidfd_open, m_pid, 0));
    }
    ~TProgram()
    {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_pidfd >= 0)
            close(m_pidfd);
    }
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    bool Started() const { return m_pid > 0 && m_pidfd >= 0; }
    pid_t Pid() const { return m_pid; }
    bool Running() const
    {
        pollfd p { m_pidfd, POLLIN, 0 };
        return !m_status && poll(&p, 1, 0) == 0;
    }
    // The wait status once the program has ended; none when it did not end
    // within the limit (it is killed then).
    std::optional<int> WaitForEnd()
    {
        if (m_status)
            return m_status;
        pollfd p { m_pidfd, POLLIN, 0 };
        const int limitMs = int(std::chrono::milliseconds(testsupport::EventLimit).count());
        if (poll(&p, 1, limitMs) <= 0)
            return std::nullopt;
        int status = 0;
        if (waitpid(m_pid, &status, 0) == m_pid)
            m_status = status;
        return m_status;
    }
    std::string Output() const { return ReadAll(m_output); }

private:
    fs::path m_output;
    pid_t m_pid { -1 };
    int m_pidfd { -1 };
    std::optional<int> m_status;
};

// Where the program's controls are on the screen. The program's window is
// made in this process as well, on a headless screen of the display's size
// and with the same settings, so its layout is the program's own.
struct TLayout {
    TPoint Capture;
    // The capture button while it reads "STOP!".
    TPoint Stop;
    TPoint ExcelTab;
    // A point on a grid line of the spreadsheet view, where the results
    // page before it shows plain background.
    TPoint ExcelGridLine;
    TPoint SplitScreen;
    // The menu bar's "File" and "View".
    TRect FileMenu;
    TRect ViewMenu;
    // A menu's highlighted row, as the screen shows it (0xRRGGBB).
    std::uint32_t MenuHighlight { 0 };
};

TPoint CentreOf(TControl* control)
{
    return control->ClientToScreen({ control->GetWidth() / 2, control->GetHeight() / 2 });
}

TLayout ProbeLayout(const fs::path& registry)
{
    THeadlessSession session(TSize { ScreenWidth, ScreenHeight });
    TScopedEnv settings("QUARRYTIDE_REGISTRY_DIR", registry.string());
    InstallDeviceContextFactory();
    const auto pause = TfrmMyBrowser::PlainPause;
    TfrmMyBrowser::PlainPause = [](unsigned) {};
    TLayout layout;
    {
        TDialogAnswers answers;
        // As the program starts: its style first, then the window.
        TStyleManager::TrySetStyle(u"Amethyst Kamri", true);
        TfrmMyBrowser form(nullptr);
        form.AfterConstruction();
        form.Show();
        Application->ProcessMessages();
        layout.Capture = CentreOf(form.btnCapture);
        layout.SplitScreen = CentreOf(form.tbSplitScreen);
        layout.FileMenu = form.MainMenu1->GetMenuBar()->ItemRect(form.File1->GetMenuIndex());
        layout.ViewMenu = form.MainMenu1->GetMenuBar()->ItemRect(form.View1->GetMenuIndex());
        layout.MenuHighlight = gdi::ColorToPixel(COLORREF(StyleColorToRGB(clHighlight))) & 0xFFFFFFu;
        form.btnCapture->SetCaption(u"STOP!");
        form.LayOutCaptureBar();
        layout.Stop = CentreOf(form.btnCapture);
        const TRect tab = form.PageControl1->TabRect(form.tbSaveToExcel->GetTabIndex());
        layout.ExcelTab = form.PageControl1->ClientToScreen({ (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2 });
        const TRect cell = form.sgExcel->CellRect(2, 4);
        layout.ExcelGridLine = form.sgExcel->ClientToScreen({ cell.Left + 5, cell.Bottom });
    }
    TfrmMyBrowser::PlainPause = pause;
    TStyleManager::SetStyle(u"Windows");
    return layout;
}

// The size of the message box the program shows for `text`, made here on a
// headless screen in the program's style.
TSize MessageBoxSize(const String& text)
{
    THeadlessSession session(TSize { ScreenWidth, ScreenHeight });
    InstallDeviceContextFactory();
    TStyleManager::TrySetStyle(u"Amethyst Kamri", true);
    TSize size;
    {
        std::unique_ptr<TForm> box(CreateMessageDialog(text, mtCustom, { mbOK }));
        size = { box->GetWidth(), box->GetHeight() };
    }
    TStyleManager::SetStyle(u"Windows");
    return size;
}

class ProgramE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_desktop.Connected() || !m_desktop.HasTestInput())
            GTEST_SKIP() << "no display with test input can be opened";
        m_site = crawltest::DirectorySite().BaseUrl();
    }

    // Stores the scrape interval the way the program does; the settings key
    // then exists, so the program writes its settings when they change.
    void StoreInterval(int seconds)
    {
        TScopedEnv settings("QUARRYTIDE_REGISTRY_DIR", m_registry.path().string());
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        reg.WriteInteger(u"Timer", seconds);
    }

    std::optional<Integer> StoredSetting(const String& name)
    {
        TScopedEnv settings("QUARRYTIDE_REGISTRY_DIR", m_registry.path().string());
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKey(SettingsKey, false) || !reg.ValueExists(name))
            return std::nullopt;
        return reg.ReadInteger(name);
    }

    // Starts the program at `address`.
    std::unique_ptr<TProgram> Launch(const std::string& address = "about:blank")
    {
        auto program = std::make_unique<TProgram>(std::vector<std::string> { address },
            std::map<std::string, std::string> {
                { "QUARRYTIDE_REGISTRY_DIR", m_registry.path().string() },
                { "XDG_CACHE_HOME", m_cache.path().string() },
                { "QUARRYTIDE_SITE_ROOTS", "directory=" + m_site + ";maker=" + m_site + "/maker;welcome=" + m_site + "/" },
            },
            m_output / "program.log");
        EXPECT_TRUE(program->Started());
        return program;
    }

    // Starts the program at `address` and waits for its main window.
    std::unique_ptr<TProgram> Start(const std::string& address = "about:blank")
    {
        auto program = Launch(address);
        EXPECT_TRUE(WaitUntil([&] { return !m_desktop.Windows(MainTitle).empty() || !program->Running(); }))
            << "the main window never showed";
        const auto windows = m_desktop.Windows(MainTitle);
        m_window = windows.empty() ? 0 : windows.back();
        return program;
    }

    // The titles of the top-level windows on the screen, the topmost last:
    // what a failed step found in its way.
    std::string ShownTitles() const
    {
        std::string titles;
        for (unsigned long w : m_desktop.Windows(""))
            titles += "\"" + m_desktop.Title(w) + "\" ";
        return titles;
    }

    // The program's message box titled `title` that is up now; 0 when none.
    unsigned long Box(const std::string& title)
    {
        unsigned long box = 0;
        for (unsigned long w : m_desktop.Windows(title))
            if (m_desktop.Title(w) == title)
                box = w;
        return box;
    }

    // Answers the message box titled `title` from the keyboard as soon as it
    // shows: with its default button, or the button whose accelerator `key`
    // is.
    void AnswerBox(const std::string& title, const std::string& key = "Return")
    {
        ASSERT_TRUE(WaitUntil([&] { return Box(title) != 0; })) << "no \"" << title << "\" box";
        const unsigned long box = Box(title);
        ASSERT_TRUE(WaitUntil([&] { return m_desktop.HasKeyboard(box); }))
            << "the \"" << title << "\" box never took the keyboard; up: " << ShownTitles();
        const TRect r = m_desktop.Bounds(box);
        m_desktop.PointAt({ (r.Left + r.Right) / 2, r.Top + 4 });
        m_desktop.Chord({ key });
        ASSERT_TRUE(WaitUntil([&] { return Box(title) != box; })) << "the \"" << title << "\" box stayed";
    }

    // The program ended by itself with status 0, without a sanitizer's
    // report, and took its browser's user data with it.
    void ExpectCleanEnd(TProgram& program)
    {
        const std::optional<int> status = program.WaitForEnd();
        const std::string output = program.Output();
        ASSERT_TRUE(status) << "the program did not end; its output:\n" << output;
        EXPECT_TRUE(WIFEXITED(*status)) << (WIFSIGNALED(*status) ? "signal " + std::to_string(WTERMSIG(*status)) : "")
                                        << "\n" << output;
        if (WIFEXITED(*status)) {
            EXPECT_EQ(WEXITSTATUS(*status), 0) << output;
        }
        for (const char* report : { "AddressSanitizer", "LeakSanitizer", "runtime error:" })
            EXPECT_EQ(output.find(report), std::string::npos) << output;
        const fs::path data = m_cache / "quarrytide";
        EXPECT_TRUE(!fs::exists(data) || fs::is_empty(data)) << "browser data left in " << data;
    }

    testsupport::TPrivateDisplay m_display { ScreenWidth, ScreenHeight };
    TDesktop m_desktop;
    testsupport::TempDir m_registry;
    testsupport::TempDir m_cache;
    testsupport::TempDir m_output;
    std::string m_site;
    unsigned long m_window { 0 };
};

// The ways a user or the session leaves the program.
struct TRoad {
    const char* Name;
    std::function<void(TDesktop&, TProgram&, unsigned long window)> Leave;
};

const TRoad Roads[] = {
    { "WindowManagerClose", [](TDesktop& d, TProgram&, unsigned long w) { d.RequestClose(w); } },
    { "CtrlC", [](TDesktop&, TProgram& p, unsigned long) { kill(p.Pid(), SIGINT); } },
    { "SessionEnd", [](TDesktop&, TProgram& p, unsigned long) { kill(p.Pid(), SIGTERM); } },
};

void PrintTo(const TRoad& road, std::ostream* os) { *os << road.Name; }

class ProgramRoadE2E : public ProgramE2E, public ::testing::WithParamInterface<TRoad> {
};

TEST_P(ProgramRoadE2E, EndsWithStatusZero)
{
    auto program = Start();
    ASSERT_NE(m_window, 0u);
    GetParam().Leave(m_desktop, *program, m_window);
    ExpectCleanEnd(*program);
}

INSTANTIATE_TEST_SUITE_P(Roads, ProgramRoadE2E, ::testing::ValuesIn(Roads),
    [](const ::testing::TestParamInfo<TRoad>& info) { return std::string(info.param.Name); });

// Start-up pauses for ten seconds inside the main window's creation; no
// window shows meanwhile. The main window is mapped only with its caption
// and then painted, and its older title property holds the caption
// in Latin-1, which that property's type stands for.
TEST_F(ProgramE2E, TheMainWindowShowsOnlyWhenTitledAndThenPaints)
{
    // A line across the status bar, as the bare screen shows it.
    std::vector<TPoint> line;
    for (int x = 20; x < ScreenWidth - 20; x += 40)
        line.push_back({ x, ScreenHeight - 6 });
    std::vector<std::uint32_t> bare;
    for (const TPoint& at : line)
        bare.push_back(m_desktop.PixelAt(at));

    auto program = Launch();
    std::string untitled;
    unsigned long window = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (unsigned long w : m_desktop.TopLevelWindows()) {
            const std::string title = m_desktop.Title(w);
            if (title.starts_with(MainTitle))
                window = w;
            else if (title.empty())
                untitled = "a window without a title was shown";
        }
        return window || !untitled.empty() || !program->Running();
    }));
    ASSERT_EQ(untitled, "");
    ASSERT_NE(window, 0u) << program->Output();
    EXPECT_TRUE(WaitUntil(
        [&] {
            std::size_t painted = 0;
            for (std::size_t i = 0; i < line.size(); ++i)
                painted += m_desktop.PixelAt(line[i]) != bare[i];
            return painted > line.size() / 2;
        }))
        << "the window was not painted";

    std::string latin1;
    for (const char16_t c : Utf8ToString(m_desktop.Title(window)))
        latin1 += char(c);
    EXPECT_EQ(m_desktop.Latin1Name(window), latin1);
    m_desktop.RequestClose(window);
    ExpectCleanEnd(*program);
}

// An address of a web scheme without a host, given as the program's
// argument, gets the address bar's message; the program runs on.
TEST_F(ProgramE2E, AnAddressWithoutAHostIsAnsweredWithTheAddressMessage)
{
    const TSize expected = MessageBoxSize(TfrmMyBrowser::UnopenableAddressText(u"http:"));
    auto program = Launch("http:");
    ASSERT_TRUE(WaitUntil([&] { return Box("Quarrytide") != 0 || !program->Running(); }));
    ASSERT_TRUE(program->Running()) << program->Output();
    const TRect box = m_desktop.Bounds(Box("Quarrytide"));
    EXPECT_EQ(box.Width(), expected.cx) << "another message than the address bar's";
    EXPECT_EQ(box.Height(), expected.cy) << "another message than the address bar's";
    AnswerBox("Quarrytide");
    ASSERT_TRUE(WaitUntil([&] { return !m_desktop.Windows(MainTitle).empty() || !program->Running(); }))
        << "the main window never showed";
    const auto windows = m_desktop.Windows(MainTitle);
    ASSERT_FALSE(windows.empty()) << program->Output();
    m_desktop.RequestClose(windows.back());
    ExpectCleanEnd(*program);
}

// Right after the start each menu opens at its first click, and at Alt and
// its letter, and shows above the window while a window manager resizes it
// (as one does to maximise a window it has just mapped); File > Exit then
// ends the program.
TEST_F(ProgramE2E, EachMenuOpensAtOnceAndFileExitEnds)
{
    const TLayout layout = ProbeLayout(m_registry.path());
    auto program = Start(m_site + "/search/plumbers/sydney");
    ASSERT_NE(m_window, 0u);
    const auto centre = [](const TRect& r) { return TPoint { (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }; };
    struct Way {
        const char* name;
        TRect item;
        std::function<void()> open;
    } const ways[] = {
        { "a click on File", layout.FileMenu, [&] { m_desktop.Click(centre(layout.FileMenu)); } },
        { "a click on View", layout.ViewMenu, [&] { m_desktop.Click(centre(layout.ViewMenu)); } },
        // Keys go to the window under the pointer on a display without a
        // window manager; the pointer rests on the menu bar.
        { "Alt+F", layout.FileMenu, [&] { m_desktop.Chord({ "Alt_L", "f" }); } },
    };
    // Whether the screen shows row `row` (from 0) of the menu below `item`
    // highlighted, the menu's rows being 20 pixels high from 3 pixels down.
    const auto highlighted = [&](const TRect& item, int row) {
        const TPoint at { item.Left + 4, item.Bottom + 3 + 20 * row + 10 };
        return WaitUntil([&] { return m_desktop.PixelAt(at) == layout.MenuHighlight; });
    };
    int resizes = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        // The menu opens with its first row highlighted.
        EXPECT_TRUE(highlighted(way.item, 0)) << "the menu did not open";
        ++resizes;
        m_desktop.Resize(m_window, ScreenWidth - 10 * resizes, ScreenHeight - 10 * resizes);
        // Down highlights the second row, which the screen shows only while
        // the menu stays above the window (a menu hidden behind it would go
        // on taking the input).
        m_desktop.Chord({ "Down" });
        EXPECT_TRUE(highlighted(way.item, 1)) << "the menu went behind the window";
        m_desktop.Chord({ "Escape" }); // the menu closes
        m_desktop.Chord({ "Escape" }); // the bar lets the keys go
        EXPECT_TRUE(WaitUntil([&] {
            return m_desktop.PixelAt({ way.item.Left + 4, way.item.Bottom + 33 }) != layout.MenuHighlight;
        })) << "the menu did not close";
    }
    m_desktop.Chord({ "Alt_L", "f" });
    m_desktop.Chord({ "e" });
    ExpectCleanEnd(*program);
}

// A capture of one page, the results shown in the spreadsheet view and a
// setting changed: the browser, the grid and its workbook view are all alive
// when the window manager closes the window, and the setting stays written.
TEST_F(ProgramE2E, EndsCleanlyAfterACaptureShownInTheSpreadsheetView)
{
    StoreInterval(0);
    const TLayout layout = ProbeLayout(m_registry.path());
    const auto served = [] {
        const auto paths = crawltest::DirectorySite().RequestedPaths();
        return std::count_if(paths.begin(), paths.end(),
            [](const std::string& path) { return path.starts_with("/search/cafes/sydney"); });
    };
    const auto before = served();
    auto program = Start(m_site + "/search/cafes/sydney");
    ASSERT_NE(m_window, 0u);
    // A user captures the page once it has come; on a loaded machine the
    // window shows well before the browser has asked for it.
    ASSERT_TRUE(WaitUntil([&] { return served() > before; })) << "the page was never asked for";

    m_desktop.Click(layout.Capture);
    AnswerBox("Information"); // "Empty previous data results first?": yes
    AnswerBox("Quarrytide");  // the totals
    ASSERT_TRUE(WaitUntil([&] { return m_desktop.Title(m_window).starts_with("QTX - A total of 2 addresses"); }))
        << m_desktop.Title(m_window);
    // The next click follows once the view shows, as a user's would.
    const std::uint32_t results = m_desktop.PixelAt(layout.ExcelGridLine);
    m_desktop.Click(layout.ExcelTab);
    ASSERT_TRUE(WaitUntil([&] { return m_desktop.PixelAt(layout.ExcelGridLine) != results; }))
        << "the spreadsheet view did not show; the windows shown: " << ShownTitles();
    m_desktop.Click(layout.SplitScreen);
    ASSERT_TRUE(WaitUntil([&] { return StoredSetting(u"Width") == ScreenWidth / 4; }))
        << "the split was not stored: the width stored is " << StoredSetting(u"Width").value_or(-1)
        << "; the windows shown: " << ShownTitles();

    m_desktop.RequestClose(m_window);
    AnswerBox("Confirm", "n"); // the results were not saved: close without them
    ExpectCleanEnd(*program);
    EXPECT_EQ(StoredSetting(u"Width"), ScreenWidth / 4);
    EXPECT_EQ(StoredSetting(u"Timer"), 0);
}

// A capture of three pages stopped by STOP! during the second page ends
// with one totals box; closed while the next capture runs, the crawl stops
// as STOP stops it, and once the close is answered the program ends.
// Neither reaches the last page.
TEST_F(ProgramE2E, StopOrClosingDuringACaptureEndsItBeforeTheLastPage)
{
    StoreInterval(3);
    const TLayout layout = ProbeLayout(m_registry.path());
    auto program = Start(m_site + "/search/plumbers/sydney");
    ASSERT_NE(m_window, 0u);
    // The site serves every test of this program: only requests from now on count.
    const auto requests = [](const std::string& part) {
        const auto paths = crawltest::DirectorySite().RequestedPaths();
        return std::count_if(
            paths.begin(), paths.end(), [&](const std::string& path) { return path.find(part) != std::string::npos; });
    };
    const auto secondPages = requests("pageNumber=2");
    const auto lastPages = requests("page-3");

    m_desktop.Click(layout.Capture);
    AnswerBox("Information");
    ASSERT_TRUE(WaitUntil([&] { return requests("pageNumber=2") > secondPages; }))
        << "the crawl did not reach the second page";
    m_desktop.Click(layout.Stop);
    // The interrupted capture shows its totals once it has unwound, and the
    // STOP press itself shows none.
    AnswerBox("Quarrytide");
    ASSERT_TRUE(WaitUntil([&] { return m_desktop.Title(m_window).starts_with("QTX - A total of "); }))
        << "the capture did not end: " << m_desktop.Title(m_window);
    EXPECT_EQ(Box("Quarrytide"), 0u) << "a second totals box followed STOP!";

    // The earlier lines are kept, so the close asks about them once the
    // capture has unwound.
    m_desktop.Click(layout.Capture);
    AnswerBox("Information", "n");
    m_desktop.RequestClose(m_window);
    AnswerBox("Confirm", "n");
    ExpectCleanEnd(*program);
    EXPECT_EQ(requests("page-3"), lastPages) << "the crawl went on to the last page";
}

} // namespace
