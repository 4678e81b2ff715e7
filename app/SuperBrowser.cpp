/*
 * Crawls a paginated listing directory inside the embedded web view, entirely on the GUI thread.
 * StartParsingAUYP runs ParsePage, which colours the page, optionally gathers listing-id=e-mail
 * pairs, and feeds each card, read through synchronous scripts, to the listing parser, appending
 * result lines to the attached memo. TurntoNextPageAUYP then follows the "Next" link through
 * MoveToNextPage and LoadNextPage and calls StartParsingAUYP again, so each page adds a nesting
 * level. Every script and load waits against a deadline recomputed from AnswerLimitMs and fTimer
 * while pumping messages, so bStop can change during any wait. Failures go through
 * StopWithFailure, which records the reason before setting bStop.
 */
#include "app/SuperBrowser.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "app/CaptureGlobals.h"
#include "app/Pcre.h"
#include "app/SiteAddresses.h"
#include "app/SplashScreen.h"
#include "app/TextRoutines.h"
#include "app/YellowPagesAUentry.h"
#include "foundation/VuzErazs.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Memo.h"

QT_PUBLISHED(TSuperBrowser, QT_PROP(fInnerHtml), QT_PROP(fInnerText), QT_PROP(fListingEmails),
    QT_PROP(MemoAttached), QT_PROP(bStop), QT_PROP(bComplete), QT_PROP(sNextPageURL), QT_PROP(sPageNumber),
    QT_PROP(Editattached), QT_PROP(fTimer), QT_PROP(fStartPage), QT_PROP(fDoEmails))

namespace {

// The site root that DecodeNextPageLink puts before a decoded address (the
// other directory whose next-page links carry it Base64-encoded).
const String OtherDirectorySiteRoot = u"https://www.listings-two.example";

// CardCount, CardScript and ReadCard all query this same selector afresh, so a card index is its
// position in document order at the moment each script runs.
const String CardSelector = u"document.querySelectorAll('div[class*=\"MuiPaper-rounded\"]')";

// For index 3 and member "innerText" the script returns the fourth matching card's innerText.
String CardScript(int index, const String& member)
{
    return u"function myFunction() {return " + CardSelector + u"[" + IntToStr(index) + u"]." + member
        + u";} myFunction();";
}

// Blocks the thread without processing messages, so the page and the UI stay frozen for the whole
// pause.
void PlainSleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Decodes a run of "%XX" bytes; a byte that is not part of valid UTF-8 keeps
// its escape (escapes[i] is the source text of bytes[i]).
void FlushEscapedBytes(String& out, std::vector<std::uint8_t>& bytes, std::vector<String>& escapes)
{
    // Decodes greedily from the front. When DecodeUtf8Char accepts a sequence at `at`, its code
    // point is appended and its whole length skipped. Otherwise only that one byte's escape text
    // is restored, and decoding retries at the next byte.
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t cp = 0;
        std::size_t length = 1;
        if (DecodeUtf8Char(bytes.data() + at, bytes.size() - at, cp, length)) {
            AppendCodePoint(out, cp);
            at += length;
        } else {
            out += escapes[at];
            ++at;
        }
    }
    // Both buffers are emptied, so the next run of escapes starts fresh and the two vectors stay
    // index-aligned.
    bytes.clear();
    escapes.clear();
}

} // namespace

// The default is a 60 s wait; with fTimer at 5 the limit in force is 65 000 ms.
unsigned TSuperBrowser::AnswerLimitMs = 60000;

