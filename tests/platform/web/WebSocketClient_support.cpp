/*
 * Builds WebSocket client frames and upgrade requests as raw bytes and drives a blocking loopback
 * TCP client for tests. ClientFrame writes whatever header it is told, without checking it, so
 * tests can also produce frames a server must refuse. The client keeps bytes that arrived past
 * what a caller consumed in m_unread, and Upgrade, ReadUntil and NextText each start from those
 * leftovers, so frames that come in the same packet as the upgrade answer are not lost. Reads wait
 * through PumpUntil, polling the socket every 10 ms.
 */
#include "tests/platform/web/WebSocketClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/web/WebFixture.h"

namespace webtest {

std::string ClientFrame(bool fin, std::uint8_t opcode, const std::string& payload, bool masked, int lengthForm,
    std::uint64_t declared, std::uint8_t reserved)
{
    // The default ~0 means the real payload size; any other value goes into the header as is, e.g.
    // declared 1<<40 with an empty payload promises a payload that never comes.
    const std::uint64_t length = declared == ~0ull ? payload.size() : declared;
    std::string frame;
    frame.push_back(char((fin ? 0x80 : 0) | reserved | opcode));
    const char maskBit = masked ? char(0x80) : char(0);
    // lengthForm 0 with a length under 126 uses the 7-bit field; 126 or a larger length up to
    // 0xFFFF uses the 16-bit field; 127 or anything larger uses the 64-bit field. E.g. 300 bytes
    // gives 126, then 0x01 0x2C.
    if (lengthForm == 0 && length < 126) {
        frame.push_back(char(maskBit | char(length)));
    } else if (lengthForm != 127 && length <= 0xFFFF) {
        frame.push_back(char(maskBit | 126));
        frame.push_back(char(length >> 8));
        frame.push_back(char(length));
    } else {
        frame.push_back(char(maskBit | 127));
        // The 64-bit length is written most significant byte first.
        for (int i = 7; i >= 0; --i)
            frame.push_back(char(length >> (i * 8)));
    }
    // A fixed mask makes each call give the same bytes; it is written even for an empty payload.
    const char mask[4] = { char(0x37), char(0xFA), char(0x21), char(0x3D) };
    if (masked)
        frame.append(mask, 4);
    // Byte i of the payload is XORed with mask byte i mod 4.
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame.push_back(masked ? char(payload[i] ^ mask[i % 4]) : payload[i]);
    return frame;
}

std::string UpgradeRequest(const std::string& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

WebSocketClient::WebSocketClient(int port)
{
    // A failed socket() leaves -1, which connect also rejects, so the branch below covers both
    // failures.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

WebSocketClient::~WebSocketClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WebSocketClient::Send(const std::string& bytes)
{
    // ASSERT_TRUE here returns only from Send; a short or failed send is recorded by the EXPECT.
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    ASSERT_TRUE(Connected());
    EXPECT_EQ(ssize_t(bytes.size()), ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

std::string WebSocketClient::Upgrade(const std::string& path)
{
    Send(UpgradeRequest(path));
    // Bytes after the blank line may already be the server's first frames, so they go back into
    // m_unread for the next read.
    std::string head = ReadUntil([](const std::string& s) { return s.find("\r\n\r\n") != std::string::npos; });
    const auto end = head.find("\r\n\r\n");
    if (end != std::string::npos) {
        m_unread = head.substr(end + 4);
        head.resize(end + 4);
    }
    return head;
}

std::string WebSocketClient::ReadUntil(const std::function<bool(const std::string&)>& enough)
{
    std::string got = std::move(m_unread);
    // A moved-from string is valid but unspecified, so it is cleared explicitly.
    m_unread.clear();
    // If the leftovers already satisfy `enough`, the socket is not touched.
    if (!Connected() || enough(got))
        return got;
    PumpUntil([&] {
        pollfd ready { m_fd, POLLIN, 0 };
        // Once recv has returned 0 or an error, no more polling happens; m_ended stays set, so
        // later calls return only leftovers.
        if (!m_ended && ::poll(&ready, 1, 10) > 0) {
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                m_ended = true;
            else
                got.append(buffer, std::size_t(n));
        }
        return m_ended || enough(got);
    });
    // When the wait runs out, whatever has arrived is returned.
    return got;
}

std::string WebSocketClient::ReadToEnd()
{
    // A predicate that never holds reads until the peer closes or the wait times out.
    return ReadUntil([](const std::string&) { return false; });
}

std::string WebSocketClient::NextText()
{
    // The header and whole size of the first (unmasked) frame in `s`; a
    // size of 0 while it has not all come.
    auto measure = [](const std::string& s, std::size_t& header) -> std::size_t {
        // The mask bit is dropped with 0x7F and no mask key is expected, as server frames come
        // unmasked.
        if (s.size() < 2)
            return 0;
        header = 2;
        std::uint64_t length = std::uint8_t(s[1]) & 0x7F;
        if (length >= 126) {
            // 126 announces a 2-byte length, 127 an 8-byte one; e.g. 0x81 0x7E 0x01 0x2C gives
            // header 4 and length 300, so the frame is whole at 304 bytes.
            header += length == 126 ? 2 : 8;
            if (s.size() < header)
                return 0;
            length = 0;
            for (std::size_t i = 2; i < header; ++i)
                length = length << 8 | std::uint8_t(s[i]);
        }
        return s.size() >= header + length ? std::size_t(header + length) : 0;
    };
    for (;;) {
        std::size_t header = 0;
        std::string got = ReadUntil([&](const std::string& s) { return measure(s, header) != 0; });
        const std::size_t size = measure(got, header);
        // Size 0 means the connection ended or the wait ran out before a whole frame came.
        if (size == 0)
            return {};
        // Whatever follows this frame, possibly further frames, is kept for the next call.
        m_unread = got.substr(size);
        // Only opcode 1 frames are returned; pings, closes and others are dropped and the loop
        // reads on.
        if ((got[0] & 0x0F) == 1)
            return got.substr(header, size - header);
    }
}

} // namespace webtest
