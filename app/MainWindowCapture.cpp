// The capture command and the results: the two capture buttons that start
// and stop the crawl, the results memo with its counters, removing duplicate
// lines, emptying the results, saving them as a CSV or text file, the
// spreadsheet view of the results and saving it as an Excel workbook.

#include "app/MainWindow.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <malloc.h>
#include <vector>

#include "app/CaptureGlobals.h"
#include "app/SplashScreen.h"
#include "app/SuperBrowser.h"
#include "app/TextRoutines.h"
#include "grid/core/DedOzovedUrad.h"
#include "richtext/LumSmoothStatusIndicator.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/CollationKey.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"

namespace {

const String StopCaption = u"STOP!";
const String CaptureCaption = u"Fast Capture";
const String CaptureEmailsCaption = u"NEW! Capture Emails";

// Image indexes of a capture button: running and idle.
constexpr int CaptureRunningImage = 0;
constexpr int CaptureIdleImage = 8;

String LineCountText(int count) { return IntToStr(count); }

// Stands between the fields of a result line while the grid is filled.
constexpr Char ExcelViewDelimiter = u'\u00A4';

// The crawl browser; a capture cannot run without it.
TSuperBrowser& CrawlBrowser(TfrmMyBrowser& form)
{
    if (!form.Browser)
        throw EInvalidOperation(u"The browser has not been created");
    return *form.Browser;
}

// Steps before the capture proper: which button acts as STOP, the address
// edit, the browser's flags and the navigation buttons.
void BeginCapture(TfrmMyBrowser& form, TToolButton* button)
{
    form.ToolBtnStop->SetEnabled(true);
    EmailMode = button == form.btnCaptEmails;
    form.btnCapture->SetEnabled(!EmailMode);
    form.btnCaptEmails->SetEnabled(EmailMode);
    TSuperBrowser& browser = CrawlBrowser(form);
    if (TCustomEdit* edit = browser.GetAttachedEdit())
        edit->SetText(browser.GetURL());
    browser.SetfTimer(ScrapeInterval);
    browser.SetbStop(false);
    browser.SetbComplete(false);
    browser.ClearCrawlFailure();
    form.StatusBar1->SetSimplePanel(false);
    form.ToolbtnBack->SetEnabled(false);
    form.ToolBtnForward->SetEnabled(false);
    form.ToolBtnStop->SetEnabled(true);
    button->SetImageIndex(CaptureRunningImage);
}

// A button's width follows its caption; the bar's other controls follow
// the buttons, so none is left lying over one.
void SetCaptureCaption(TfrmMyBrowser& form, TToolButton* button, const String& caption)
{
    button->SetCaption(caption);
    form.LayOutCaptureBar();
}

void ResetEmailCount(TfrmMyBrowser& form)
{
    TotalEmails = 0;
    form.SIemailNb->SetCaption(u"0");
}

// A press on "STOP!": runs nested inside the running capture's message
// pumping and only raises the flags the crawl and the page wait test; the
// capture it stops ends itself once it has unwound.
void StopRunningCapture(TfrmMyBrowser& form)
{
    try {
        StopPressed = true;
        TSuperBrowser& browser = CrawlBrowser(form);
        browser.SetbStop(true);
        browser.StopLoading();
        if (form.StatusPopup)
            form.StatusPopup->Hide();
        Application->ProcessMessages();
    } catch (...) {
    }
}

void EndCapture(TfrmMyBrowser& form, TToolButton* button)
{
    form.ToolbtnBack->SetEnabled(true);
    form.ToolBtnForward->SetEnabled(true);
    form.btnCapture->SetEnabled(true);
    form.btnCaptEmails->SetEnabled(true);
    form.ToolBtnStop->SetEnabled(false);
    StopPressed = false;
    button->SetImageIndex(CaptureIdleImage);
}

// Every line followed by CR LF, in the system code page, without a
// byte-order mark or header. The file is written beside the target and
// renamed over it once complete, so a save that fails keeps the old file.
void SaveResultLines(TStrings* lines, int count, const String& fileName)
{
    String text;
    for (int i = 0; i < count; ++i) {
        text += lines->GetStrings(i);
        text += u"\r\n";
    }
    WriteFileAtomically(fileName, TEncoding::ANSI()->GetBytes(text));
}

// The lines in the locale's order, ignoring case; of lines that differ only
// in letter case the first spelling stays. The collator, ignoring case,
// also takes lines for equal that differ in character width or by an
// invisible character (a soft hyphen, a zero-width space, a control
// character): two different listings, which both stay, the one whose
// case-folded text comes first before the other. A stable sort keeps equal
// lines in their order, so each run of equals starts with its first
// spelling (the same result as adding the lines to a sorted list that
// ignores duplicates, without its cost of one insertion shift per line).
std::vector<String> SortedUniqueLines(TStrings* lines, int count)
{
    std::vector<String> sorted;
    sorted.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        sorted.push_back(lines->GetStrings(i));
    std::stable_sort(sorted.begin(), sorted.end(), [](const String& a, const String& b) {
        const int order = CompareStringLocale(a, b, true);
        return order != 0 ? order < 0 : CaseFolded(a) < CaseFolded(b);
    });
    std::vector<String> unique;
    for (String& line : sorted)
        if (unique.empty() || !SameButLetterCase(unique.back(), line))
            unique.push_back(std::move(line));
    return unique;
}

// Suspends a list's change notifications for one scope.
class TLinesUpdate {
public:
    explicit TLinesUpdate(TStrings* lines) : m_lines(lines) { m_lines->BeginUpdate(); }
    ~TLinesUpdate() { m_lines->EndUpdate(); }
    TLinesUpdate(const TLinesUpdate&) = delete;
    TLinesUpdate& operator=(const TLinesUpdate&) = delete;

private:
    TStrings* m_lines;
};

// Shows the status pop-up for one scope; it is hidden on every path.
class TPopupShown {
public:
    TPopupShown(TfrmSplashScreen* popup, const String& message) : m_popup(popup)
    {
        SetMessages(message);
        if (m_popup)
            m_popup->Show();
    }
    ~TPopupShown()
    {
        try {
            if (m_popup)
                m_popup->Hide();
        } catch (...) {
            // Leaving a pop-up on screen is better than ending the program.
        }
    }
    TPopupShown(const TPopupShown&) = delete;
    TPopupShown& operator=(const TPopupShown&) = delete;
    void SetMessages(const String& text)
    {
        if (m_popup)
            m_popup->lblMessages->SetCaption(text);
    }

private:
    TfrmSplashScreen* m_popup;
};

} // namespace

