#pragma once
// The endpoint the developer tools' front end connects to: a WebSocket on a
// free port of 127.0.0.1 that admits one client, and only one whose request
// names the relay's secret path (256 random bits). Whoever else can reach
// the loopback interface gets no further than a refusal. Once the client is
// in, the port stops listening.
//
// A thread of its own does all socket work, so a slow or stuck client never
// holds up the GUI thread: it posts each message of the client to the GUI
// thread and writes what the GUI thread queues with Send.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webview {

class DevToolsRelay : public std::enable_shared_from_this<DevToolsRelay> {
public:
    // What the client may have waiting to be sent to it before it counts as
    // stuck and is dropped (room for the largest answers, a page's whole
    // document or a response body, with the socket's buffer full).
    static constexpr std::size_t MaxUnsent = 256u << 20;

    // Listens; null when no port or no secret could be had.
    static std::shared_ptr<DevToolsRelay> Start();
    ~DevToolsRelay();
    DevToolsRelay(const DevToolsRelay&) = delete;
    DevToolsRelay& operator=(const DevToolsRelay&) = delete;

    int Port() const { return m_port; }
    // "127.0.0.1:<port>/<secret>": where the client connects, without the
    // scheme. Never put it on a command line.
    std::string Address() const;

    // Run on the GUI thread: each text message of the client, and once when
    // the client has gone (it closed, broke the protocol or was dropped).
    std::function<void(std::string)> OnMessage;
    std::function<void()> OnClosed;

    // Queues a text message for the client; returns at once.
    void Send(std::string text);
    // Says goodbye to the client and closes every socket; returns once the
    // thread has ended. No handler runs afterwards.
    void Close();

private:
    DevToolsRelay() = default;
    void Run(std::weak_ptr<DevToolsRelay> weak);
    void Wake();

    int m_listener { -1 };
    int m_port { 0 };
    std::string m_secret;
    int m_wake[2] { -1, -1 };
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_finished { false };
    std::mutex m_mutex;
    std::vector<std::string> m_outgoing; // guarded by m_mutex
};

} // namespace webview
