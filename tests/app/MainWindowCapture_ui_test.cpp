// The capture command and the results of the main window, headless. The
// window's crawl browser has no web view here, so a crawl that is not
// stopped gets no answer to its first script: the page-did-not-answer case.
#include "app/MainWindow.h"
#include "tests/app/MainWindowSite.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CaptureGlobals.h"
#include "app/SplashScreen.h"
#include "app/SuperBrowser.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Headless.h"
#include "richtext/LumSmoothStatusIndicator.h"
#include "tests/support/Fixtures.h"

namespace {

std::vector<String> Lines(TStrings* lines)
{
    std::vector<String> out;
    for (int i = 0; i < lines->GetCount(); ++i)
        out.push_back(lines->GetStrings(i));
    return out;
}

void SetLines(TMemo* memo, const std::vector<String>& lines)
{
    memo->GetLines()->Clear();
    for (const String& line : lines)
        memo->GetLines()->Add(line);
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsTotalsBox(const TDialogRecord& r) { return r.Text.starts_with(u"A total of "); }

int CountTotalsBoxes(const std::vector<TDialogRecord>& shown)
{
    int n = 0;
    for (const TDialogRecord& r : shown)
        n += IsTotalsBox(r) ? 1 : 0;
    return n;
}

class MainWindowCaptureUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start-up's version checks go to the local stand-in site.
        mainwindowtest::Site();
        // Settings of our own, so nothing stored elsewhere steers the window.
        const char* registry = std::getenv("QUARRYTIDE_REGISTRY_DIR");
        m_previousRegistry = registry ? registry : "";
        setenv("QUARRYTIDE_REGISTRY_DIR", m_registry.path().c_str(), 1);
        InstallDeviceContextFactory();
        InstallDialogs();
        m_pause = TfrmMyBrowser::PlainPause;
        TfrmMyBrowser::PlainPause = [](unsigned) { };
        {
            TDialogAnswers startup; // start-up's messages take their default answers
            Application->CreateForm(form);
        }
        form->Show();
        // The results panel (1024 pixels by default) would cover the
        // second capture button of a window this size.
        form->PageControl1->SetWidth(300);
        Pump();
        ASSERT_NE(form->Browser, nullptr);
        ASSERT_NE(form->StatusPopup, nullptr);
        ScrapeInterval = 0;
        TotalEmails = 0;
        StopPressed = false;
    }

    void TearDown() override
    {
        delete form;
        TfrmMyBrowser::PlainPause = m_pause;
        setenv("QUARRYTIDE_REGISTRY_DIR", m_previousRegistry.c_str(), 1);
    }

    static void Pump() { Application->ProcessMessages(); }

    // A mouse click in the middle of a tool button, through the input queue;
    // the click itself runs at the next pumping.
    static void ClickButton(TToolButton* button)
    {
        const TPoint at = button->ClientToScreen({ button->GetWidth() / 2, button->GetHeight() / 2 });
        Headless::MouseDown(at);
        Pump();
        Headless::MouseUp(at);
    }

    // When a STOP lands: while the capture waits for the page (in the
    // status pop-up's "Fully loaded" second, or in the scrape interval
    // before it), beyond the double-click time.
    static constexpr unsigned StopAfter = 600;

    // Presses `button` to start a capture, and `stopper` (the same button,
    // its STOP, when none is named) while the capture waits for the page,
    // the way a user stops it.
    void CaptureAndStop(TToolButton* button, TToolButton* stopper = nullptr)
    {
        TTimer stop(form);
        stop.SetInterval(StopAfter);
        stop.OnTimer = [&](TObject*) {
            stop.SetEnabled(false);
            m_stopSeen = button->GetCaption();
            ClickButton(stopper ? stopper : button);
        };
        m_stopSeen.clear();
        ClickButton(button);
        Pump();
    }