namespace {

String NextPageFailure(const String& address, const String& reason)
{
    return u"The next page could not be loaded: " + address + u" (" + reason + u")";
}

// The reason of a failed navigation, from the web view's error status.
String NavigationErrorText(std::int32_t status)
{
    // Statuses not listed here (0, 16 and anything above 18) fall through to the generic "error N"
    // text.
    switch (status) {
    case 1: case 2: case 3: case 4: case 5: return u"the server's certificate is not valid";
    case 6: return u"the server cannot be reached";
    case 7: return u"the connection timed out";
    case 8: return u"the server's answer is not valid";
    case 9: case 10: return u"the connection was closed";
    case 11: return u"the network is disconnected";
    case 12: return u"the connection was refused";
    case 13: return u"the host name is unknown";
    case 14: return u"the loading was cancelled";
    case 15: return u"the redirection failed";
    case 17: case 18: return u"the server asks for credentials";
    default: return u"error " + IntToStr(status);
    }
}

// The HTTP status of the loaded document (0 when the browser cannot tell).
const String ResponseStatusScript = u"(function(){var e=performance.getEntriesByType('navigation')[0];"
                                    u"return e&&e.responseStatus?e.responseStatus:0;})();";

} // namespace

// Creating the list up front means GetfListingEmails never returns null, even when no list is
// attached.
TSuperBrowser::TSuperBrowser(TComponent* AOwner)
    : TLumWebBrowser(AOwner), m_ownListingEmails(std::make_unique<TStringList>())
{
}

TSuperBrowser::~TSuperBrowser() = default;

TStrings* TSuperBrowser::GetfListingEmails() const
{
    // An attached list takes precedence; attaching null falls back to the browser's own list.
    return _fListingEmails ? _fListingEmails : m_ownListingEmails.get();
}

unsigned TSuperBrowser::WaitLimitMs() const
{
    // fTimer is an 8-bit value, so the scrape interval adds at most 255 000 ms.
    return AnswerLimitMs + unsigned(_fTimer) * 1000u;
}

std::function<std::chrono::steady_clock::time_point()> TSuperBrowser::WaitDeadline(
    std::chrono::steady_clock::time_point start) const
{
    // Read as the wait goes: a limit changed meanwhile applies to the wait
    // already under way.
    return [this, start] { return start + std::chrono::milliseconds(WaitLimitMs()); };
}

void TSuperBrowser::SleepScaled(int baseMs) const
{
    // With fTimer at 3 and a base of 100 this sleeps 300 ms; with fTimer at 0 it sleeps the base
    // 100 ms.
    PlainSleep(_fTimer == 0 ? baseMs : int(_fTimer) * baseMs);
}

String TSuperBrowser::ExecuteJavaScriptSync(const String& AScript)
{
    ILumCustomWebBrowser* platform = GetWebBrowser();
    // Without a platform browser there is nothing to run, and the empty result reads as "no
    // answer" to callers.
    if (!platform)
        return {};
    // An answer that comes after the wait has given up lands in the holder
    // the completion shares and is dropped with it.
    auto answer = std::make_shared<std::optional<String>>();
    platform->ExecuteJavaScript(
        AScript,
        [answer](const String& value) {
            // Only the first answer is kept, so a repeated completion cannot overwrite it.
            if (!*answer)
                *answer = value;
        },
        {});
    const auto deadline = WaitDeadline(std::chrono::steady_clock::now());
    // The loop ends on an answer or at the deadline. The deadline is re-read on every turn, so a
    // changed fTimer moves it.
    while (!*answer && std::chrono::steady_clock::now() < deadline()) {
        Application->ProcessMessages();
        if (!*answer)
            WaitForMessagesUntil(deadline());
    }
    // No answer gives empty text, which RunScript and DecodeScriptValue both treat as no value.
    return answer->value_or(String());
}

void TSuperBrowser::DoNavigateComplete(TLumCustomWebBrowserNavigateCompleteParams& Params)
{
    // The counter moves before the base handler runs, so LoadNextPage's wait loop sees this
    // completion and can read its outcome from m_lastNavigation.
    ++m_navigationsCompleted;
    m_lastNavigation = Params;
    TLumWebBrowser::DoNavigateComplete(Params);
}

void TSuperBrowser::RunScript(const String& script)
{
    // An answer made only of whitespace counts as no answer.
    if (Trim(ExecuteJavaScriptSync(script)).empty())
        throw EScriptNoValue(u"The page gave no answer to a script of the capture.");
}

