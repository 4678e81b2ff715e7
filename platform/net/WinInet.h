#pragma once
// Internet access shaped like the platform's calls (open, open URL, status,
// read in blocks, close; a URL-to-file download; a text GET), over libcurl.
// Only http and https are spoken, also after redirects. Every transfer is
// bounded: a response may not exceed MaxResponseBytes, and connect and
// receive waits always have a finite time-out (defaults below when the
// caller sets none), so a stalled server can never hang the program.

#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Types.h"

namespace net {

QT_DECLARE_EXCEPTION(ENetError, Exception);

struct InternetHandle;
using HINTERNET = InternetHandle*;

// Access types of InternetOpen.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

// Options of InternetSetOption (milliseconds).
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;

// Flags of InternetOpenUrl.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;

// Info levels of HttpQueryInfo.
constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Results of URLDownloadToFile.
using HRESULT = std::int32_t;
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = HRESULT(0x800C0008u);
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = HRESULT(0x800C0005u);

constexpr DWORD DefaultConnectTimeoutMs = 30000;
constexpr DWORD DefaultReceiveTimeoutMs = 60000;
constexpr std::uint64_t MaxResponseBytes = 64ull * 1024 * 1024;
constexpr long MaxRedirects = 10;
// The bound on one response's body (MaxResponseBytes unless changed); returns the previous one.
std::uint64_t SetResponseSizeLimit(std::uint64_t bytes);

// A session handle. `proxy` is used with INTERNET_OPEN_TYPE_PROXY
// ("host:port" or a proxy URL, credentials percent-encoded in it).
HINTERNET InternetOpen(const String& agent, DWORD accessType, const String& proxy = {},
                       const String& proxyBypass = {}, DWORD flags = 0);
// Sets a time-out (ms) of a session or request handle; 0 keeps the default.
bool InternetSetOption(HINTERNET handle, DWORD option, DWORD value);
// Starts a GET of `url` and waits until the response's first body bytes
// arrive or the transfer ends; null when it cannot be opened (bad address,
// unsupported scheme, no connection, time-out). Redirects are followed
// unless INTERNET_FLAG_NO_AUTO_REDIRECT is given.
HINTERNET InternetOpenUrl(HINTERNET session, const String& url, const String& headers = {},
                          DWORD flags = 0, std::uintptr_t context = 0);
// The status code (with HTTP_QUERY_FLAG_NUMBER) of the final response.
bool HttpQueryInfo(HINTERNET request, DWORD infoLevel, DWORD& number);
// A header's text (HTTP_QUERY_CONTENT_TYPE) or the status code as text.
bool HttpQueryInfo(HINTERNET request, DWORD infoLevel, String& text);
// Reads up to `toRead` bytes of the body. At the end `*read` is 0 and the
// result true; a body that was cut off (connection lost, time-out, size
// bound) gives false once the bytes that did arrive were read.
bool InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);
bool InternetCloseHandle(HINTERNET handle);
// Why the last failing call on this thread failed, for messages and logs.
String InternetLastErrorText();

// Downloads `url` into `fileName` (created anew). Fails for statuses of 400
// and more, for bodies cut off and for file errors; a partial file is removed.
HRESULT URLDownloadToFile(const String& url, const String& fileName);

// One GET; the body decoded by the charset the response declares (UTF-8
// when none or unknown). No status check. Raises ENetError when nothing
// could be fetched.
String HTTPGetText(const String& url, const String& agent = u"Quarrytide");

// "http://user:pass@rest" with both parts percent-encoded, for an http
// address that needs proxy credentials; other addresses come back unchanged.
String AddProxyCredentials(const String& url, const String& userId, const String& password);
// Percent-encodes everything but unreserved characters (UTF-8 bytes).
std::string PercentEncode(const std::string& text);

} // namespace net