void TfrmMyBrowser::btnCaptureClick(TObject* Sender)
{
    auto* button = dynamic_cast<TToolButton*>(Sender);
    if (!button)
        return;
    // The press on "STOP!" only asks the capture it runs inside to end: the
    // button reads "STOP!" and the other stays disabled until that capture
    // has unwound and ends itself.
    if (button->GetCaption() == StopCaption) {
        StopRunningCapture(*this);
        return;
    }
    // No capture starts inside another.
    if (IsCapturing())
        return;
    // An error inside the crawl must not leave the buttons as "STOP!" and
    // disabled, nor the stop flag set: the closing steps run on every path,
    // and the error is reported once the window is usable again.
    std::exception_ptr failure;
    try {
        BeginCapture(*this, button);
        RunCapture(button);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        SetCaptureCaption(*this, button, button == btnCaptEmails ? CaptureEmailsCaption : CaptureCaption);
        if (!failure)
            ReportCaptureTotals();
    } catch (...) {
        // The totals are a courtesy; losing them must not skip the next step.
    }
    EndCapture(*this, button);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            Application->HandleException(this);
        }
    }
}

void TfrmMyBrowser::RunCapture(TToolButton* button)
{
    // A stop flag left from before belongs to no capture of this press.
    StopPressed = false;
    SetCaptureCaption(*this, button, StopCaption);
    PageControl1->SetActivePage(tbResults);
    // The spreadsheet view keeps its cells (and the user's edits in them):
    // it is filled again when it is next shown, if the capture changed the
    // results.
    WaitForPageToLoad();
    // Stopped while it waited for the page: nothing to ask, nothing to read.
    if (CaptureStopRequested())
        return;
    TStrings* lines = mmResults->GetLines();
    if (lines->GetCount() > 0 && MessageDlg(u"Empty previous data results first?", mtInformation, mbYesNo, 0) == mrYes) {
        lines->Clear();
        ResetEmailCount(*this);
    }
    // The line the memo starts with is no result, whatever the answer.
    if (ShowsPlaceholder())
        lines->Clear();
    ProcessPageAUYP();
}