String TSuperBrowser::RunScriptValue(const String& script)
{
    return DecodeScriptValue(ExecuteJavaScriptSync(script));
}

void TSuperBrowser::StopWithFailure(const String& reason)
{
    // The reason is stored before the flag is set, so MoveToNextPage sees it and does not
    // overwrite the caption with "No more data to collect!".
    m_crawlFailure = reason;
    _bStop = true;
    StopLoading();
    SetMainFormCaption(reason);
}

void TSuperBrowser::StartParsingAUYP()
{
    // Checked first, so a STOP pressed during the previous page's pauses ends the recursion here.
    if (_bStop) {
        SetMainFormCaption(u" STOP pressed! Process Complete...");
        return;
    }
    try {
        ParsePage();
    } catch (const EScriptNoValue&) {
        StopWithFailure(u"The page did not answer within " + IntToStr(int(WaitLimitMs() / 1000)) + u" seconds: "
            + GetURL());
        return;
    }
    // This call comes back into StartParsingAUYP, so the stack grows by one level for each page
    // read.
    TurntoNextPageAUYP();
}

void TSuperBrowser::ParsePage()
{
    SleepScaled(100);
    RunScript(u"function myFunction() {document.body.style.backgroundColor = \"LemonChiffon\";} myFunction();");
    // The pairs are gathered before any card is read, because ReadCard hands the current list to
    // each listing's parser.
    if (_fDoEmails)
        CollectListingsAndEmails();
    // Every card the page holds, the last one first; a page may hold more
    // cards than a fixed count would reach.
    for (int i = CardCount() - 1; i >= 0; --i) {
        // The flag is checked between cards; a card already being read finishes first.
        if (_bStop)
            break;
        ReadCard(i);
    }
    SleepScaled(1000);
}

int TSuperBrowser::CardCount()
{
    const String count = RunScriptValue(u"function myFunction() {return " + CardSelector + u".length;} myFunction();");
    // A non-numeric answer gives 0 and a negative one is clamped to 0, so such a page reads no
    // cards.
    return std::max(0, StrToIntDef(count, 0));
}

void TSuperBrowser::ReadCard(int index)
{
    SleepScaled(50);
    RunScript(u"var allLeads = " + CardSelector + u";{allLeads[" + IntToStr(index)
        + u"].style.backgroundColor = \"Gold\";};");
    const String markup = RunScriptValue(CardScript(index, u"innerHTML"));
    const String text = RunScriptValue(CardScript(index, u"innerText"));
    // The literal text "null" comes from DecodeScriptValue when the script returned JSON null.
    if (text == u"null")
        return; // no card with this index
    String line;
    int emails = 0;
    {
        // The parser receives the card's text followed by its markup. Its result line and e-mail
        // count are copied out before it goes out of scope.
        TYellowPagesAUentry entry(text + markup);
        entry.Setfbstop(_bStop);
        entry.SetfAllEmails(GetfListingEmails()->GetText());
        entry.SetfObjectDoesEmails(_fDoEmails);
        entry.SetfNbEmails(0);
        entry.Execute();
        line = entry.GetResultLine();
        emails = entry.GetfNbEmails();
    }
    // Indices 0, 5, 10 and so on also recolour the page. Since cards are read last first, this
    // happens on the way down.
    if (index % 5 == 0)
        RunScript(u"document.body.style.backgroundColor = \"Lavender\";");
    TotalEmails += emails;
    SetEmailBadgeCaption(u"Emails: " + IntToStr(TotalEmails));
    // A card counts its e-mails even when the parser produced no result line.
    if (line.empty())
        return;
    // A null memo is ignored by AppendResultLine.
    AppendResultLine(_fmemo, line);
    PlainSleep(50);
    RunScript(u"document.body.style.backgroundColor = \"HoneyDew\";");
}

