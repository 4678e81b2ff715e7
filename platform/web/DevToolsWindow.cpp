/*
 * Opens developer tools for one page target and relays their traffic. Open starts the relay, makes
 * a private profile, launches a windowed browser on it and attaches a flattened session to the
 * page. ShowFrontEnd waits until both that session and the window's page target exist, then
 * navigates the window to the bundled front end, which connects to the relay. Front end commands
 * go to the page through FromFrontEnd, with replies routed back by id; page events come back
 * through FromPage. End and Close share one teardown, guarded by m_closed, so it runs once.
 */
#include "platform/web/DevToolsWindow.h"

#include <filesystem>
#include <utility>
#include <unistd.h>

#include "platform/web/DevToolsRelay.h"
#include "platform/web/WebViewInternal.h"

namespace webview {

namespace {

// The text `field` of `object`; empty when it is missing or no text.
std::string TextField(const Json& object, const char* field)
{
    // Any JSON value may be passed, such as a reply's result; a non-object gives the same empty
    // text as a missing field.
    if (!object.is_object())
        return {};
    const auto it = object.find(field);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// Each early return drops the only reference to the half-built tools, so the destructor's Close
// undoes whatever was set up so far (relay, profile, window).
std::shared_ptr<DevToolsWindow> DevToolsWindow::Open(const std::string& program,
    std::shared_ptr<DevToolsConnection> page, const std::string& targetId)
{
    if (!page || !page->Connected() || targetId.empty())
        return nullptr;
    std::shared_ptr<DevToolsWindow> tools(new DevToolsWindow);
    tools->m_page = page;
    tools->m_relay = DevToolsRelay::Start();
    if (!tools->m_relay)
        return nullptr;
    tools->m_profile = MakePrivateFolder("devtools-");
    if (tools->m_profile.empty())
        return nullptr;
    tools->m_window = DevToolsConnection::Launch(program, AppWindowArguments(tools->m_profile, geteuid() == 0));
    if (!tools->m_window)
        return nullptr;

    // The handlers hold weak pointers: the tools own the relay and the window connection, which
    // own these handlers, so strong captures would keep the tools alive forever.
    std::weak_ptr<DevToolsWindow> weak = tools;
    tools->m_relay->OnMessage = [weak](const std::string& text) {
        if (auto self = weak.lock())
            self->FromFrontEnd(text);
    };
    tools->m_relay->OnClosed = [weak] {
        if (auto self = weak.lock())
            self->End();
    };
    tools->m_window->OnDisconnected = [weak] {
        if (auto self = weak.lock())
            self->End();
    };
    // The window's page may not exist yet when its browser first answers.
    tools->m_window->SetEventHandler({}, [weak](const std::string& method, const Json& params) {
        if (auto self = weak.lock(); self && (method == "Target.targetCreated" || method == "Target.targetInfoChanged"))
            self->OnWindowTarget(params.is_object() ? params.value("targetInfo", Json::object()) : Json::object());
    });
    // Makes the window's browser report its targets as events, so the handler above learns the
    // window's page even if it appears later.
    tools->m_window->Send("Target.setDiscoverTargets", { { "discover", true } });

    std::weak_ptr<DevToolsConnection> weakPage = page;
    page->Send("Target.attachToTarget", { { "targetId", targetId }, { "flatten", true } }, {},
        [weak, weakPage](const DevToolsReply& reply) {
            const std::string sessionId = TextField(reply.Result, "sessionId");
            auto self = weak.lock();
            // The session may still have been created even though nobody will use it, so a
            // successful attach is detached right away.
            if (!self || self->m_closed) {
                // Closed while attaching: the session is nobody's.
                if (auto page = weakPage.lock(); page && reply.Ok && page->Connected())
                    page->Send("Target.detachFromTarget", { { "sessionId", sessionId } });
                return;
            }
            if (!reply.Ok || sessionId.empty()) {
                self->End();
                return;
            }
            self->m_sessionId = sessionId;
            self->WatchSession(sessionId);
            // m_early is emptied before the replay, and m_sessionId is already set, so each saved
            // message now goes straight to the page in arrival order.
            for (const auto& text : std::exchange(self->m_early, {}))
                self->FromFrontEnd(text);
            // Does nothing yet if the window's page target has not been reported.
            self->ShowFrontEnd();
        });
    return tools;
}

DevToolsWindow::~DevToolsWindow() { Close(); }

bool DevToolsWindow::IsOpen() const { return !m_closed && m_window && m_window->Connected(); }

pid_t DevToolsWindow::ProcessId() const { return IsOpen() ? m_window->Pid() : 0; }

int DevToolsWindow::RelayPort() const { return !m_closed && m_relay ? m_relay->Port() : 0; }

std::string DevToolsWindow::RelayAddress() const { return m_relay ? m_relay->Address() : std::string(); }

void DevToolsWindow::BringToFront()
{
    if (IsOpen() && !m_windowTarget.empty())
        m_window->Send("Target.activateTarget", { { "targetId", m_windowTarget } });
}

void DevToolsWindow::End()
{
    if (m_closed)
        return;
    // Copied before Close so the handler stays alive while it runs, even if it clears OnEnded or
    // releases the tools. A direct Close never calls it.
    auto notify = OnEnded;
    Close();
    if (notify)
        notify();
}

void DevToolsWindow::Close()
{
    if (m_closed)
        return;
    // Set first, so callbacks arriving during the teardown find the tools closed and do nothing.
    m_closed = true;
    if (m_relay)
        m_relay->Close();
    if (m_page && !m_sessionId.empty()) {
        // Child sessions are released before our own, whose detach ends them on the page's side
        // too.
        for (const auto& session : m_childSessions) {
            m_page->RemoveEventHandler(session);
            m_page->FailPendingForSession(session, "developer tools closed");
        }
        m_childSessions.clear();
        m_page->RemoveEventHandler(m_sessionId);
        m_page->FailPendingForSession(m_sessionId, "developer tools closed");
        // Ending our session ends the ones below it.
        if (m_page->Connected())
            m_page->Send("Target.detachFromTarget", { { "sessionId", m_sessionId } });
    }
    if (m_window) {
        // Cleared so that closing the window does not call back into End.
        m_window->OnDisconnected = nullptr;
        // Returns once its browser and the helpers it started have ended, so
        // that none of them writes into the profile after it is gone.
        m_window->Close(std::chrono::milliseconds(2000));
    }
    if (!m_profile.empty()) {
        std::error_code ec;
        // The error_code overload turns a failed delete into a silent no-op instead of an
        // exception.
        std::filesystem::remove_all(m_profile, ec);
    }
}

void DevToolsWindow::OnWindowTarget(const Json& targetInfo)
{
    // Only the first page target is taken; later ones and other target types are ignored.
    if (!m_windowTarget.empty() || TextField(targetInfo, "type") != "page")
        return;
    m_windowTarget = TextField(targetInfo, "targetId");
    ShowFrontEnd();
}

void DevToolsWindow::ShowFrontEnd()
{
    // Called both when the attach succeeds and when the window target arrives. Whichever comes
    // second opens the front end, and m_shown makes sure it opens only once.
    if (m_shown || m_closed || m_windowTarget.empty() || m_sessionId.empty())
        return;
    m_shown = true;
    // The window's own copy of the front end; it connects to the relay.
    const std::string url = "devtools://devtools/bundled/inspector.html?ws=" + m_relay->Address();
    std::weak_ptr<DevToolsWindow> weak = weak_from_this();
    m_window->Send("Target.attachToTarget", { { "targetId", m_windowTarget }, { "flatten", true } }, {},
        [weak, url](const DevToolsReply& reply) {
            auto self = weak.lock();
            if (!self || self->m_closed)
                return;
            if (!reply.Ok) {
                self->End();
                return;
            }
            // The navigation runs on the window page's own session. A reply with errorText means
            // the page did not load, so the tools end.
            self->m_window->Send("Page.navigate", { { "url", url } }, TextField(reply.Result, "sessionId"),
                [weak](const DevToolsReply& reply) {
                    auto self = weak.lock();
                    if (self && (!reply.Ok || !TextField(reply.Result, "errorText").empty()))
                        self->End();
                });
        });
}

void DevToolsWindow::WatchSession(const std::string& sessionId)
{
    std::weak_ptr<DevToolsWindow> weak = weak_from_this();
    // Each session gets its own handler, which passes its id on, so FromPage can tell our session
    // from the child sessions.
    m_page->SetEventHandler(sessionId, [weak, sessionId](const std::string& method, const Json& params) {
        if (auto self = weak.lock(); self && !self->m_closed)
            self->FromPage(sessionId, method, params);
    });
}

void DevToolsWindow::FromFrontEnd(const std::string& text)
{
    if (m_closed)
        return;
    if (m_sessionId.empty()) {
        m_early.push_back(text);
        return;
    }
    // Parsing without exceptions: malformed text gives a non-object and is dropped without an
    // answer, as are messages that have no integer id or no method.
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object())
        return;
    const auto id = message.find("id");
    const std::string method = TextField(message, "method");
    if (id == message.end() || !id->is_number_integer() || method.empty())
        return;
    // Commands without a session are the page's; the front end names the
    // sessions it attached to below it. Any other session (the view's own,
    // the browser's) is not the front end's to use.
    std::string sessionId = TextField(message, "sessionId");
    // Kept so the reply carries the same sessionId the front end sent, or none if it sent none.
    const std::string childSession = sessionId;
    if (sessionId.empty()) {
        sessionId = m_sessionId;
    } else if (!m_childSessions.contains(sessionId)) {
        // An unknown session is never forwarded; the front end gets an error reply with its own
        // id.
        const Json refusal = { { "id", *id }, { "sessionId", sessionId },
            { "error", { { "code", -32001 }, { "message", "Session with given id not found." } } } };
        m_relay->Send(DumpJson(refusal));
        return;
    }
    const auto params = message.find("params");
    std::weak_ptr<DevToolsWindow> weak = weak_from_this();
    m_page->Send(method, params != message.end() && params->is_object() ? *params : Json::object(), sessionId,
        [weak, id = *id, childSession](const DevToolsReply& reply) {
            auto self = weak.lock();
            if (!self || self->m_closed)
                return;
            Json answer = { { "id", id } };
            if (reply.Ok)
                answer["result"] = reply.Result;
            else
                answer["error"] = reply.ErrorObject.is_object() ? reply.ErrorObject
                                                                : Json { { "code", -32000 }, { "message", reply.Error } };
            if (!childSession.empty())
                answer["sessionId"] = childSession;
            self->m_relay->Send(DumpJson(answer));
        });
}

void DevToolsWindow::FromPage(const std::string& sessionId, const std::string& method, const Json& params)
{
    if (method == "Target.attachedToTarget") {
        const std::string child = TextField(params, "sessionId");
        // insert().second stops a repeated attach event from registering a second handler for the
        // same session.
        if (!child.empty() && m_childSessions.insert(child).second)
            WatchSession(child);
    } else if (method == "Target.detachedFromTarget") {
        const std::string child = TextField(params, "sessionId");
        if (m_childSessions.erase(child))
            m_page->RemoveEventHandler(child);
    }
    Json event = { { "method", method }, { "params", params } };
    // Events on our own session go out without a sessionId, mirroring FromFrontEnd, which maps a
    // missing sessionId to ours.
    if (sessionId != m_sessionId)
        event["sessionId"] = sessionId;
    // Forwarded before End, so the front end still sees Inspector.detached.
    m_relay->Send(DumpJson(event));
    // The page's target went away.
    if (sessionId == m_sessionId && method == "Inspector.detached")
        End();
}

} // namespace webview