    void ExpectIdle(TToolButton* pressed, const String& idleCaption)
    {
        EXPECT_EQ(pressed->GetCaption(), idleCaption);
        EXPECT_EQ(pressed->GetImageIndex(), 8);
        EXPECT_TRUE(form->btnCapture->GetEnabled());
        EXPECT_TRUE(form->btnCaptEmails->GetEnabled());
        EXPECT_TRUE(form->ToolbtnBack->GetEnabled());
        EXPECT_TRUE(form->ToolBtnForward->GetEnabled());
        EXPECT_FALSE(form->ToolBtnStop->GetEnabled());
        EXPECT_FALSE(StopPressed);
        EXPECT_FALSE(form->IsCapturing());
        // The bar's other controls flowed after the buttons while a caption
        // read "STOP!"; none may be left lying over a button now.
        for (TToolButton* b : { form->btnCapture, form->btnCaptEmails })
            for (int i = 0; i < form->ToolBar3->GetControlCount(); ++i) {
                TControl* c = form->ToolBar3->GetControl(i);
                TRect overlap;
                if (c != b && c->GetVisible() && !dynamic_cast<TToolButton*>(c)) {
                    EXPECT_FALSE(IntersectRect(overlap, c->GetBoundsRect(), b->GetBoundsRect()))
                        << StringToUtf8(c->GetName()) << " lies over " << StringToUtf8(b->GetName());
                }
            }
    }

    THeadlessSession session;
    testsupport::TempDir m_registry;
    std::string m_previousRegistry;
    TfrmMyBrowser* form { nullptr };
    String m_stopSeen;
    std::function<void(unsigned)> m_pause;
};

// A STOP while the capture waits for the page ends it there: no question,
// one totals box once the capture has unwound, every line kept; until then
// the pressed button reads "STOP!" and the other stays disabled, so no
// capture starts inside it. (A STOP during the crawl is walked end to end
// against the test site.)
TEST_F(MainWindowCaptureUi, StopWhileTheCaptureWaitsEndsItWithoutTheQuestion)
{
    struct Case {
        const char* name;
        TToolButton* TfrmMyBrowser::*button;
        TToolButton* TfrmMyBrowser::*other;
        String idleCaption;
        bool emailMode;
        // The tool bar's Stop instead of the button's STOP.
        bool toolbarStop;
        // With 60 s the STOP lands in the scrape interval, with 0 in the
        // "Fully loaded" second after it.
        std::uint8_t interval;
    } const cases[] = {
        { "plain", &TfrmMyBrowser::btnCapture, &TfrmMyBrowser::btnCaptEmails, u"Fast Capture", false, false, 60 },
        { "e-mails", &TfrmMyBrowser::btnCaptEmails, &TfrmMyBrowser::btnCapture, u"NEW! Capture Emails", true, false,
            60 },
        { "the tool bar's Stop", &TfrmMyBrowser::btnCapture, &TfrmMyBrowser::btnCaptEmails, u"Fast Capture", false,
            true, 60 },
        { "plain, in the last second of the wait", &TfrmMyBrowser::btnCapture, &TfrmMyBrowser::btnCaptEmails,
            u"Fast Capture", false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TToolButton* button = form->*c.button;
        ScrapeInterval = c.interval;
        SetLines(form->mmResults, { u"line one", u"line two", u"line three" });
        // The other button is disabled and Stop enabled while the capture
        // runs, the totals box included.
        std::optional<bool> otherEnabled, stopEnabled, popupShown, otherEnabledAtTotals;
        String popupText;
        std::vector<TDialogRecord> shown;
        TDialogHook previous = SetDialogHook([&](const TDialogRecord& r) {
            shown.push_back(r);
            otherEnabledAtTotals = (form->*c.other)->GetEnabled();
            return TDialogAnswer { r.Buttons.size() > 1 ? mrNo : TModalResult(mrOk), String() };
        });
        TTimer probe(form);
        probe.SetInterval(300);
        probe.OnTimer = [&](TObject*) {
            probe.SetEnabled(false);
            otherEnabled = (form->*c.other)->GetEnabled();
            stopEnabled = form->ToolBtnStop->GetEnabled();
            popupShown = form->StatusPopup->GetVisible();
            popupText = form->StatusPopup->lblMessages->GetCaption();
            // The badge grows as a harvest counts, which flows the bar anew
            // while the pressed button reads "STOP!".
            form->SIemailNb->SetCaption(u"Emails: 12");
        };
        const UInt64 start = GetTickCount64();
        CaptureAndStop(button, c.toolbarStop ? form->ToolBtnStop : nullptr);
        const UInt64 took = GetTickCount64() - start;
        SetDialogHook(std::move(previous));

        EXPECT_EQ(m_stopSeen, u"STOP!");
        ASSERT_TRUE(otherEnabled.has_value());
        EXPECT_FALSE(*otherEnabled);
        EXPECT_TRUE(*stopEnabled);
        // The page wait shows the status pop-up; the STOP press hides it.
        EXPECT_TRUE(*popupShown);
        EXPECT_EQ(popupText, c.interval > 0 ? u"The page is loading..." : u"Fully loaded");
        EXPECT_FALSE(form->StatusPopup->GetVisible());
        EXPECT_EQ(EmailMode, c.emailMode);
        EXPECT_TRUE(form->Browser->GetbStop());
        // The capture ends where the STOP landed, not after the interval.
        EXPECT_LT(took, StopAfter + 500u);
        // No question: one totals box, shown before the capture has ended.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, u"A total of 3 addresses have been scraped!\r"
                                 u"Don't forget to eliminate duplicates (small button)!\r"
                                 u"or empty the grid with the <- button! \r");
        EXPECT_FALSE(*otherEnabledAtTotals) << "the STOP press inside the capture ended it";
        EXPECT_EQ(form->GetCaption(), u"QTX - A total of 3 addresses have been scraped!");
        EXPECT_EQ(Lines(form->mmResults->GetLines()), (std::vector<String> { u"line one", u"line two", u"line three" }));
        ExpectIdle(button, c.idleCaption);
    }
}