void TSuperBrowser::AppendResultLine(TCustomMemo* memo, const String& line)
{
    if (!memo)
        return;
    TMemoStrings* lines = memo->GetMemoLines();
    // The match ignores letter case, so "ABC Plumbing" and "abc plumbing" count as one line.
    if (lines->IndexOfSameButLetterCase(line) >= 0)
        return;
    lines->Add(line);
    // Adding leaves the caret at the end of the long new line, which would
    // scroll the memo to the lines' tails: show their starts instead.
    memo->SetCaretPos({ 0, lines->GetCount() - 1 });
}

String TSuperBrowser::NextPageLinkMarkup()
{
    // Returns the outerHTML of the first outlined button whose innerText is exactly "Next". The
    // function returns nothing when there is no such button.
    String n = RunScriptValue(
        u"function myFunction() {var allLeads = document.querySelectorAll('a[class*=\"MuiButton-outlined\"]');"
        u"for (let i = 0; i < allLeads.length; i++){let str = allLeads[i]; if (str.innerText==\"Next\")"
        u"{return str.outerHTML;}}}; myFunction();");
    // URL escapes are decoded before HTML entities.
    n = DecodeHTMLText(DecodeURLText(n));
    n = StringReplace(n, u"&amp;", u"&", rfReplaceAll);
    return StringReplace(n, u"amp;", u"&", rfReplaceAll);
}

void TSuperBrowser::TurntoNextPageAUYP()
{
    if (_bStop)
        return;
    bool goOn = false;
    try {
        // A missing script answer here stops the crawl with the reason; goOn then stays false.
        goOn = MoveToNextPage();
    } catch (const EScriptNoValue&) {
        StopWithFailure(u"The page did not answer within " + IntToStr(int(WaitLimitMs() / 1000)) + u" seconds: "
            + GetURL());
    }
    if (!goOn)
        return;
    SleepScaled(1000);
    StartParsingAUYP();
}

bool TSuperBrowser::MoveToNextPage()
{
    const String next = NextPageLinkMarkup();
    // Group 1 is the path, group 4 the page number. For markup holding "/find/plumbers/page-3",
    // group 1 is "/find/plumbers/page-3" and group 4 is "3"; the lazy ".+?" stops at the first
    // page marker.
    TPcreRegex link(u"(\\/(search|find)\\/.+?(page\\-|pageNumber\\=)(\\d+))");
    link.SetSubject(next);
    if (link.Match()) {
        // The group starts with "/", so the address has two slashes after the host.
        const String address = DirectorySiteRoot() + u"/" + link.Group(1);
        // The number is recorded before loading, so it names the requested page even when the load
        // fails.
        _sPageNumber = link.Group(4);
        // A server that ignores the page number links a page to itself:
        // reading it again would never end.
        if (address == GetURL())
            StopWithFailure(NextPageFailure(address, u"it is the page just read"));
        else if (LoadNextPage(address))
            SleepScaled(200);
    } else {
        // No link is a normal end and leaves no failure reason.
        _bStop = true;
    }
    if (_bStop) {
        // The caption is set after a normal end and after a STOP, but not when StopWithFailure
        // already put its reason there.
        if (m_crawlFailure.empty())
            SetMainFormCaption(u"No more data to collect!");
        return false;
    }
    return true;
}

bool TSuperBrowser::LoadNextPage(const String& address)
{
    SetURL(address);
    // A navigation still under way when this one started has completed (as
    // cancelled) by now: the next completion is this one's.
    const unsigned before = m_navigationsCompleted;
    const auto deadline = WaitDeadline(std::chrono::steady_clock::now());
    while (m_navigationsCompleted == before) {
        // A STOP during the load returns false without recording a failure.
        if (_bStop)
            return false;
        if (std::chrono::steady_clock::now() >= deadline()) {
            StopWithFailure(NextPageFailure(address,
                u"no answer within " + IntToStr(int(WaitLimitMs() / 1000)) + u" seconds"));
            return false;
        }
        Application->ProcessMessages();
        // Checking again after pumping messages avoids blocking when the completion has just been
        // delivered.
        if (m_navigationsCompleted == before && !_bStop)
            WaitForMessagesUntil(deadline());
    }
    if (_bStop)
        return false;
    if (!m_lastNavigation.Success) {
        // A failed navigation's status code is turned into a readable reason.
        StopWithFailure(NextPageFailure(address, NavigationErrorText(m_lastNavigation.ErrorCode)));
        return false;
    }
    // An error page of the server loads like any page: its status tells.
    const int status = StrToIntDef(RunScriptValue(ResponseStatusScript), 0);
    // For example, a 404 page stops the crawl with "HTTP status 404".
    if (status >= 400) {
        StopWithFailure(NextPageFailure(address, u"HTTP status " + IntToStr(status)));
        return false;
    }
    return true;
}

