#pragma once
// The server side of the WebSocket protocol (RFC 6455), as much as the
// developer tools relay needs: the opening handshake for one path, the
// client's frames read into messages, and the server's frames. No
// extensions, no subprotocols; text messages only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace webview::websocket {

// The largest message taken from a client; the front end's commands are
// small, so anything near this is not one of them.
inline constexpr std::size_t MaxMessageSize = 4u << 20;
// The largest opening request; the front end's are well under 1 KB.
inline constexpr std::size_t MaxRequestSize = 8192;

// Close codes the server sends.
enum CloseCode : std::uint16_t {
    CloseNormal = 1000,
    CloseGoingAway = 1001,
    CloseProtocolError = 1002,
    CloseUnsupportedData = 1003,
    CloseNoStatus = 1005, // received only: a close frame without a code
    CloseTooBig = 1009,
};

enum class Opcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

enum class HandshakeStatus { Incomplete, Accepted, Rejected };

struct Handshake {
    HandshakeStatus Status { HandshakeStatus::Incomplete };
    std::string Response; // what to answer: 101 when accepted, an error status when rejected
};

// Answers the request received so far on a new connection. Only a GET of
// exactly `path` asking for a version-13 WebSocket upgrade is accepted; a
// request for any other path is answered 404, any other request (one that
// grows past MaxRequestSize without ending, too) 400.
Handshake AnswerHandshake(std::string_view request, std::string_view path);

// The Sec-WebSocket-Accept value for a client's Sec-WebSocket-Key.
std::string AcceptKey(std::string_view key);

// One unmasked, unfragmented frame as the server sends it.
std::string EncodeFrame(Opcode opcode, std::string_view payload);
std::string EncodeClose(std::uint16_t code);

// What the client's frames amount to.
struct Incoming {
    enum class Kind {
        Text,  // a whole text message (fragments joined)
        Ping,  // answer with a pong of the same payload
        Close, // the client closes with `Code`; answer with a close
        Fail,  // the client broke the protocol or the size limit: close with `Code`
    };
    Kind What { Kind::Text };
    std::string Payload;
    std::uint16_t Code { 0 };
};

// Reads a client's byte stream into messages. Frames must be masked; control
// frames may come between the fragments of a message; pongs are dropped. A
// frame that would make a message larger than the limit fails as soon as its
// header arrives, before its payload is buffered. After a Close or a Fail
// the rest of the stream is ignored.
class FrameReader {
public:
    explicit FrameReader(std::size_t maxMessage = MaxMessageSize) : m_maxMessage(maxMessage) { }

    // Takes the next received bytes; appends what they complete to `out`.
    void Read(std::string_view bytes, std::vector<Incoming>& out);

private:
    // Takes one frame from the front of the buffer; false when it is not
    // all there yet or the stream has ended.
    bool TakeFrame(std::vector<Incoming>& out);
    void Fail(std::uint16_t code, std::vector<Incoming>& out);

    std::size_t m_maxMessage;
    std::string m_buffer;
    std::string m_message;      // fragments of the text message being received
    bool m_inMessage { false }; // a fragmented message has begun
    bool m_ended { false };
};

} // namespace webview::websocket
