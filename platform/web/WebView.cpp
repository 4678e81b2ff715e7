/*
 * Implements the web view's public calls by sending DevTools protocol commands through its Impl. A
 * call that needs the page waits in RunWhenAttached, whose callback gets false when the view can
 * no longer attach. Callbacks hold a weak pointer to the view, so replies arriving after it is
 * destroyed are dropped. Navigations get an id from StartOwnNavigation; replies are matched to the
 * pending navigation by that id and end in CompleteNavigation. A script result comes back by value
 * when it is primitive; otherwise a second command turns the object into JSON text in the page.
 */
#include "platform/web/WebView.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "platform/rtl/Base64.h"
#include "platform/rtl/MainThread.h"
#include "platform/web/DevToolsConnection.h"
#include "platform/web/WebViewInternal.h"
#include "platform/web/WebViewWindow.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace webview {

namespace {

// ExecuteScript appends a counter to this prefix, giving each call its own group of remote
// objects.
const std::string ScriptObjectGroup = "webview-script-";

// The JSON text of an evaluation result that came by value, or nothing when
// the value is an object that must be serialised in the page.
std::optional<std::string> PrimitiveResultJson(const Json& remote)
{
    // These types have no JSON form, so they read as "null", just as a bare JSON.stringify would
    // give no value.
    std::string type = remote.value("type", std::string());
    if (type == "undefined" || type == "symbol" || type == "function" || type == "bigint")
        return std::string("null");
    // A real object carries an objectId, and nullopt sends it to in-page serialisation; null, or
    // an object with no id, reads as "null".
    if (type == "object") {
        if (remote.value("subtype", std::string()) == "null" || !remote.contains("objectId"))
            return std::string("null");
        return std::nullopt;
    }
    // Values JSON cannot hold come as text: "-0" becomes "0", and "NaN" or "Infinity" becomes
    // "null".
    if (auto u = remote.find("unserializableValue"); u != remote.end()) {
        // NaN and the infinities serialise as null, negative zero as 0.
        return std::string(u->is_string() && u->get<std::string>() == "-0" ? "0" : "null");
    }
    // Any other result came by value and is written out as JSON text by DumpJson.
    if (auto v = remote.find("value"); v != remote.end())
        return DumpJson(*v);
    return std::string("null");
}


} // namespace

// ---------------------------------------------------------------- CoreWebView2

CoreWebView2::CoreWebView2()
    : m_impl(std::make_unique<Impl>(*this))
    , m_settings(new CoreWebView2Settings(*this))
{
}

// Impl is closed first, while the settings and the rest of the view still exist.
CoreWebView2::~CoreWebView2() { m_impl->Close(); }

String CoreWebView2Settings::GetUserAgent() const
{
    auto& impl = *m_owner.m_impl;
    // A user agent set through the settings wins; without one, it is the host's default, or empty
    // when there is no host.
    if (!impl.UserAgent.empty())
        return impl.UserAgent;
    return impl.Host ? Utf16(impl.Host->DefaultUserAgent) : String();
}

void CoreWebView2Settings::SetUserAgent(const String& value)
{
    auto& impl = *m_owner.m_impl;
    impl.UserAgent = value;
    // Before the view is attached, the value is only stored.
    if (impl.IsAttached())
        impl.ApplyUserAgent();
}

void CoreWebView2::Navigate(const String& uri)
{
    // The lambda runs once the command can be sent; a later navigation may have replaced Pending
    // by then, so the id is checked before it is marked.
    m_impl->StartOwnNavigation(uri, [uri](Impl& me, std::uint64_t id) {
        std::weak_ptr<CoreWebView2> weak = me.Self;
        if (me.Pending && me.Pending->Id == id)
            me.Pending->AwaitingLoader = true;
        me.Send("Page.navigate", { { "url", Utf8(uri) } }, [weak, id](const DevToolsReply& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            Impl& impl = *self->m_impl;
            if (!reply.Ok) {
                impl.CompleteNavigation(id, false, WebErrorStatus::UnexpectedError);
                return;
            }
            std::string error = reply.Result.value("errorText", std::string());
            if (!error.empty()) {
                // A failure shows an error page (whose source is the failed
                // address) and completes when that has loaded; an abort
                // shows nothing and completes now.
                WebErrorStatus status = WebErrorStatusFromNetError(error);
                // An abort, or a reply for a navigation that is no longer pending, completes at
                // once with the mapped status.
                if (status == WebErrorStatus::OperationCanceled || !impl.Pending || impl.Pending->Id != id) {
                    impl.CompleteNavigation(id, false, status);
                    return;
                }
                // The status is kept until the error page has loaded and the navigation completes.
                impl.Pending->Status = status;
            }
            // Only a move within the document shown (to a fragment of it)
            // names no document to load.
            const std::string loaderId = reply.Result.value("loaderId", std::string());
            // An empty loaderId without an error means the move stayed in the current document.
            if (error.empty() && loaderId.empty())
                impl.StaysInDocument(id);
            else
                impl.LoaderKnown(id, loaderId);
        });
    });
}