void TSuperBrowser::CollectListingsAndEmails()
{
    // The unique_ptr owns the popup, so it is destroyed when this step returns or throws.
    std::unique_ptr<TfrmSplashScreen> popup(new TfrmSplashScreen(Application));
    popup->lblTitle->SetCaption(u"QTX Digging");
    popup->lbURL->SetCaption(u"Analyzing current page...");
    popup->Show();
    // Unlike RunScript, an empty answer here is ignored.
    ExecuteJavaScriptSync(u"document.body.style.backgroundColor = \"PapayaWhip\"");

    // The page's data may arrive late: poll it, at most 26 times. The text is
    // the answer of an earlier pass's script; a completion may still come in
    // after this step has ended, so it writes into a shared holder.
    auto pageText = std::make_shared<String>();
    // Each pass sleeps 1 s, so when "aboutId" never appears this step takes at least 26 s.
    for (int pass = 0; pass < 26; ++pass) {
        PlainSleep(1000);
        Application->ProcessMessages();
        // The answer arrives asynchronously during a later pass's ProcessMessages call.
        ExecuteJavaScript(u"function GetHTML(){return unescape(document.documentElement.innerHTML);} GetHTML();",
            [pageText](const String& value) {
                try {
                    *pageText = DecodeScriptValue(value);
                } catch (const EScriptNoValue&) {
                    // no answer: the next pass asks again
                }
            });
        if (pageText->find(u"aboutId") != String::npos)
            break;
    }

    const std::vector<String> pairs = ListingEmailPairs(*pageText);
    TStrings* list = GetfListingEmails();
    list->BeginUpdate();
    // The previous page's pairs are discarded even when this page yields none.
    list->Clear();
    for (const String& pair : pairs) {
        list->Add(pair);
        // Every pair holds "=", so the popup receives the e-mail part.
        popup->SetEmails(pair.substr(pair.find(u'=') + 1));
    }
    list->EndUpdate();
}

std::vector<String> TSuperBrowser::ListingEmailPairs(const String& pageText)
{
    // Where each record starts; a record ends where the next one starts.
    std::vector<std::size_t> starts;
    TPcreRegex start(u"\\{\"aboutId\":\"", pcoCaseless);
    start.SetSubject(pageText);
    // The offsets are collected in text order, which the slicing below relies on.
    for (bool found = start.Match(); found; found = start.MatchAgain())
        starts.push_back(std::size_t(start.MatchedOffset()));

    std::vector<String> pairs;
    TPcreRegex record(u"{\"aboutId\":\".+\"listingId\":\"(\\d+)\".+\"primaryEmail\":\"(.+)\",.+\"vCitaId\".+}",
        pcoCaseless | pcoMultiLine | pcoUngreedy);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        // With starts at 0 and 500 and text 800 long, the records are [0,500) and [500,800).
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : pageText.size();
        record.SetSubject(pageText.substr(starts[k], end - starts[k]));
        if (record.Match())
            pairs.push_back(record.Group(1) + u"=" + record.Group(2));
    }
    return pairs;
}

