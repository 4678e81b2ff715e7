/*
 * Fetches a list of pages through an internet session and mines each one. CollectData opens one
 * session and walks the items. For each enabled item whose address differs from the previous one,
 * it calls FetchItem, which reads the body into a buffer or a file. ProcessPage then cuts the
 * item's data out between its scan markers and runs CollectImageRefs and CollectHyperlinks over
 * one upper-cased copy of the page. The image and link lists are shared by all items of a run and
 * cleared at its start. TWDInetThread runs the same CollectData on a worker thread, marked by a
 * thread-local flag so that no messages are pumped there.
 */
#include "app/WebData.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/net/WinInet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ForwardFind.h"
#include "platform/rtl/MainThread.h"

namespace {

// Set on the fetcher's own worker thread, which has no messages to pump.
thread_local bool t_onWorkerThread = false;

// The number of bytes requested by each read of a response body.
constexpr DWORD kBlockSize = 4096;

// Both strings are upper-cased on every call, so each search costs time linear in s. An empty sub
// or a start past the end answers npos.
size_t FindIgnoringCase(const String& s, const String& sub, size_t from = 0)
{
    if (sub.empty() || from > s.size())
        return String::npos;
    return StrUpper(s).find(StrUpper(sub), from);
}

bool ContainsIgnoringCase(const String& s, const String& sub) { return FindIgnoringCase(s, sub) != String::npos; }

// mkstemp fills in the trailing XXXXXX and creates the file, so the name is taken on disk. The
// descriptor is closed at once because the file is later reopened by name.
String NewTempFileName()
{
    std::string pattern = StringToUtf8(TempFolderWithSeparator()) + "WDXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        RaiseLastOSError();
    ::close(fd);
    return Utf8ToString(pattern);
}

// The error_code overload swallows every error, so a missing file is no failure.
void DeleteFileQuietly(const String& name)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(StringToUtf8(name)), ec);
}

// Closes the handle on every way out of its scope, including early returns and the exceptions
// FetchItem raises.
struct SessionCloser {
    net::HINTERNET Handle { nullptr };
    ~SessionCloser()
    {
        if (Handle)
            net::InternetCloseHandle(Handle);
    }
};

} // namespace

// ---- collection ----

TWebDataItem* TWebDataCollection::Add()
{
    // Items are held by unique_ptr, so a pointer returned here stays valid as more items are
    // added, until that item is deleted or the list cleared.
    FItems.push_back(std::make_unique<TWebDataItem>());
    return FItems.back().get();
}

TWebDataItem* TWebDataCollection::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(u"List index out of bounds (" + Utf8ToString(std::to_string(index)) + u")");
    return FItems[size_t(index)].get();
}

void TWebDataCollection::SetItem(int index, const TWebDataItem& value) { *GetItem(index) = value; }

void TWebDataCollection::Delete(int index)
{
    // Called only for its bounds check, so EListError is raised before erase can see a bad index.
    GetItem(index);
    FItems.erase(FItems.begin() + index);
}

// ---- fetcher ----

String TWebData::GetVersion() const
{
    constexpr std::uint32_t version = 0x01040000;
    String s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!s.empty())
            s += u'.';
        s += Utf8ToString(std::to_string((version >> shift) & 0xFF));
    }
    return s;
}

bool TWebData::Execute()
{
    // CollectData never marks a disabled item successful, so one disabled item makes the answer
    // false. An empty list answers true.
    for (int i = 0; i < FData.GetCount(); ++i)
        FData.GetItem(i)->SetSuccess(false);
    CollectData();
    for (int i = 0; i < FData.GetCount(); ++i)
        if (!FData.GetItem(i)->GetSuccess())
            return false;
    return true;
}

void TWebData::ThreadCollectData()
{
    // The thread frees itself when it ends, and its OnTerminate lambda holds `this`, so this
    // TWebData must outlive the thread.
    auto* thread = new TWDInetThread(this);
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = [this](TThread*) {
        if (OnCollectDone)
            OnCollectDone(this);
    };
    thread->Start();
}

void TWDInetThread::Execute()
{
    // Set before CollectData so that FetchItem, on this thread, skips ProcessPendingMessages.
    t_onWorkerThread = true;
    FWebData->CollectData();
}