void CoreWebView2::NavigateToString(const String& html)
{
    // The HTML travels as base64 of its UTF-8 form, so any character survives the data URL.
    Navigate(u"data:text/html;charset=utf-8;base64," + Utf16(Base64Encode(Utf8(html))));
}

void CoreWebView2::Reload()
{
    // Reload counts as a navigation to the current source.
    m_impl->StartOwnNavigation(m_source, [](Impl& me, std::uint64_t) { me.Send("Page.reload", Json::object()); });
}

void CoreWebView2::Stop()
{
    std::weak_ptr<CoreWebView2> weak = m_impl->Self;
    m_impl->RunWhenAttached([weak](bool ok) {
        auto self = weak.lock();
        if (!self || !ok)
            return;
        Impl& me = *self->m_impl;
        // The id is taken before the command is sent. The reply cancels that navigation; with none
        // pending, it completes nothing.
        std::optional<std::uint64_t> id;
        if (me.Pending)
            id = me.Pending->Id;
        me.Send("Page.stopLoading", Json::object(), [weak, id](const DevToolsReply&) {
            auto self = weak.lock();
            if (self && id)
                self->m_impl->CompleteNavigation(*id, false, WebErrorStatus::OperationCanceled);
        });
    });
}

namespace {

void NavigateHistory(CoreWebView2::Impl& impl, int step)
{
    // A negative HistoryIndex means no history is known. For example, index 0 with step -1 gives
    // -1, so nothing happens.
    int index = impl.HistoryIndex + step;
    if (impl.HistoryIndex < 0 || index < 0 || index >= int(impl.History.size()))
        return;
    // The lambda keeps its own copy of the entry, not a reference into History.
    const CoreWebView2::Impl::HistoryEntry entry = impl.History[std::size_t(index)];
    impl.StartOwnNavigation(Utf16(entry.Url), [entry](CoreWebView2::Impl& me, std::uint64_t id) {
        if (me.Pending && me.Pending->Id == id)
            me.Pending->HistoryUrl = entry.Url;
        me.Send("Page.navigateToHistoryEntry", { { "entryId", entry.Id } });
    });
}

} // namespace

void CoreWebView2::GoBack() { NavigateHistory(*m_impl, -1); }
void CoreWebView2::GoForward() { NavigateHistory(*m_impl, +1); }

bool CoreWebView2::GetCanGoBack() const { return m_impl->IsAttached() && m_impl->HistoryIndex > 0; }

bool CoreWebView2::GetCanGoForward() const
{
    // With 3 entries, index 1 can go forward, but index 2 cannot.
    return m_impl->IsAttached() && m_impl->HistoryIndex >= 0 && m_impl->HistoryIndex + 1 < int(m_impl->History.size());
}

pid_t CoreWebView2::GetBrowserProcessId() const
{
    // The result is 0 unless a connection exists and is connected.
    return m_impl->Connection && m_impl->Connection->Connected() ? m_impl->Connection->Pid() : 0;
}

void CoreWebView2::ExecuteScript(const String& script, ExecuteScriptCompletedHandler handler)
{
    // An empty handler becomes a no-op, so every path below can call it.
    if (!handler)
        handler = [](HRESULT, const String&) { };
    std::weak_ptr<CoreWebView2> weak = m_impl->Self;
    m_impl->RunWhenAttached([weak, script, handler](bool ok) {
        auto self = weak.lock();
        if (!self || !ok) {
            // A failure before sending is queued, so the handler still runs later on the GUI
            // thread.
            QueueToMainThread([handler] { handler(E_FAIL, u"null"); });
            return;
        }
        Impl& me = *self->m_impl;
        // A group per call, so releasing one script's objects leaves the
        // others' alone.
        static std::uint64_t lastGroup = 0;
        std::string group = ScriptObjectGroup + std::to_string(++lastGroup);
        Json params = { { "expression", Utf8(script) }, { "returnByValue", false }, { "objectGroup", group } };
        me.Send("Runtime.evaluate", std::move(params), [weak, handler, group](const DevToolsReply& reply) {
            if (!reply.Ok) {
                handler(E_FAIL, u"null");
                return;
            }
            // A thrown exception still counts as success, with the value "null".
            if (reply.Result.contains("exceptionDetails")) {
                handler(S_OK, u"null");
                return;
            }
            const Json& remote = reply.Result.value("result", Json::object());
            if (auto text = PrimitiveResultJson(remote)) {
                handler(S_OK, Utf16(*text));
                return;
            }
            // The view is needed only for the second command; if it is gone, the call completes
            // with E_FAIL.
            auto self = weak.lock();
            if (!self) {
                handler(E_FAIL, u"null");
                return;
            }
            // Objects are serialised in the page, the way JSON.stringify
            // sees them (toJSON, dates, skipped functions).
            Json call = { { "objectId", remote.value("objectId", std::string()) },
                { "functionDeclaration", "function () { return JSON.stringify(this); }" }, { "returnByValue", true } };
            // JSON.stringify returns no string for some values. Those, an exception, or a failed
            // reply give "null"; only a failed reply gives E_FAIL.
            self->m_impl->Send("Runtime.callFunctionOn", std::move(call), [handler](const DevToolsReply& reply) {
                const Json& r = reply.Ok ? reply.Result.value("result", Json::object()) : Json::object();
                if (reply.Ok && !reply.Result.contains("exceptionDetails") && r.contains("value") && r["value"].is_string())
                    handler(S_OK, Utf16(r["value"].get<std::string>()));
                else
                    handler(reply.Ok ? S_OK : E_FAIL, u"null");
            });
            // The group is released after the call that reads the object has been sent, freeing
            // what this evaluation kept.
            self->m_impl->Send("Runtime.releaseObjectGroup", { { "objectGroup", group } });
        });
    });
}

