/*
 * Tests the server side of the WebSocket code against fixed byte strings: the upgrade handshake,
 * the frame reader and the frame encoders. Each test is a table of cases run under SCOPED_TRACE,
 * so a failure names its case. Handshake cases vary one part of an otherwise valid request and
 * check the status and the start of the reply; frame cases feed frames built by ClientFrame and
 * compare a one-line description of the messages that come out. Frames are fed both whole and one
 * byte per call, so the reader must give the same messages however its input is split.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/WebSocket.h"
#include "tests/platform/web/WebSocketClient.h"

using namespace webview::websocket;
using webtest::ClientFrame;

namespace {

// Renders messages as one line so a whole sequence is compared at once; payloads over 20 bytes
// show only their size, e.g. 300 'm's become text(300 bytes).
std::string Describe(const std::vector<Incoming>& messages)
{
    std::string text;
    for (const auto& m : messages) {
        switch (m.What) {
        case Incoming::Kind::Text:
            text += "text(" + (m.Payload.size() > 20 ? std::to_string(m.Payload.size()) + " bytes" : m.Payload) + ") ";
            break;
        case Incoming::Kind::Ping:
            text += "ping(" + m.Payload + ") ";
            break;
        case Incoming::Kind::Close:
            text += "close(" + std::to_string(m.Code) + ") ";
            break;
        case Incoming::Kind::Fail:
            text += "fail(" + std::to_string(m.Code) + ") ";
            break;
        }
    }
    return text;
}

// The only path the handshake is told to accept; the cases alter one character of it, cut it
// short, or add to it.
const std::string Secret = "/0123456789abcdef";

// `headers` must end each line with CRLF; the final CRLF appended here is the blank line that ends
// the head.
std::string Request(const std::string& requestLine, const std::string& headers)
{
    return requestLine + "\r\nHost: 127.0.0.1:9222\r\n" + headers + "\r\n";
}

// A minimal valid set of upgrade headers; several cases change or leave out one part of it.
const std::string UpgradeHeaders = "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";

} // namespace

TEST(WebSocket, HandshakeAdmitsOnlyAnUpgradeOfTheSecretPath)
{
    struct Case {
        const char* Name;
        std::string Request;
        HandshakeStatus Status;
        std::string ResponseStart;
    };
    // Accepted requests include lower-case header names, a Connection list that merely contains
    // Upgrade, and an extension offer; a head with no blank line is Incomplete until it reaches
    // MaxRequestSize, then rejected, so a request that never ends is not buffered without bound.
    const Case cases[] = {
        { "upgrade of the secret path", Request("GET " + Secret + " HTTP/1.1", UpgradeHeaders),
            HandshakeStatus::Accepted, "HTTP/1.1 101 Switching Protocols\r\n" },
        { "as a browser asks", Request("GET " + Secret + " HTTP/1.1",
              "upgrade: WebSocket\r\nconnection: keep-alive, Upgrade\r\nsec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Extensions: permessage-deflate\r\n"),
            HandshakeStatus::Accepted, "HTTP/1.1 101 Switching Protocols\r\n" },
        { "request not complete yet", "GET " + Secret + " HTTP/1.1\r\nUpgrade: websocket\r\n",
            HandshakeStatus::Incomplete, "" },
        { "one character of the secret wrong", Request("GET /0123456789abcdeF HTTP/1.1", UpgradeHeaders),
            HandshakeStatus::Rejected, "HTTP/1.1 404 " },
        { "part of the secret", Request("GET /0123456789abcde HTTP/1.1", UpgradeHeaders), HandshakeStatus::Rejected,
            "HTTP/1.1 404 " },
        { "the secret and more", Request("GET " + Secret + "/ HTTP/1.1", UpgradeHeaders), HandshakeStatus::Rejected,
            "HTTP/1.1 404 " },
        { "the secret with a query", Request("GET " + Secret + "?a=1 HTTP/1.1", UpgradeHeaders),
            HandshakeStatus::Rejected, "HTTP/1.1 404 " },
        { "the root", Request("GET / HTTP/1.1", UpgradeHeaders), HandshakeStatus::Rejected, "HTTP/1.1 404 " },
        { "plain GET of the secret path", Request("GET " + Secret + " HTTP/1.1", ""), HandshakeStatus::Rejected,
            "HTTP/1.1 400 " },
        { "POST", Request("POST " + Secret + " HTTP/1.1", UpgradeHeaders), HandshakeStatus::Rejected,
            "HTTP/1.1 400 " },
        { "HTTP/1.0", Request("GET " + Secret + " HTTP/1.0", UpgradeHeaders), HandshakeStatus::Rejected,
            "HTTP/1.1 400 " },
        { "other protocol version", Request("GET " + Secret + " HTTP/1.1",
              "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              "Sec-WebSocket-Version: 8\r\n"),
            HandshakeStatus::Rejected, "HTTP/1.1 400 " },
        { "no key", Request("GET " + Secret + " HTTP/1.1",
              "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"),
            HandshakeStatus::Rejected, "HTTP/1.1 400 " },
        { "key of the wrong size", Request("GET " + Secret + " HTTP/1.1",
              "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: c2hvcnQ=\r\nSec-WebSocket-Version: 13\r\n"),
            HandshakeStatus::Rejected, "HTTP/1.1 400 " },
        { "header line without a colon", Request("GET " + Secret + " HTTP/1.1", UpgradeHeaders + "junk\r\n"),
            HandshakeStatus::Rejected, "HTTP/1.1 400 " },
        { "no request line", "\r\n\r\n", HandshakeStatus::Rejected, "HTTP/1.1 400 " },
        { "no end in sight", "GET " + Secret + " HTTP/1.1\r\nX: " + std::string(MaxRequestSize, 'x'),
            HandshakeStatus::Rejected, "HTTP/1.1 400 " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Handshake answer = AnswerHandshake(c.Request, Secret);
        EXPECT_EQ(c.Status, answer.Status);
        // An Incomplete case expects an empty start, which starts_with always matches, so only its
        // status is checked.
        EXPECT_TRUE(answer.Response.starts_with(c.ResponseStart)) << answer.Response;
        if (c.Status == HandshakeStatus::Accepted) {
            // The key and answer of the protocol's own example.
            EXPECT_NE(std::string::npos, answer.Response.find("\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
            // The head must end with its blank line, since frames follow right after it.
            EXPECT_TRUE(answer.Response.ends_with("\r\n\r\n"));
        } else if (c.Status == HandshakeStatus::Rejected) {
            // Every rejection asks for the connection to be closed.
            EXPECT_NE(std::string::npos, answer.Response.find("Connection: close\r\n"));
        }
    }
}

TEST(WebSocket, ClientFramesBecomeMessagesOrAClose)
{
    // The limit applies to the joined fragments too: 60000 + 40000 is accepted, 60000 + 40001 is
    // refused with 1009.
    const std::size_t limit = 100000;
    // 70000 is over 0xFFFF, so ClientFrame chooses the 64-bit length; 300 needs the 16-bit form.
    const std::string big(70000, 'b');
    const std::string medium(300, 'm');
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Expect;
    };
    // The codes are the standard close codes for a protocol error (1002), data that cannot be
    // taken (1003) and a message too big (1009), and 1005 stands for a close that carried no code.
    // A ping between fragments comes out at once, before the text it interrupted. After a close or
    // a failure nothing further is reported, as the ignored 'late' and 'y' frames show. Control
    // payloads over 125 bytes and 64-bit lengths with the top bit set are protocol errors.
    const Case cases[] = {
        { "masked text", ClientFrame(true, 1, "hello"), "text(hello) " },
        { "empty text", ClientFrame(true, 1, ""), "text() " },
        { "16-bit length", ClientFrame(true, 1, medium), "text(300 bytes) " },
        { "64-bit length", ClientFrame(true, 1, big), "text(70000 bytes) " },
        { "short text in the 64-bit form", ClientFrame(true, 1, "hi", true, 127), "text(hi) " },
        { "two messages", ClientFrame(true, 1, "a") + ClientFrame(true, 1, "b"), "text(a) text(b) " },
        { "fragments with a ping between",
            ClientFrame(false, 1, "He") + ClientFrame(true, 9, "p") + ClientFrame(false, 0, "l")
                + ClientFrame(true, 0, "lo"),
            "ping(p) text(Hello) " },
        { "pongs are dropped", ClientFrame(true, 10, "x") + ClientFrame(true, 1, "a"), "text(a) " },
        { "close with a code", ClientFrame(true, 8, std::string("\x03\xE8" "bye", 5)) + ClientFrame(true, 1, "late"),
            "close(1000) " },
        { "close without a code", ClientFrame(true, 8, ""), "close(1005) " },
        { "unmasked", ClientFrame(true, 1, "hello", false), "fail(1002) " },
        { "reserved bit", ClientFrame(true, 1, "hello", true, 0, ~0ull, 0x40), "fail(1002) " },
        { "binary", ClientFrame(true, 2, "\x01\x02"), "fail(1003) " },
        { "unknown opcode", ClientFrame(true, 3, "x"), "fail(1002) " },
        { "continuation without a start", ClientFrame(true, 0, "x"), "fail(1002) " },
        { "new message inside a fragmented one", ClientFrame(false, 1, "a") + ClientFrame(true, 1, "b"),
            "fail(1002) " },
        { "fragmented ping", ClientFrame(false, 9, "p"), "fail(1002) " },
        { "long ping", ClientFrame(true, 9, std::string(126, 'p')), "fail(1002) " },
        { "close with half a code", ClientFrame(true, 8, "\x03"), "fail(1002) " },
        { "64-bit length with the top bit", ClientFrame(true, 1, "", true, 127, 1ull << 63), "fail(1002) " },
        // Refused on the header alone: the payload is never waited for.
        { "oversized frame", ClientFrame(true, 1, "", true, 127, limit + 1), "fail(1009) " },
        { "huge frame", ClientFrame(true, 1, "", true, 127, 1ull << 40), "fail(1009) " },
        { "oversized over fragments", ClientFrame(false, 1, std::string(60000, 'a')) + ClientFrame(true, 0, std::string(40001, 'a')),
            "fail(1009) " },
        { "a message of the limit", ClientFrame(false, 1, std::string(60000, 'a')) + ClientFrame(true, 0, std::string(40000, 'a')),
            "text(100000 bytes) " },
        { "text then a broken frame", ClientFrame(true, 1, "ok") + ClientFrame(true, 1, "x", false) + ClientFrame(true, 1, "y"),
            "text(ok) fail(1002) " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All at once, and byte by byte as a slow connection hands it over.
        FrameReader whole(limit), trickled(limit);
        std::vector<Incoming> fromWhole, fromTrickle;
        whole.Read(c.Bytes, fromWhole);
        for (char b : c.Bytes)
            trickled.Read(std::string_view(&b, 1), fromTrickle);
        EXPECT_EQ(c.Expect, Describe(fromWhole));
        EXPECT_EQ(c.Expect, Describe(fromTrickle));
    }
    // A message's text arrives unmasked and whole.
    FrameReader reader;
    std::vector<Incoming> out;
    // The JSON is split across two fragments; the reader joins them and removes the client's mask
    // before handing out one message.
    reader.Read(ClientFrame(false, 1, "{\"id\":") + ClientFrame(true, 0, "1}"), out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ("{\"id\":1}", out[0].Payload);
}

TEST(WebSocket, ServerFramesAreUnmaskedWithTheShortestLength)
{
    struct Case {
        std::size_t Size;
        std::string Header;
    };
    // 0x81 is FIN plus opcode 1 with no mask bit following; 125 fits the 7-bit field, 126 up to
    // 65535 use the 16-bit form, 65536 the 64-bit form, e.g. 126 gives 0x7E then 0x00 0x7E.
    const Case cases[] = {
        { 0, std::string("\x81\x00", 2) },
        { 125, "\x81\x7D" },
        { 126, std::string("\x81\x7E\x00\x7E", 4) },
        { 65535, "\x81\x7E\xFF\xFF" },
        { 65536, std::string("\x81\x7F\x00\x00\x00\x00\x00\x01\x00\x00", 10) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Size);
        const std::string payload(c.Size, 'x');
        const std::string frame = EncodeFrame(Opcode::Text, payload);
        // The payload follows the header unchanged, since server frames carry no mask.
        EXPECT_EQ(c.Header, frame.substr(0, c.Header.size()));
        EXPECT_EQ(payload, frame.substr(c.Header.size()));
    }
    // 0x88 is FIN plus opcode 8, then length 2 and the code big-endian: 0x03E9 is 1001, the
    // standard going-away code.
    EXPECT_EQ(std::string("\x88\x02\x03\xE9", 4), EncodeClose(CloseGoingAway));
}