void TWebData::CollectData()
{
    // An empty list returns before the image and link lists are cleared, so they keep the previous
    // run's results.
    if (FData.GetCount() == 0)
        return;
    FImageRefs.clear();
    FHyperlinks.clear();
    SessionCloser session;
    // Without a proxy, the preconfigured settings apply; otherwise FProxy is used.
    session.Handle = FProxy.empty() ? net::InternetOpen(FAgent, net::INTERNET_OPEN_TYPE_PRECONFIG)
                                    : net::InternetOpen(FAgent, net::INTERNET_OPEN_TYPE_PROXY, FProxy);
    // A session that cannot be opened leaves every item unsuccessful and fires no error event.
    if (!session.Handle)
        return;
    if (FTimeout > 0) {
        // Capped at one day so the milliseconds fit a DWORD: 30 seconds gives 30000, and anything
        // above 86400 seconds gives 86,400,000.
        DWORD ms = DWORD(std::min(FTimeout, 24 * 3600)) * 1000;
        net::InternetSetOption(session.Handle, net::INTERNET_OPTION_CONNECT_TIMEOUT, ms);
        net::InternetSetOption(session.Handle, net::INTERNET_OPTION_SEND_TIMEOUT, ms);
        net::InternetSetOption(session.Handle, net::INTERNET_OPTION_RECEIVE_TIMEOUT, ms);
    }
    std::string buffer;
    String previousUrl; // P: the address whose content the buffer holds
    String fileName;    // F
    for (int i = 0; i < FData.GetCount(); ++i) {
        TWebDataItem* item = FData.GetItem(i);
        item->SetSuccess(false);
        if (!item->GetEnable())
            continue;
        bool fetched = true;
        // Consecutive items with the same address share one fetch. The buffer or file still holds
        // that page, and each item runs ProcessPage with its own markers.
        if (item->GetURL() != previousUrl) {
            if (!fileName.empty() && i > 0 && FData.GetItem(i - 1)->GetAutoDelete())
                DeleteFileQuietly(fileName);
            fileName = item->GetFileName();
            // Only the file variant needs a file; the memory variant leaves none behind.
            if (fileName.empty() && FSaveToFile)
                fileName = NewTempFileName();
            buffer.clear();
            fetched = FetchItem(session.Handle, i, fileName, buffer);
        }
        item->SetFileName(fileName);
        // A failed fetch clears previousUrl, so a following item with the same address fetches
        // again rather than reusing an empty buffer.
        previousUrl = fetched ? item->GetURL() : String();
        if (!fetched)
            continue;
        if (FSaveToFile) {
            // The file variant reloads the whole file into the buffer, so ProcessPage sees the
            // same bytes either way. An unreadable file skips the item, which keeps Success false.
            std::ifstream in(std::filesystem::path(StringToUtf8(fileName)), std::ios::binary);
            if (!in)
                continue;
            buffer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (OnProgress)
            OnProgress(this, i);
        // Each byte becomes one character, so positions in the page equal byte offsets of the
        // body.
        ProcessPage(i, Latin1ToString(buffer));
    }
    // After the loop, the last file is removed when the list's last item asks for auto-delete.
    if (!fileName.empty() && FData.GetItem(FData.GetCount() - 1)->GetAutoDelete())
        DeleteFileQuietly(fileName);
}

bool TWebData::FetchItem(net::InternetHandle* session, int index, const String& fileName, std::string& buffer)
{
    TWebDataItem* item = FData.GetItem(index);
    // Reports the item index and code to OnCollectError, then yields the false that FetchItem
    // returns.
    auto fail = [&](int code) {
        if (OnCollectError)
            OnCollectError(this, index, code);
        return false;
    };
    String address = net::AddProxyCredentials(item->GetURL(), FProxyUserID, FProxyPassword);
    SessionCloser request;
    // RELOAD skips any cached copy, and NO_CACHE_WRITE keeps the response out of the cache.
    request.Handle = net::InternetOpenUrl(session, address, {},
                                          net::INTERNET_FLAG_RELOAD | net::INTERNET_FLAG_NO_CACHE_WRITE);
    if (!request.Handle)
        return fail(-1);
    DWORD status = 0;
    if (!net::HttpQueryInfo(request.Handle, net::HTTP_QUERY_STATUS_CODE | net::HTTP_QUERY_FLAG_NUMBER, status))
        return fail(-1);
    // Every status from 300 up is a failure, server errors included.
    if (status >= 300)
        return fail(int(status));

    // The file is opened and truncated only after a status below 300, so a failed request leaves
    // an earlier file as it was.
    std::ofstream file;
    if (FSaveToFile) {
        file.open(std::filesystem::path(StringToUtf8(fileName)), std::ios::binary | std::ios::trunc);
        if (!file)
            throw EFCreateError(u"Cannot create file \"" + fileName + u"\"");
    }
    char block[kBlockSize];
    std::uint64_t total = 0;
    for (;;) {
        // On the calling thread, pending messages are handled between blocks, so the interface can
        // react while a page loads.
        if (!t_onWorkerThread)
            ProcessPendingMessages();
        DWORD read = 0;
        // A body cut off by a lost connection, a time-out or the size bound
        // is not the page: the item fails rather than passing on a fragment.
        if (!net::InternetReadFile(request.Handle, block, kBlockSize, &read))
            return fail(-1);
        if (read == 0)
            break;
        total += read;
        if (FSaveToFile) {
            file.write(block, read);
            if (!file)
                throw EWriteError(u"Cannot write file \"" + fileName + u"\"");
        } else {
            buffer.append(block, read);
        }
    }
    // An empty body counts as a failure but fires no OnCollectError.
    return total > 0;
}

void TWebData::ProcessPage(int index, const String& page)
{
    TWebDataItem* item = FData.GetItem(index);
    // Data is cleared first, so an item whose markers are not all found ends with empty data and
    // Success false.
    item->SetFullPageCode(page);
    item->SetData({});
    auto deliver = [&](const String& data) {
        item->SetData(data);
        item->SetSuccess(true);
        if (OnData)
            OnData(this, index, data);
    };
    // Without ScanFirst, the whole page is delivered. Otherwise, the text after ScanFirst is
    // searched for ScanFrom, and what lies between it and the next ScanTo is delivered; an empty
    // ScanFrom or ScanTo delivers nothing. Example: "<body", "<p>" and "</p>" on "<body><p>hi</p>"
    // deliver "hi".
    if (item->GetScanFirst().empty()) {
        deliver(page);
    } else if (size_t first = page.find(item->GetScanFirst()); first != String::npos) {
        String rest = page.substr(first + item->GetScanFirst().size());
        if (size_t from = item->GetScanFrom().empty() ? String::npos : rest.find(item->GetScanFrom());
            from != String::npos) {
            rest.erase(0, from + item->GetScanFrom().size());
            if (size_t to = item->GetScanTo().empty() ? String::npos : rest.find(item->GetScanTo()); to != String::npos)
                deliver(rest.substr(0, to));
        }
    }
    // Both scans run for every fetched page, even when no data was delivered.
    const String upper = StrUpper(page);
    CollectImageRefs(page, upper, item->GetURL());
    CollectHyperlinks(page, upper, item->GetURL());
}

// The scans below read one upper-cased copy of the page (upper-casing keeps
// every character's place) from positions that only move forward, so a
// page is read about once whatever it holds.

void TWebData::CollectImageRefs(const String& page, const String& upper, const String& url)
{
    static const String extensions[] = { u".GIF", u".JPG", u".PNG" };
    TForwardFind image(upper, u"<IMG"), source(upper, u"SRC=\""), quote(page, u'"');
    // Each <IMG takes the first SRC=" after it, even one in a later tag, and then the text up to
    // the next double quote. The search resumes at the address start, or just after the <IMG when
    // nothing was found.
    for (size_t at = 0, img; (img = image.From(at)) != String::npos;) {
        at = img + 1;
        const size_t src = source.From(at);
        if (src == String::npos)
            continue;
        at = src + 5;
        const size_t end = quote.From(at);
        if (end == String::npos)
            continue;
        String address = JoinPageLink(url, page.substr(at, end - at));
        // itGIF, itJPG and itPNG index the extension table from 0. The extension may appear
        // anywhere in the address, in any case.
        bool take = FImageType == itAll || ContainsIgnoringCase(address, extensions[FImageType - itGIF]);
        if (take)
            FImageRefs.push_back(address);
    }
}

void TWebData::CollectHyperlinks(const String& page, const String& upper, const String& url)
{
    TForwardFind anchor(upper, u"<A"), reference(upper, u"HREF="), quote(page, u'"'), close(page, u'>');
    // The "HREF=" of the first "<A" from `from` on.
    const auto referenceFrom = [&](size_t from) {
        const size_t a = anchor.From(from);
        return a == String::npos ? String::npos : reference.From(a + 1);
    };
    for (size_t href = referenceFrom(0), next; href != String::npos; href = next) {
        // Adding 5 skips "HREF="; an opening double quote is skipped too, so an unquoted value is
        // read up to the next '"' or '>'.
        size_t at = href + 5;
        if (at < page.size() && page[at] == u'"')
            ++at;
        next = referenceFrom(at);
        // The address ends at whichever of the next '"' and '>' comes first. When either one is
        // missing from there on, the link is dropped.
        const size_t q = quote.From(at), g = close.From(at);
        size_t end;
        if (q != String::npos && g != String::npos && q < g)
            end = q;
        else if (g != String::npos && q != String::npos && g < q)
            end = g;
        else
            continue;
        // A tag left open runs on into the next link: what would be taken
        // holds that link's "HREF=", and on a page of such tags every link
        // would take the rest of the page again. So every address taken ends
        // before the next one begins, and together they are at most the page.
        if (next < end)
            continue;
        String address = page.substr(at, end - at);
        // Others go through JoinPageLink, which still returns a link with its own scheme, such as
        // "mailto:x", unchanged.
        if (address.find(u"://") == String::npos)
            address = JoinPageLink(url, address);
        // An empty FHyperLinkType keeps every link; otherwise the link must contain it, in any
        // case.
        if (FHyperLinkType.empty() || ContainsIgnoringCase(address, FHyperLinkType))
            FHyperlinks.push_back(address);
    }
}

// ---- free routines ----

String FetchPageText(const String& url)
{
    // Runs with the defaults: no proxy, no time-out and the memory variant. FullPageCode is set
    // only by ProcessPage, so a failed fetch returns an empty string.
    TWebData data;
    data.GetData().Add()->SetURL(url);
    data.Execute();
    data.CollectData();
    return data.GetData().GetItem(0)->GetFullPageCode();
}

namespace {

// The length of a leading "scheme:" (letters, then letters, digits, '+', '-', '.'), or 0.
size_t SchemeLength(const String& s)
{
    if (s.empty() || !((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z')))
        return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        Char c = s[i];
        if (c == u':')
            return i + 1;
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+'
            || c == u'-' || c == u'.';
        if (!ok)
            return 0;
    }
    return 0;
}

} // namespace

String JoinPageLink(const String& base, const String& link)
{
    if (SchemeLength(link) > 0)
        return link;
    // Split the base into its scheme and host (H) and the path after them.
    String host, path = base;
    String lower = StrLower(base);
    // Only http and https bases are split. Any other base leaves host empty and path holding the
    // whole base.
    for (StringView scheme : { StringView(u"http://"), StringView(u"https://") })
        if (lower.compare(0, scheme.size(), scheme) == 0) {
            size_t end = base.find_first_of(u"/\\", scheme.size());
            if (end == String::npos)
                end = base.size();
            host = base.substr(0, end);
            path = base.substr(end);
            break;
        }
    if (link.size() >= 2 && link[0] == u'/' && link[1] == u'/') {
        size_t colon = host.find(u':');
        return (colon != String::npos ? host.substr(0, colon + 1) : String(u"http:")) + link;
    }
    if (!link.empty() && (link[0] == u'/' || link[0] == u'\\'))
        return host + link;
    size_t slash = path.find_last_of(u"/\\");
    String folder = slash == String::npos ? String(u"/") : path.substr(0, slash + 1);
    return host + folder + link;
}

int PosIgnoringCase(const String& sub, const String& s)
{
    size_t p = FindIgnoringCase(s, sub);
    // Turns the 0-based npos convention into a 1-based position, with 0 for absent; an empty sub
    // also gives 0.
    return p == String::npos ? 0 : int(p) + 1;
}

String TempFolderWithSeparator()
{
    std::error_code ec;
    // Falls back to /tmp when the system names no folder. A name over 260 bytes is cut to 260
    // before the separator is added.
    std::string folder = std::filesystem::temp_directory_path(ec).string();
    if (ec || folder.empty())
        folder = "/tmp";
    if (folder.size() > 260)
        folder.resize(260);
    if (folder.back() != '/')
        folder += '/';
    return Utf8ToString(folder);
}