bool TfrmMyBrowser::CaptureStopRequested() const
{
    return StopPressed || (Browser && Browser->GetbStop());
}

// The totals; a crawl that stopped on its own says why on a line of its own,
// and so does the status bar, so the box never reads as plain success. A
// capture stopped to close the window ends without them.
void TfrmMyBrowser::ReportCaptureTotals()
{
    const String count = LineCountText(ResultLineCount());
    const String failure = Browser ? Browser->GetCrawlFailure() : String();
    if (!failure.empty()) {
        StatusBar1->SetSimpleText(failure);
        StatusBar1->SetSimplePanel(true);
    }
    if (!m_closeAfterCapture)
        ShowMessage(u"A total of " + count + u" addresses have been scraped!\r"
                    u"Don't forget to eliminate duplicates (small button)!\r"
                    u"or empty the grid with the <- button! \r"
            + (failure.empty() ? String() : failure + u"\r"));
    SetCaption(u"QTX - A total of " + count + u" addresses have been scraped!");
}

void TfrmMyBrowser::ToolBtnStopClick(TObject*)
{
    TSuperBrowser& browser = CrawlBrowser(*this);
    browser.SetbStop(true);
    browser.StopLoading();
    ToolbtnBack->SetEnabled(true);
    ToolBtnForward->SetEnabled(true);
    // A running capture frees its buttons itself once it has ended; freed
    // now, the other one would start a capture inside it.
    if (IsCapturing())
        return;
    btnCapture->SetEnabled(true);
    btnCaptEmails->SetEnabled(true);
}

void TfrmMyBrowser::Memo1Change(TObject* Sender)
{
    if (Sender == mmResults)
        ++m_resultsVersion;
    const String count = LineCountText(ResultLineCount());
    const String text = count + u" Lines in Results";
    EdNumberofLeads->SetText(text);
    StatusBar1->GetPanels()->GetItem(2)->SetText(text);
    tbResults->SetCaption(u"Results (" + count + u" lines)");
}

bool TfrmMyBrowser::ShowsPlaceholder() const
{
    TStrings* lines = mmResults->GetLines();
    return lines->GetCount() == 1 && lines->GetStrings(0) == ResultsPlaceholder;
}

int TfrmMyBrowser::ResultLineCount() const
{
    return ShowsPlaceholder() ? 0 : mmResults->GetLines()->GetCount();
}

bool TfrmMyBrowser::HasUnsavedResults() const
{
    return m_savedVersion != m_resultsVersion && ResultLineCount() > 0;
}

bool TfrmMyBrowser::ChooseSaveFile(TSaveKind& kind, const String& offered)
{
    SaveDialog1->SetTitle(kind.Title);
    SaveDialog1->SetFilter(kind.Filter);
    SaveDialog1->SetDefaultExt(kind.DefaultExt);
    SaveDialog1->SetFileName(offered);
    if (!SaveDialog1->Execute())
        return false;
    kind.FileName = SaveDialog1->GetFileName();
    return true;
}

bool TfrmMyBrowser::SaveResultsAsText()
{
    if (!ChooseSaveFile(m_csvSave, m_csvSave.FileName))
        return false;
    try {
        SaveResultLines(mmResults->GetLines(), ResultLineCount(), m_csvSave.FileName);
    } catch (...) {
        ShowMessage(u"Data cannot be saved!\r");
        return false;
    }
    m_savedVersion = m_resultsVersion;
    return true;
}

