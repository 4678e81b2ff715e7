#include "platform/web/DevToolsRelay.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/rtl/MainThread.h"
#include "platform/web/WebSocket.h"

namespace webview {

namespace {

using Clock = std::chrono::steady_clock;

// Connections that have not finished their request yet: few, and not for
// long, so that nobody can hold the door by opening connections and saying
// nothing. The front end sends its request as it connects; when every slot
// is taken, a newcomer takes the slot of the connection waiting longest, but
// not before that one has had MinWait to speak: a program that reconnects the
// moment it is dropped would otherwise cycle the slots faster than a front
// end on a loaded machine gets from its connect to its request. Meanwhile
// newcomers wait in the listen queue.
constexpr std::size_t MaxWaiting = 4;
constexpr auto HandshakeLimit = std::chrono::seconds(1);
constexpr auto MinWait = std::chrono::milliseconds(250);

std::string RandomSecret()
{
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += std::size_t(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string secret;
    for (unsigned char b : bytes) {
        secret.push_back(digits[b >> 4]);
        secret.push_back(digits[b & 15]);
    }
    return secret;
}

// Writes what the socket takes now; false when the connection is broken.
bool SendSome(int fd, std::string& unsent)
{
    while (!unsent.empty()) {
        const ssize_t n = ::send(fd, unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        unsent.erase(0, std::size_t(n));
    }
    return true;
}

} // namespace

std::shared_ptr<DevToolsRelay> DevToolsRelay::Start()
{
    std::shared_ptr<DevToolsRelay> relay(new DevToolsRelay);
    relay->m_secret = RandomSecret();
    if (relay->m_secret.empty() || pipe2(relay->m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    relay->m_listener = fd;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return nullptr;
    relay->m_port = ntohs(address.sin_port);
    relay->m_thread = std::thread([raw = relay.get(), weak = std::weak_ptr<DevToolsRelay>(relay)] { raw->Run(weak); });
    return relay;
}

DevToolsRelay::~DevToolsRelay()
{
    Close();
    if (m_listener >= 0) // the thread never ran
        ::close(m_listener);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

std::string DevToolsRelay::Address() const { return "127.0.0.1:" + std::to_string(m_port) + "/" + m_secret; }

void DevToolsRelay::Wake()
{
    const char c = 1;
    while (::write(m_wake[1], &c, 1) < 0 && errno == EINTR) { }
}

void DevToolsRelay::Send(std::string text)
{
    if (m_stopping || m_finished)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_outgoing.push_back(std::move(text));
    }
    Wake();
}

void DevToolsRelay::Close()
{
    OnMessage = nullptr;
    OnClosed = nullptr;
    if (m_stopping.exchange(true))
        return;
    if (m_thread.joinable()) {
        Wake();
        m_thread.join();
    }
}

void DevToolsRelay::Run(std::weak_ptr<DevToolsRelay> weak)
{
    // Handlers run on the GUI thread, and not once Close has begun there.
    auto post = [weak](std::function<void(DevToolsRelay&)> call) {
        QueueToMainThread([weak, call = std::move(call)] {
            if (auto self = weak.lock(); self && !self->m_stopping)
                call(*self);
        });
    };
    struct Waiting {
        int Fd;
        std::string Request;
        Clock::time_point Deadline;
    };
    std::vector<Waiting> waiting;
    int listener = m_listener;
    m_listener = -1; // the thread's now
    int client = -1;
    websocket::FrameReader reader;
    std::string unsent;
    bool closing = false; // our close frame is queued
    bool ended = false;   // by the client, or by a failure of ours
    const std::string path = "/" + m_secret;

    auto admit = [&](std::size_t index, const std::string& response, std::size_t requestSize) {
        client = waiting[index].Fd;
        unsent = response;
        std::vector<websocket::Incoming> incoming;
        reader.Read(std::string_view(waiting[index].Request).substr(requestSize), incoming);
        waiting.erase(waiting.begin() + std::ptrdiff_t(index));
        // One client: nobody else gets in, not even with the secret.
        ::close(listener);
        listener = -1;
        for (auto& w : waiting)
            ::close(w.Fd);
        waiting.clear();
        return incoming;
    };
    auto handle = [&](std::vector<websocket::Incoming>& incoming) {
        for (auto& message : incoming) {
            switch (message.What) {
            case websocket::Incoming::Kind::Text:
                post([text = std::move(message.Payload)](DevToolsRelay& self) {
                    if (auto handler = self.OnMessage) // it may replace itself
                        handler(text);
                });
                break;
            case websocket::Incoming::Kind::Ping:
                unsent += websocket::EncodeFrame(websocket::Opcode::Pong, message.Payload);
                break;
            case websocket::Incoming::Kind::Close:
                unsent += websocket::EncodeClose(
                    message.Code == websocket::CloseNoStatus ? std::uint16_t(websocket::CloseNormal) : message.Code);
                closing = true;
                break;
            case websocket::Incoming::Kind::Fail:
                unsent += websocket::EncodeClose(message.Code);
                closing = true;
                break;
            }
        }
    };

    while (!m_stopping && !ended) {
        std::vector<pollfd> fds { { m_wake[0], POLLIN, 0 } };
        // Every slot held by a connection still within its MinWait: the
        // listen queue keeps newcomers until the oldest may be dropped.
        const auto now = Clock::now();
        const bool slotsFull = waiting.size() >= MaxWaiting;
        const auto nextSlot = slotsFull ? waiting.front().Deadline - HandshakeLimit + MinWait : now;
        const bool listenerPolled = listener >= 0 && nextSlot <= now;
        if (listenerPolled)
            fds.push_back({ listener, POLLIN, 0 });
        for (const auto& w : waiting)
            fds.push_back({ w.Fd, POLLIN, 0 });
        if (client >= 0)
            fds.push_back({ client, short(POLLIN | (unsent.empty() ? 0 : POLLOUT)), 0 });
        int timeout = -1;
        if (!waiting.empty()) {
            auto first = listenerPolled ? waiting.front().Deadline : nextSlot;
            for (const auto& w : waiting)
                first = std::min(first, w.Deadline);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first - now).count();
            timeout = int(std::clamp<long long>(left + 1, 0, HandshakeLimit / std::chrono::milliseconds(1)));
        }
        const bool clientPolled = client >= 0;
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            ended = true;
            break;
        }
        std::size_t slot = 0;
        if (fds[slot++].revents) {
            char drain[64];
            while (::read(m_wake[0], drain, sizeof drain) > 0) { }
        }
        if (m_stopping)
            break;
        // Taken in after the waiting ones were read, whose order matches
        // the poll's.
        int newcomer = -1;
        if (listenerPolled && fds[slot++].revents)
            newcomer = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // The connections still making their request (the ones accepted just
        // now were not polled yet).
        std::vector<websocket::Incoming> incoming;
        const std::size_t polled = fds.size() - slot - (clientPolled ? 1 : 0);
        for (std::size_t i = 0, seen = 0; seen < polled && i < waiting.size(); ++seen) {
            Waiting& w = waiting[i];
            bool drop = Clock::now() >= w.Deadline;
            if (!drop && fds[slot + seen].revents) {
                char buffer[2048];
                const ssize_t n = ::recv(w.Fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    w.Request.append(buffer, std::size_t(n));
                    const auto answer = websocket::AnswerHandshake(w.Request, path);
                    if (answer.Status == websocket::HandshakeStatus::Accepted) {
                        incoming = admit(i, answer.Response, w.Request.find("\r\n\r\n") + 4);
                        break;
                    }
                    if (answer.Status == websocket::HandshakeStatus::Rejected) {
                        std::string refusal = answer.Response;
                        SendSome(w.Fd, refusal);
                        drop = true;
                    }
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    drop = true;
                }
            }
            if (drop) {
                ::close(w.Fd);
                waiting.erase(waiting.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        if (newcomer >= 0 && listener < 0) {
            ::close(newcomer); // a client was admitted meanwhile
        } else if (newcomer >= 0) {
            if (waiting.size() >= MaxWaiting) {
                ::close(waiting.front().Fd);
                waiting.erase(waiting.begin());
            }
            waiting.push_back({ newcomer, {}, Clock::now() + HandshakeLimit });
        }
        if (client < 0)
            continue;
        {
            std::vector<std::string> outgoing;
            {
                std::lock_guard lock(m_mutex);
                outgoing.swap(m_outgoing);
            }
            for (const auto& text : outgoing)
                unsent += websocket::EncodeFrame(websocket::Opcode::Text, text);
        }
        if (clientPolled && (fds.back().revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[65536];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n > 0)
                reader.Read(std::string_view(buffer, std::size_t(n)), incoming);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                ended = true;
        }
        handle(incoming);
        // After a close frame the connection ends whether or not the client
        // reads it.
        if (!SendSome(client, unsent) || closing || unsent.size() > MaxUnsent)
            ended = true;
    }

    if (client >= 0 && !ended) {
        // Closed from our side: tell the client, if the socket takes it now.
        std::string goodbye = websocket::EncodeClose(websocket::CloseGoingAway);
        SendSome(client, goodbye);
    }
    for (int fd : { client, listener })
        if (fd >= 0)
            ::close(fd);
    for (auto& w : waiting)
        ::close(w.Fd);
    m_finished = true;
    if (ended)
        post([](DevToolsRelay& self) {
            if (auto handler = self.OnClosed)
                handler();
        });
}

} // namespace webview
