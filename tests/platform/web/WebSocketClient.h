#pragma once
// The client side of a WebSocket, as tests of the developer tools relay
// need it: frames built byte by byte (broken ones too) and a blocking client
// on 127.0.0.1 that lets the GUI queue run while it waits.

#include <cstdint>
#include <functional>
#include <string>

namespace webtest {

// A frame as a client sends it. `lengthForm` forces the 16-bit (126) or
// 64-bit (127) length field; `declared` overrides the length it states;
// `reserved` sets reserved bits of the first byte.
std::string ClientFrame(bool fin, std::uint8_t opcode, const std::string& payload, bool masked = true,
    int lengthForm = 0, std::uint64_t declared = ~0ull, std::uint8_t reserved = 0);

// A WebSocket upgrade request for `path`.
std::string UpgradeRequest(const std::string& path);

class WebSocketClient {
public:
    // Connects to 127.0.0.1:`port`; Connected() is false when refused.
    explicit WebSocketClient(int port);
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    bool Connected() const { return m_fd >= 0; }
    void Send(const std::string& bytes);
    // Sends the upgrade for `path`; the answer's head, "" when none came.
    std::string Upgrade(const std::string& path);
    // Reads until `enough` holds for what came (since the last read), the
    // peer closes, or the time runs out.
    std::string ReadUntil(const std::function<bool(const std::string&)>& enough);
    std::string ReadToEnd();
    // The payload of the next text frame of the server; "" when the
    // connection ended first.
    std::string NextText();

private:
    int m_fd { -1 };
    std::string m_unread; // received, not handed out yet
    bool m_ended { false };
};

} // namespace webtest