// The question is asked whenever the memo holds a line; the line it starts
// with is no result and goes whatever the answer.
TEST_F(MainWindowCaptureUi, EmptyPreviousResultsQuestion)
{
    const String placeholder = TfrmMyBrowser::ResultsPlaceholder;
    struct Case {
        const char* name;
        std::vector<String> lines;
        TModalResult answer;
        std::vector<String> linesAfter;
        int emailsAfter;
    } const cases[] = {
        { "yes empties the results and the e-mail count", { u"a line", u"another" }, mrYes, {}, 0 },
        { "no keeps them", { u"a line", u"another" }, mrNo, { u"a line", u"another" }, 7 },
        { "yes at the start", { placeholder }, mrYes, {}, 0 },
        { "no at the start", { placeholder }, mrNo, {}, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLines(form->mmResults, c.lines);
        TotalEmails = 7;
        form->SIemailNb->SetCaption(u"7");
        TDialogAnswers answers;
        answers.Answer(c.answer);
        // The page never answers: the capture ends at its totals.
        ClickButton(form->btnCapture);
        Pump();

        ASSERT_EQ(answers.Count(), 2);
        const TDialogRecord& question = answers.Shown()[0];
        EXPECT_EQ(question.Kind, TDialogKind::MessageDlg);
        EXPECT_EQ(question.Text, u"Empty previous data results first?");
        EXPECT_EQ(question.DlgType, mtInformation);
        EXPECT_EQ(question.Buttons, (std::vector<String> { u"&Yes", u"&No" }));
        EXPECT_EQ(Lines(form->mmResults->GetLines()), c.linesAfter);
        EXPECT_EQ(TotalEmails, c.emailsAfter);
        EXPECT_EQ(form->SIemailNb->GetCaption(), IntToStr(c.emailsAfter));
        const String count = IntToStr(int(c.linesAfter.size()));
        EXPECT_TRUE(answers.Last().Text.starts_with(u"A total of " + count + u" addresses")) << StringToUtf8(answers.Last().Text);
        EXPECT_EQ(form->EdNumberofLeads->GetText(), count + u" Lines in Results");
    }
}

TEST_F(MainWindowCaptureUi, AnEmptyMemoAsksNothing)
{
    form->mmResults->GetLines()->Clear();
    TDialogAnswers answers;
    // Without a page the capture ends at once, at its totals.
    ClickButton(form->btnCapture);
    Pump();
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_TRUE(IsTotalsBox(answers.Last()));
    EXPECT_EQ(answers.Last().Text.substr(0, 15), u"A total of 0 ad");
}

TEST_F(MainWindowCaptureUi, APageThatDoesNotAnswerEndsTheCaptureAndTheTotalsSayWhy)
{
    TToolButton* button = form->btnCapture;
    form->mmResults->GetLines()->Clear();
    // A stale stop flag must not hide the totals of the next capture.
    StopPressed = true;
    // What the window looks like when the totals are shown.
    std::vector<TDialogRecord> shown;
    String captionAtReport;
    TDialogHook previous = SetDialogHook([&](const TDialogRecord& r) {
        shown.push_back(r);
        captionAtReport = button->GetCaption();
        return TDialogAnswer { TModalResult(IDOK), String() };
    });
    ClickButton(button);
    Pump();
    SetDialogHook(std::move(previous));

    // One totals box, with the reason on a line of its own; the status bar
    // says the same.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(IsTotalsBox(shown[0]));
    const String failure = form->Browser->GetCrawlFailure();
    EXPECT_TRUE(failure.starts_with(u"The page did not answer within ")) << StringToUtf8(failure);
    EXPECT_TRUE(shown[0].Text.ends_with(u"\r" + failure + u"\r")) << StringToUtf8(shown[0].Text);
    EXPECT_TRUE(form->StatusBar1->GetSimplePanel());
    EXPECT_EQ(form->StatusBar1->GetSimpleText(), failure);
    EXPECT_EQ(captionAtReport, u"Fast Capture");
    ExpectIdle(button, u"Fast Capture");
    EXPECT_FALSE(form->StatusPopup->GetVisible());

    // The next press starts a new capture rather than stopping a dead one,
    // and the status bar shows its panels again.
    TDialogAnswers answers;
    CaptureAndStop(button);
    EXPECT_EQ(m_stopSeen, u"STOP!");
    EXPECT_EQ(CountTotalsBoxes(answers.Shown()), 1);
    EXPECT_FALSE(form->StatusBar1->GetSimplePanel());
    ExpectIdle(button, u"Fast Capture");
}

TEST_F(MainWindowCaptureUi, ToolbarStopStopsTheCrawlAndFreesTheButtons)
{
    form->ToolbtnBack->SetEnabled(false);
    form->ToolBtnForward->SetEnabled(false);
    form->btnCapture->SetEnabled(false);
    form->btnCaptEmails->SetEnabled(false);
    form->Browser->SetbStop(false);
    form->ToolBtnStopClick(form->ToolBtnStop);
    EXPECT_TRUE(form->Browser->GetbStop());
    EXPECT_TRUE(form->ToolbtnBack->GetEnabled());
    EXPECT_TRUE(form->ToolBtnForward->GetEnabled());
    EXPECT_TRUE(form->btnCapture->GetEnabled());
    EXPECT_TRUE(form->btnCaptEmails->GetEnabled());
}

TEST_F(MainWindowCaptureUi, LineCountersFollowTheMemo)
{
    struct Case {
        std::vector<String> lines;
        const char16_t* count;
    } const cases[] = {
        { {}, u"0" },
        { { u"one" }, u"1" },
        { { u"one", u"two", u"three" }, u"3" },
        { { TfrmMyBrowser::ResultsPlaceholder }, u"0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.count));
        SetLines(form->mmResults, c.lines);
        Pump();
        EXPECT_EQ(form->EdNumberofLeads->GetText(), String(c.count) + u" Lines in Results");
        EXPECT_EQ(form->StatusBar1->GetPanels()->GetItem(2)->GetText(), String(c.count) + u" Lines in Results");
        EXPECT_EQ(form->tbResults->GetCaption(), u"Results (" + String(c.count) + u" lines)");
    }
}

TEST_F(MainWindowCaptureUi, RemoveDuplicatesSortsAndKeepsTheFirstSpelling)
{
    struct Case {
        const char* name;
        std::vector<String> lines;
        std::vector<String> expected;
    } const cases[] = {
        { "case variants", { u"\"Acme\",\"Sydney\"", u"\"ACME\",\"SYDNEY\"", u"\"acme\",\"sydney\"" }, { u"\"Acme\",\"Sydney\"" } },
        { "later spelling first in the memo", { u"b", u"Zed", u"zED", u"A", u"a", u"b" }, { u"A", u"b", u"Zed" } },
        // Sorted by the locale, not by code unit: accents beside their letter.
        { "locale order", { u"Zoo", u"\u00e9cole", u"ecole", u"Apple", u"\u00c9cole" }, { u"Apple", u"ecole", u"\u00e9cole", u"Zoo" } },
        { "no lines", {}, {} },
        // Lines that differ by more than letter case all stay: in character
        // width, by an invisible character, by an accent.
        { "full width", { u"ABC", u"\uFF21\uFF22\uFF23", u"abc", u"\uFF41\uFF42\uFF43" }, { u"ABC", u"\uFF21\uFF22\uFF23" } },
        { "half-width katakana", { u"\u30AB", u"\uFF76" }, { u"\u30AB", u"\uFF76" } },
        { "soft hyphen", { u"ab", u"a\u00ADb", u"AB" }, { u"ab", u"a\u00ADb" } },
        { "zero-width space", { u"a\u200Bb", u"ab" }, { u"ab", u"a\u200Bb" } },
        { "control character", { u"x", u"x\u0001", u"X\u0001" }, { u"x", u"x\u0001" } },
        { "accent", { u"Cafe", u"Caf\u00e9", u"CAF\u00c9" }, { u"Cafe", u"Caf\u00e9" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLines(form->mmResults, c.lines);
        form->ToolButton6->Click();
        EXPECT_EQ(Lines(form->mmResults->GetLines()), c.expected);
        const String n = IntToStr(int(c.expected.size()));
        EXPECT_EQ(form->tbResults->GetCaption(), u"Results (" + n + u" lines)");
        EXPECT_EQ(form->EdNumberofLeads->GetText(), n + u" Lines in Results");
    }
    // The Data menu's item does the same.
    SetLines(form->mmResults, { u"x", u"X" });
    form->Removeduplicates1->Click();
    EXPECT_EQ(Lines(form->mmResults->GetLines()), (std::vector<String> { u"x" }));
}

// Emptying deletes the results at once when a save holds them (or there are
// none); results not saved go only when the user agrees.
TEST_F(MainWindowCaptureUi, EmptyingAsksBeforeDeletingResultsNotSaved)
{
    testsupport::TempDir dir;
    const std::filesystem::path saved = dir / "saved.csv";
    struct Case {
        const char* name;
        std::vector<String> lines;
        bool saveFirst;
        std::optional<TModalResult> answer; // none: nothing is asked
        bool emptied;
    } const cases[] = {
        { "not saved, OK", { u"one", u"two" }, false, mrOk, true },
        { "not saved, Cancel", { u"one", u"two" }, false, mrCancel, false },
        { "saved", { u"one", u"two" }, true, std::nullopt, true },
        { "only the start-up line", { TfrmMyBrowser::ResultsPlaceholder }, false, std::nullopt, true },
    };
    for (TComponent* trigger : { static_cast<TComponent*>(form->ToolButton7), static_cast<TComponent*>(form->Emptydatagrid1) })
        for (const Case& c : cases) {
            SCOPED_TRACE(StringToUtf8(trigger->GetName()) + ", " + c.name);
            SetLines(form->mmResults, c.lines);
            if (c.saveFirst) {
                std::filesystem::remove(saved);
                TDialogAnswers answers;
                answers.Answer(mrOk, Utf8ToString(saved.string()));
                form->ToolButton2->Click();
                ASSERT_TRUE(std::filesystem::exists(saved));
            }
            TotalEmails = 12;
            form->SIemailNb->SetCaption(u"12");
            TDialogAnswers answers;
            if (c.answer)
                answers.Answer(*c.answer);
            if (auto* b = dynamic_cast<TToolButton*>(trigger))
                b->Click();
            else
                static_cast<TMenuItem*>(trigger)->Click();
            if (c.answer) {
                ASSERT_EQ(answers.Count(), 1);
                EXPECT_EQ(answers.Last().Text, u"Delete the results (2 lines)? They have not been saved.");
                EXPECT_EQ(answers.Last().Buttons, (std::vector<String> { u"OK", u"Cancel" }));
                EXPECT_EQ(answers.Last().DefaultButton, u"Cancel");
            } else {
                EXPECT_EQ(answers.Count(), 0);
            }
            EXPECT_EQ(Lines(form->mmResults->GetLines()), c.emptied ? std::vector<String> {} : c.lines);
            EXPECT_EQ(TotalEmails, c.emptied ? 0 : 12);
            EXPECT_EQ(form->SIemailNb->GetCaption(), c.emptied ? u"0" : u"12");
            if (c.emptied) {
                EXPECT_EQ(form->tbResults->GetCaption(), u"Results (0 lines)");
                EXPECT_EQ(form->EdNumberofLeads->GetText(), u"0 Lines in Results");
            }
        }
}

TEST_F(MainWindowCaptureUi, SaveWritesTheLinesWithCrLfInUtf8WithoutBom)
{
    testsupport::TempDir dir;
    const std::vector<String> lines = { u"\"Caf\u00e9 M\u00fcller\",\"2000\"", u"", u"\"\U0001F600\",\"x\"", u"plain" };
    SetLines(form->mmResults, lines);
    const std::filesystem::path file = dir / "out.csv";
    TDialogAnswers answers;
    answers.Answer(mrOk, Utf8ToString(file.string()));
    form->ToolButton2->Click();

    ASSERT_EQ(answers.Count(), 1);
    const TDialogRecord& dialog = answers.Last();
    EXPECT_EQ(dialog.Kind, TDialogKind::SaveFile);
    EXPECT_EQ(dialog.Caption, u"Save data as...");
    EXPECT_EQ(dialog.Filter, u"CSV database or excel text file|*.csv|Text file|*.txt");
    EXPECT_EQ(dialog.Value, u"qtx1.csv");
    std::string expected;
    for (const String& line : lines)
        expected += StringToUtf8(line) + "\r\n";
    EXPECT_EQ(ReadBytes(file), expected);
}

TEST_F(MainWindowCaptureUi, SaveCancelledOrFailing)
{
    testsupport::TempDir dir;
    SetLines(form->mmResults, { u"one" });
    {
        TDialogAnswers answers;
        answers.Answer(mrCancel);
        form->ToolButton2->Click();
        EXPECT_EQ(answers.Count(), 1);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    {
        // A full disk: the file opens but the lines cannot be written.
        TDialogAnswers answers;
        answers.Answer(mrOk, u"/dev/full").Answer(mrYes); // it exists: replace it
        form->ToolButton2->Click();
        ASSERT_EQ(answers.Count(), 3);
        EXPECT_EQ(answers.Last().Kind, TDialogKind::MessageDlg);
        EXPECT_EQ(answers.Last().Text, u"Data cannot be saved!\r");
    }
}

// The CSV save and the workbook save share one dialog; neither inherits the
// other's title, file types, extension or file name, in either order.
TEST_F(MainWindowCaptureUi, EachSaveAsksForItsOwnKindOfFile)
{
    testsupport::TempDir dir;
    SetLines(form->mmResults, { u"\"Acme\",\"2000\"" });
    form->ToolButton3Click(form->ToolButton3);
    const String workbook = Utf8ToString((dir / "out.xlsx").string());
    const String text = Utf8ToString((dir / "results.csv").string());
    const String excelTitle = u"Save to EXCEL, Salvare, guardar, sauvegarder... (Please add extension XLS or XLSX)";
    const String csvTitle = u"Save data as...";
    const String csvFilter = u"CSV database or excel text file|*.csv|Text file|*.txt";
    struct Step {
        const char* name;
        TToolButton* TfrmMyBrowser::*button;
        TModalResult answer;
        String chosen;
        // What the dialog offers.
        String title, filter, defaultExt, offered;
    } const steps[] = {
        { "workbook first", &TfrmMyBrowser::ToolButton5, mrOk, workbook, excelTitle, u"Excel file|*.xls*|", u".xlsx",
            u"qtx1.xlsx" },
        { "CSV after a workbook", &TfrmMyBrowser::ToolButton2, mrOk, text, csvTitle, csvFilter, u".csv", u"qtx1.csv" },
        { "workbook again", &TfrmMyBrowser::ToolButton5, mrCancel, {}, excelTitle, u"Excel file|*.xls*|", u".xlsx",
            workbook },
        { "CSV after a cancelled workbook", &TfrmMyBrowser::ToolButton2, mrCancel, {}, csvTitle, csvFilter, u".csv",
            text },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        TDialogAnswers answers;
        answers.Answer(step.answer, step.chosen);
        (form->*step.button)->Click();
        ASSERT_GE(answers.Count(), 1);
        const TDialogRecord& dialog = answers.Shown()[0];
        EXPECT_EQ(dialog.Kind, TDialogKind::SaveFile);
        EXPECT_EQ(dialog.Caption, step.title);
        EXPECT_EQ(dialog.Filter, step.filter);
        EXPECT_EQ(dialog.DefaultExt, step.defaultExt);
        EXPECT_EQ(dialog.Value, step.offered);
        EXPECT_EQ(answers.Count(), 1) << "the save reported an error";
    }
    EXPECT_EQ(ReadBytes(dir / "out.xlsx").substr(0, 2), "PK") << "not a workbook";
    EXPECT_EQ(ReadBytes(dir / "results.csv"), "\"Acme\",\"2000\"\r\n");
}

// The spreadsheet view keeps its cells, the user's edits among them, while
// the results stay as they were when it was filled. Changed results fill it
// again when it is shown: at once where nothing was edited or the edits
// were saved with the workbook, else only when the user agrees.
TEST_F(MainWindowCaptureUi, TheSpreadsheetViewKeepsItsEditsUntilTheUserLetsThemGo)
{
    testsupport::TempDir dir;
    TDedOzovedUrad* grid = form->sgExcel;
    const auto show = [&](TTabSheet* tab) {
        const TRect r = form->PageControl1->TabRect(tab->GetTabIndex());
        Headless::Click(form->PageControl1->ClientToScreen({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }));
        Pump();
        ASSERT_EQ(form->PageControl1->GetActivePage(), tab);
    };
    const auto showAgain = [&] {
        show(form->tbResults);
        show(form->tbSaveToExcel);
    };
    // Types over the first cell of a row, as a user does.
    const auto edit = [&](int row, const String& text) {
        const TRect r = grid->CellRect(0, row);
        Headless::Click(grid->ClientToScreen({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }));
        Pump();
        Headless::Type(text);
        Headless::Key(VK_RETURN);
        Pump();
        ASSERT_EQ(grid->GetCells(0, row), text);
    };
    const String refill = u"The results have changed since this view was filled. Fill it again and lose the edits made "
                          u"in it?";
    SetLines(form->mmResults, { u"\"Acme\",\"2000\"", u"\"Bolt\",\"3000\"" });
    TDialogAnswers answers;
    show(form->tbSaveToExcel);
    ASSERT_EQ(grid->GetCells(0, 1), u"Bolt");
    edit(0, u"zed");

    showAgain();
    EXPECT_EQ(grid->GetCells(0, 0), u"zed") << "the results did not change";
    EXPECT_EQ(answers.Count(), 0);

    form->mmResults->GetLines()->Add(u"\"Crane\",\"4000\"");
    answers.Answer(mrNo);
    showAgain();
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().Text, refill);
    EXPECT_EQ(answers.Last().DefaultButton, u"&No");
    EXPECT_EQ(grid->GetCells(0, 0), u"zed");
    EXPECT_EQ(grid->GetRowCount(), 2);

    answers.Answer(mrYes);
    showAgain();
    ASSERT_EQ(answers.Count(), 2) << "asked again while the view holds the edit";
    EXPECT_EQ(grid->GetCells(0, 0), u"Acme");
    EXPECT_EQ(grid->GetCells(0, 2), u"Crane");

    // Nothing edited: filled again without a word.
    form->mmResults->GetLines()->Add(u"\"Drill\",\"5000\"");
    showAgain();
    EXPECT_EQ(answers.Count(), 2);
    EXPECT_EQ(grid->GetCells(0, 3), u"Drill");

    // An edit saved with the workbook is not lost by a fill.
    edit(1, u"yew");
    answers.Answer(mrOk, Utf8ToString((dir / "edited.xlsx").string()));
    form->ToolButton5->Click();
    ASSERT_EQ(answers.Count(), 3);
    form->mmResults->GetLines()->Add(u"\"Eel\",\"6000\"");
    showAgain();
    EXPECT_EQ(answers.Count(), 3);
    EXPECT_EQ(grid->GetCells(0, 1), u"Bolt");
    EXPECT_EQ(grid->GetCells(0, 4), u"Eel");
}

// Both saves ask before they replace a file: No keeps it byte for byte and
// the dialog asks for another name; Yes replaces it.
TEST_F(MainWindowCaptureUi, ASaveOverAnExistingFileAsksFirst)
{
    testsupport::TempDir dir;
    SetLines(form->mmResults, { u"\"Acme\",\"2000\"" });
    form->ToolButton3Click(form->ToolButton3);
    struct Case {
        const char* name;
        TToolButton* TfrmMyBrowser::*button;
        const char* file;
    } const cases[] = {
        { "text", &TfrmMyBrowser::ToolButton2, "older.csv" },
        { "workbook", &TfrmMyBrowser::ToolButton5, "older.xlsx" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir / c.file;
        const String name = Utf8ToString(file.string());
        std::ofstream(file, std::ios::binary) << "older lines\r\n";
        {
            TDialogAnswers answers;
            answers.Answer(mrOk, name).Answer(mrNo);
            (form->*c.button)->Click();
            ASSERT_EQ(answers.Count(), 3);
            const TDialogRecord& asked = answers.Shown()[1];
            EXPECT_EQ(asked.Kind, TDialogKind::MessageBox);
            EXPECT_EQ(asked.Caption, u"Confirm Save As");
            EXPECT_EQ(asked.Text, name + u" already exists.\nDo you want to replace it?");
            EXPECT_EQ(asked.DefaultButton, u"&No");
            EXPECT_EQ(answers.Shown()[2].Kind, TDialogKind::SaveFile) << "the dialog asks again";
            EXPECT_EQ(ReadBytes(file), "older lines\r\n");
        }
        {
            TDialogAnswers answers;
            answers.Answer(mrOk, name).Answer(mrYes);
            (form->*c.button)->Click();
            EXPECT_EQ(answers.Count(), 2) << "no error";
            EXPECT_NE(ReadBytes(file), "older lines\r\n");
        }
    }
}

// A save that fails part way (the disk fills) reports the failure and
// leaves the file that was there as it was.
TEST_F(MainWindowCaptureUi, AFailedSaveKeepsTheOldFile)
{
    testsupport::TempDir dir;
    const std::filesystem::path file = dir / "out.csv";
    std::ofstream(file, std::ios::binary) << "older lines\r\n";
    std::vector<String> lines(200, String(u"\"A line long enough to pass the size limit of the file system\""));
    SetLines(form->mmResults, lines);
    // Files may grow to 4 KB only, as on a full disk.
    struct TFileSizeLimit {
        rlimit Saved {};
        void (*Signal)(int) { nullptr };
        TFileSizeLimit()
        {
            getrlimit(RLIMIT_FSIZE, &Saved);
            Signal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = Saved;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~TFileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &Saved);
            std::signal(SIGXFSZ, Signal);
        }
    };
    {
        TFileSizeLimit full;
        TDialogAnswers answers;
        answers.Answer(mrOk, Utf8ToString(file.string())).Answer(mrYes); // replace it
        form->ToolButton2->Click();
        ASSERT_EQ(answers.Count(), 3);
        EXPECT_EQ(answers.Last().Text, u"Data cannot be saved!\r");
    }
    EXPECT_EQ(ReadBytes(file), "older lines\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

// Freed memory goes back to the system: the pages of a freed area in the
// middle of the heap are released.
TEST_F(MainWindowCaptureUi, TrimWorkingSetReturnsFreedPages)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory itself";
#endif
    auto residentPages = [] {
        long size = 0, resident = 0;
        std::ifstream("/proc/self/statm") >> size >> resident;
        return resident;
    };
    std::vector<char*> blocks;
    for (int i = 0; i < 16384; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(4000)));
        std::memset(blocks.back(), 1, 4000);
    }
    // The last block keeps the freed ones from the top of the heap, which
    // free() would give back by itself.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        std::free(blocks[i]);
    const long before = residentPages();
    form->TrimWorkingSet();
    const long after = residentPages();
    std::free(blocks.back());
    EXPECT_LT(after, before - 8192) << "of some 16,000 freed pages, most are returned";
}

TEST_F(MainWindowCaptureUi, PumpingDelayDispatchesMessagesAndSurvivesTheTickWrap)
{
    // Start just before the 32-bit tick counter wraps.
    session.Clock().Set((UInt64(1) << 32) - 300);
    int fired = 0;
    TTimer timer(form);
    timer.SetInterval(100);
    timer.OnTimer = [&](TObject*) { ++fired; };
    const UInt64 start = GetTickCount64();
    form->PumpingDelay(1000);
    const UInt64 elapsed = GetTickCount64() - start;
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LT(elapsed, 1100u);
    EXPECT_GE(fired, 9);
}

} // namespace