void TfrmMyBrowser::ToolButton2Click(TObject*)
{
    SaveResultsAsText();
}

void TfrmMyBrowser::ToolButton3Click(TObject*)
{
    // The grid shows the memo's lines and nothing else: without emptying it
    // first, cells right of a shorter line would keep an earlier fill's
    // fields.
    sgExcel->Clear();
    sgExcel->SetDelimiter(ExcelViewDelimiter);
    const int count = ResultLineCount();
    if (count > 0) {
        // The commas between the quoted fields become character 164, which
        // no field holds; the commas inside fields stay.
        const String fieldBreak = String(u"\"") + ExcelViewDelimiter + u"\"";
        TStrings* lines = mmResults->GetLines();
        String text;
        for (int i = 0; i < count; ++i) {
            text += StringReplace(lines->GetStrings(i), u"\",\"", fieldBreak, rfReplaceAll);
            text += u"\r\n";
        }
        TStringStream stream(text, TEncoding::ANSI());
        sgExcel->LoadFromCSVStream(stream, count, -1);
    }
    NoteViewFilled();
}

std::size_t TfrmMyBrowser::ViewDigest() const
{
    std::size_t digest = std::hash<int> {}(sgExcel->GetRowCount()) * 31 + std::size_t(sgExcel->GetColCount());
    const std::hash<String> hash;
    for (int r = 0; r < sgExcel->GetRowCount(); ++r)
        for (int c = 0; c < sgExcel->GetColCount(); ++c)
            digest = (digest ^ hash(sgExcel->GetStoredCell(c, r))) * 0x100000001B3u;
    return digest;
}

void TfrmMyBrowser::NoteViewFilled()
{
    m_viewVersion = m_resultsVersion;
    m_viewDigest = ViewDigest();
}

void TfrmMyBrowser::ToolButton5Click(TObject*)
{
    // Each save asks for its own kind of file: a CSV save before or after
    // this one keeps its own title, types, extension and name. The workbook
    // extension is added to a name typed without one.
    const String offered
        = m_excelSave.FileName.empty() ? ChangeFileExt(m_csvSave.FileName, u".xlsx") : m_excelSave.FileName;
    if (!ChooseSaveFile(m_excelSave, offered))
        return;
    const String fileName = m_excelSave.FileName;
    try {
        TrimWorkingSet();
        TPopupShown shown(StatusPopup, u"The data is being saved...");
        // The pop-up stays a moment, also after a failed save.
        struct TFinalDelay {
            TfrmMyBrowser& Form;
            ~TFinalDelay() { Form.PumpingDelay(1500); }
        } delay { *this };
        sgExcel->SaveToXLS(fileName, false);
        shown.SetMessages(u"The data has been saved to file \r" + fileName + u".");
    } catch (const std::exception& e) {
        // The file and the system's reason on a line of their own, so the
        // user learns which file and why; the name once, where the reason
        // already gives it.
        const auto* failure = dynamic_cast<const Exception*>(&e);
        const String reason = failure ? failure->Message : Utf8ToString(e.what());
        ShowMessage(u"Data cannot be saved to XLS! Is EXCEL installed on your PC? Please make sure this folder is "
                    u"writable first!\r"
            + (reason.find(fileName) != String::npos ? reason : fileName + u": " + reason));
        return;
    }
    // The edits in the view are saved with it; so are the results when the
    // view shows them as they are.
    m_viewDigest = ViewDigest();
    if (m_viewVersion == m_resultsVersion)
        m_savedVersion = m_resultsVersion;
}

void TfrmMyBrowser::ToolButton6Click(TObject*)
{
    // Removing duplicates writes nothing new: results that were saved still
    // count as saved.
    const bool saved = !HasUnsavedResults();
    TStrings* lines = mmResults->GetLines();
    const std::vector<String> unique = SortedUniqueLines(lines, ResultLineCount());
    String text;
    for (const String& line : unique) {
        if (&line != &unique.front())
            text += u"\r\n";
        text += line;
    }
    {
        TLinesUpdate update(lines);
        lines->SetText(text);
    }
    tbResults->SetCaption(u"Results (" + LineCountText(ResultLineCount()) + u" lines)");
    Memo1Change(mmResults);
    if (saved)
        m_savedVersion = m_resultsVersion;
}