String TSuperBrowser::DecodeURLText(const String& text)
{
    String out;
    out.reserve(text.size());
    std::vector<std::uint8_t> bytes;
    std::vector<String> escapes;
    std::size_t i = 0;
    while (i < text.size()) {
        const Char c = text[i];
        // A "%" not followed by two hex digits is copied as it is, unless it is the "%%" pair.
        if (c == u'%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<std::uint8_t>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])));
            escapes.push_back(text.substr(i, 3));
            i += 3;
            continue;
        }
        // Flushing before any literal character means multi-byte UTF-8 forms only from adjacent
        // escapes. For example, "caf%C3%A9+au%%" becomes "café au%".
        FlushEscapedBytes(out, bytes, escapes);
        if (c == u'%' && i + 1 < text.size() && text[i + 1] == u'%') {
            out += u'%';
            i += 2;
        } else {
            out += c == u'+' ? u' ' : c;
            ++i;
        }
    }
    FlushEscapedBytes(out, bytes, escapes);
    return out;
}

String TSuperBrowser::DecodeHTMLText(const String& text)
{
    return HTMLDecode(text);
}

String TSuperBrowser::DecodeScriptValue(const String& json)
{
    std::size_t first = 0, last = json.size();
    // Every character at or below U+0020 (control characters and blanks) is trimmed from both
    // ends.
    while (first < last && json[first] <= u' ')
        ++first;
    while (last > first && json[last - 1] <= u' ')
        --last;
    if (first == last)
        throw EScriptNoValue(u"The page gave no answer to a script of the capture; the capture has been stopped.");
    const String value = json.substr(first, last - first);
    // A quoted value has its quotes removed and its escapes undone; any other value, such as 12 or
    // null, is returned as it is.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return TVuzErazs::UnescapeString(StringView(value).substr(1, value.size() - 2));
    return value;
}

void TSuperBrowser::DocumentComplete(TObject*)
{
    // Blocks for fTimer seconds, or for 1 s when fTimer is 0.
    PlainSleep(_fTimer == 0 ? 1000 : int(_fTimer) * 1000);
}

void TSuperBrowser::GetNextPageURL(const String&)
{
    ExecuteJavaScript(
        u"function myFunction() {return document.getElementById(\"pagination-next\").getAttribute(\"data-pjlb\");} "
        u"myFunction();",
        [this](const String& value) {
            // Quotes are stripped from the raw result before the encoded run is searched.
            const String link = DecodeNextPageLink(StringReplace(value, u"\"", u"", rfReplaceAll));
            if (link.empty()) {
                ShowMessage(u"Pages have been processed!");
                _bStop = true;
                return;
            }
            SetMainFormCaption(u" QTX - Current Page: " + _sPageNumber);
            // Navigates to the next page; the sleep that follows blocks inside this completion.
            SetURL(link);
            PlainSleep(_fTimer == 0 ? 1000 : int(_fTimer) * 1000);
        });
}

String TSuperBrowser::DecodeNextPageLink(const String& text)
{
    // The character class excludes "+", "/" and "=", so the run ends at the first of these.
    const String run = PcreFirstGroup(text, u"([A-Za-z\\d]{20,})");
    if (run.empty())
        return {};
    const TBytes bytes = Base64DecodeTolerant(run);
    // The decoded bytes are read as UTF-8 and appended to OtherDirectorySiteRoot.
    return OtherDirectorySiteRoot + Utf8ToString(bytes.data(), bytes.size());
}

void TSuperBrowser::GetNextPageNumberFromURL()
{
    // For "...?page=7&x" the page number is "7".
    _sPageNumber = PcreFirstGroup(_sNextPageURL, u"page=(\\d+)", pcoCaseless);
}

void TSuperBrowser::BridgeNav(const String& AMessage)
{
    Navigate(AMessage);
}

void TSuperBrowser::BridgeHTML(const String&)
{
    ShowMessage(u"yeah");
    ExecuteJavaScript(
        u"function GetHTML(){return document.getElementsByClassName(\"bi-list\")[0].innerhtml;} GetHTML();",
        [this](const String& value) { _fInnerHtml = value; });
}

void TSuperBrowser::SetInnerText()
{
    // A missing answer raises EScriptNoValue, which is not caught here.
    _fInnerText = RunScriptValue(u"function GetHTML(){return document.body.innerHTML;} GetHTML();");
}
