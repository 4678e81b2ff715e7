#pragma once
// The developer tools of one page while they are open. A windowed browser
// on a private profile shows the tools' front end (its own bundled one),
// which it is told to open through its pipe, so that the relay's secret is
// on no command line. The front end connects to our relay, and the relay's
// messages go to the page through a session of our own on the page
// browser's pipe; that browser listens on no port. Used inside this layer
// only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/web/DevToolsConnection.h"

namespace webview {

class DevToolsRelay;

class DevToolsWindow : public std::enable_shared_from_this<DevToolsWindow> {
public:
    // Opens the tools for the page target `targetId` of the browser on
    // `page`, with the browser `program` for the window; null when they
    // cannot be opened.
    static std::shared_ptr<DevToolsWindow> Open(const std::string& program,
        std::shared_ptr<DevToolsConnection> page, const std::string& targetId);
    ~DevToolsWindow();
    DevToolsWindow(const DevToolsWindow&) = delete;
    DevToolsWindow& operator=(const DevToolsWindow&) = delete;

    // Runs once on the GUI thread when the tools end by themselves: the user
    // closed the window, the front end went away, or the page's session
    // ended.
    std::function<void()> OnEnded;

    bool IsOpen() const;
    pid_t ProcessId() const;
    int RelayPort() const;
    // Where the front end connects, secret included (for tests that stand
    // in for the front end).
    std::string RelayAddress() const;
    void BringToFront();
    // Ends the page session and the relay, closes the window's browser
    // (waiting for it and the helpers it started) and deletes its profile.
    void Close();

private:
    DevToolsWindow() = default;
    void End();
    // From the front end to the page.
    void FromFrontEnd(const std::string& text);
    // From the page to the front end; `sessionId` is ours or one below it.
    void FromPage(const std::string& sessionId, const std::string& method, const Json& params);
    void WatchSession(const std::string& sessionId);
    void OnWindowTarget(const Json& targetInfo);
    // Points the window at the front end once both its page and our
    // session exist.
    void ShowFrontEnd();

    std::shared_ptr<DevToolsConnection> m_page;
    std::string m_sessionId;                 // ours with the page; empty while attaching
    std::set<std::string> m_childSessions;   // the ones the front end attached to below ours
    std::vector<std::string> m_early;        // front end messages that came before our session
    std::shared_ptr<DevToolsRelay> m_relay;
    std::shared_ptr<DevToolsConnection> m_window;
    std::string m_profile;
    std::string m_windowTarget; // the window's page
    bool m_shown { false };
    bool m_closed { false };
};

} // namespace webview