void CoreWebView2::CapturePreview(CapturePreviewImageFormat format, CapturePreviewCompletedHandler handler)
{
    if (!handler)
        handler = [](HRESULT, const TBytes&) { };
    std::weak_ptr<CoreWebView2> weak = m_impl->Self;
    m_impl->RunWhenAttached([weak, format, handler](bool ok) {
        auto self = weak.lock();
        if (!self || !ok) {
            QueueToMainThread([handler] { handler(E_FAIL, {}); });
            return;
        }
        self->m_impl->Send("Page.captureScreenshot", { { "format", format == CapturePreviewImageFormat::Png ? "png" : "jpeg" } },
            [handler](const DevToolsReply& reply) {
                if (!reply.Ok) {
                    handler(E_FAIL, {});
                    return;
                }
                // The screenshot arrives as base64 text in "data" and is decoded to bytes.
                handler(S_OK, Base64DecodeTolerant(reply.Result.value("data", std::string())));
            });
    });
}

void CoreWebView2::OpenDevToolsWindow()
{
    // While the settings disable the tools, the call does nothing.
    if (!m_settings->GetAreDevToolsEnabled())
        return;
    std::weak_ptr<CoreWebView2> weak = m_impl->Self;
    m_impl->RunWhenAttached([weak](bool ok) {
        if (auto self = weak.lock(); self && ok)
            self->m_impl->OpenDevTools();
    });
}

pid_t CoreWebView2::GetDevToolsProcessId() const
{
    return m_impl->DevTools ? m_impl->DevTools->ProcessId() : 0;
}

int CoreWebView2::GetDevToolsRelayPort() const
{
    return m_impl->DevTools ? m_impl->DevTools->RelayPort() : 0;
}

void CoreWebView2::AddHostObjectToScript(const String& name, std::shared_ptr<ICoreWebView2HostObject> object)
{
    if (name.empty() || !object)
        return;
    // A second object with the same name replaces the first.
    m_impl->HostObjects[name] = std::move(object);
    std::weak_ptr<CoreWebView2> weak = m_impl->Self;
    // A closed view only stores the object and sends nothing.
    if (m_impl->IsAttached())
        m_impl->UpdateHostObjectNames();
    else if (m_impl->CurrentState != Impl::State::Closed)
        m_impl->RunWhenAttached([](bool) { }); // the setup sends the names
}

void CoreWebView2::RemoveHostObjectFromScript(const String& name)
{
    // erase returns the number removed, so an unknown name sends nothing.
    if (m_impl->HostObjects.erase(name) && m_impl->IsAttached())
        m_impl->UpdateHostObjectNames();
}

void CoreWebView2::DeleteAllCookies(std::function<void(HRESULT)> done)
{
    std::weak_ptr<CoreWebView2> weak = m_impl->Self;
    m_impl->RunWhenAttached([weak, done](bool ok) {
        auto self = weak.lock();
        if (!self || !ok) {
            // `done` may be empty; when it is set, the failure still runs on the GUI thread.
            if (done)
                QueueToMainThread([done] { done(E_FAIL); });
            return;
        }
        self->m_impl->Send("Network.clearBrowserCookies", Json::object(), [done](const DevToolsReply& reply) {
            if (done)
                done(reply.Ok ? S_OK : E_FAIL);
        });
    });
}

} // namespace webview