void TfrmMyBrowser::ToolButton7Click(TObject*)
{
    if (HasUnsavedResults()
        && MessageDlg(u"Delete the results (" + LineCountText(ResultLineCount()) + u" lines)? They have not been saved.",
               mtConfirmation, mbOKCancel, 0, mbCancel)
            != mrOk)
        return;
    try {
        mmResults->GetLines()->Clear();
        sgExcel->Clear();
        tbResults->SetCaption(u"Results (" + String(u"0") + u" lines)");
        Memo1Change(mmResults);
        ResetEmailCount(*this);
    } catch (...) {
    }
    NoteViewFilled();
}

void TfrmMyBrowser::PageControl1Change(TObject*)
{
    // The view keeps its cells while the results stay as they were when it
    // was filled; edits made in it since are only thrown away when the user
    // agrees.
    if (PageControl1->GetActivePage() == tbSaveToExcel && m_viewVersion != m_resultsVersion
        && (ViewDigest() == m_viewDigest
            || MessageDlg(u"The results have changed since this view was filled. Fill it again and lose the edits "
                          u"made in it?",
                   mtConfirmation, mbYesNo, 0, mbNo)
                == mrYes)) {
        try {
            ToolButton3Click(ToolButton3);
        } catch (...) {
            // A fill that fails leaves the view empty; the results stay.
        }
    }
    sgExcel->AutoSizeColumns(false, 4);
}

bool TfrmMyBrowser::MayCloseWithResults()
{
    if (!HasUnsavedResults())
        return true;
    switch (MessageDlg(u"The results (" + LineCountText(ResultLineCount()) + u" lines) have not been saved. Save them "
                       u"before closing?",
        mtConfirmation, mbYesNoCancel, 0, mbYes)) {
    case mrYes: return SaveResultsAsText();
    case mrNo: return true;
    default: return false;
    }
}

void TfrmMyBrowser::ProcessPageAUYP()
{
    ToolbtnBack->SetEnabled(false);
    ToolBtnForward->SetEnabled(false);
    ToolBtnStop->SetEnabled(true);
    TSuperBrowser& browser = CrawlBrowser(*this);
    browser.SetfDoEmails(EmailMode);
    browser.StartParsingAUYP();
}

void TfrmMyBrowser::WaitForPageToLoad()
{
    TrimWorkingSet();
    Application->ProcessMessages();
    TPopupShown shown(StatusPopup, u"The page is loading...");
    Application->ProcessMessages();
    Application->ProcessMessages();
    WaitScrapeInterval();
    if (CaptureStopRequested())
        return;
    shown.SetMessages(u"Fully loaded");
    PumpUntilCaptureStops(1000);
}

namespace {

// Dispatches messages until `ms` have passed or `done` holds.
void PumpFor(unsigned ms, const std::function<bool()>& done)
{
    // A monotonic 64-bit clock: the wait neither ends early nor hangs when a
    // 32-bit tick counter wraps.
    const UInt64 start = GetTickCount64();
    for (UInt64 elapsed = 0; elapsed <= ms; elapsed = GetTickCount64() - start) {
        Application->ProcessMessages();
        if (done && done())
            return;
        // Steps of 10 ms, the last one only as long as the wait has left.
        Sleep(DWORD(std::min<UInt64>(10, ms - elapsed + 1)));
    }
}

} // namespace

void TfrmMyBrowser::PumpingDelay(unsigned ms) { PumpFor(ms, {}); }

void TfrmMyBrowser::PumpUntilCaptureStops(unsigned ms)
{
    PumpFor(ms, [this] { return CaptureStopRequested(); });
}

void TfrmMyBrowser::WaitScrapeInterval() { PumpUntilCaptureStops(unsigned(ScrapeInterval) * 1000u); }

void TfrmMyBrowser::TrimWorkingSet()
{
    // The allocator keeps freed pages for later; give them back to the system.
    ::malloc_trim(0);
}
