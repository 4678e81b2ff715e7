/*
 * Implements the server side of the WebSocket protocol. AnswerHandshake checks a buffered HTTP
 * upgrade request, comparing its path to the secret without data-dependent timing, and builds
 * either a refusal or the switching response whose accept key comes from SHA-1 and Base64.
 * EncodeFrame and EncodeClose build unmasked, unfragmented server frames. FrameReader keeps
 * partial bytes between Read calls, unmasks client frames, joins fragmented text and reports
 * pings, the close frame and protocol failures. After a close or a failure it ignores all further
 * input.
 */
#include "platform/web/WebSocket.h"

#include <array>
#include <cctype>

#include "platform/rtl/Base64.h"

namespace webview::websocket {

namespace {

// SHA-1, for the handshake's accept key only (the protocol fixes it; it
// protects nothing here).
std::array<std::uint8_t, 20> Sha1(std::string_view data)
{
    std::uint32_t h[5] = { 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0 };
    // Padding example: the accept key's 60-byte input gets 0x80 at byte 60, then zeros up to 120,
    // then the 8-byte bit length, which makes 128 bytes, two blocks.
    std::string message(data);
    const std::uint64_t bits = std::uint64_t(data.size()) * 8;
    message.push_back(char(0x80));
    while (message.size() % 64 != 56)
        message.push_back('\0');
    for (int i = 7; i >= 0; --i)
        message.push_back(char(bits >> (i * 8)));
    auto rotl = [](std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); };
    // Each 64-byte block is read as 16 big-endian words and expanded to 80.
    for (std::size_t block = 0; block < message.size(); block += 64) {
        std::uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(message.data() + block + std::size_t(i) * 4);
            w[i] = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        }
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            std::uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDC;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6;
            }
            const std::uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<std::uint8_t, 20> digest {};
    // The five state words are written out big-endian, 4 bytes each.
    for (std::size_t i = 0; i < 20; ++i)
        digest[i] = std::uint8_t(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    // Converted to unsigned char first, since tolower on a negative char is undefined.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Whether the comma-separated list `value` holds `token` (case-insensitive).
bool ListHolds(std::string_view value, std::string_view token)
{
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (Lower(Trim(value.substr(0, comma))) == token)
            return true;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

// Compares in a time that does not depend on where the texts differ, since
// the path holds the secret that admits a client (its length is no secret).
bool SameSecret(std::string_view a, std::string_view b)
{
    // Only a length mismatch returns early; otherwise every byte is compared before answering.
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

Handshake Reject(const char* status)
{
    // Every refusal asks to close the connection and has an empty body; the caller drops the
    // socket after sending it.
    return { HandshakeStatus::Rejected,
        std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n" };
}

} // namespace

std::string AcceptKey(std::string_view key)
{
    // The client's key with the protocol's fixed text appended is hashed, and the 20-byte digest
    // is Base64-encoded as 28 characters.
    const auto digest = Sha1(std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
    return Base64Encode(digest.data(), digest.size());
}

Handshake AnswerHandshake(std::string_view request, std::string_view path)
{
    const auto end = request.find("\r\n\r\n");
    // Until the blank line arrives, the answer is a default Handshake, unless the bytes have
    // already grown past MaxRequestSize.
    if (end == std::string_view::npos)
        return request.size() > MaxRequestSize ? Reject("400 Bad Request") : Handshake {};
    // The last header's CRLF is kept, so every line, the last one included, ends in CRLF for
    // nextLine.
    std::string_view head = request.substr(0, end + 2);
    auto nextLine = [&head]() {
        const auto eol = head.find("\r\n");
        std::string_view line = head.substr(0, eol);
        head.remove_prefix(eol + 2);
        return line;
    };
    // For "GET /abc HTTP/1.1" the blanks are at 3 and 8, so the target is substr(4, 4), "/abc".
    const std::string_view requestLine = nextLine();
    const auto firstBlank = requestLine.find(' ');
    const auto lastBlank = requestLine.rfind(' ');
    // A single blank means there are not three parts.
    if (firstBlank == std::string_view::npos || lastBlank == firstBlank)
        return Reject("400 Bad Request");
    const std::string_view method = requestLine.substr(0, firstBlank);
    const std::string_view target = requestLine.substr(firstBlank + 1, lastBlank - firstBlank - 1);
    const std::string_view version = requestLine.substr(lastBlank + 1);
    if (method != "GET" || version != "HTTP/1.1")
        return Reject("400 Bad Request");
    // The whole target must equal the path, so a query string or a trailing slash gives 404.
    if (!SameSecret(target, path))
        return Reject("404 Not Found");
    std::string upgrade, connection, wsVersion, key;
    // Unknown headers are ignored, a repeated header keeps its last value, and a line without a
    // colon rejects the request.
    while (!head.empty()) {
        const std::string_view line = nextLine();
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return Reject("400 Bad Request");
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (name == "upgrade")
            upgrade = value;
        else if (name == "connection")
            connection = value;
        else if (name == "sec-websocket-version")
            wsVersion = value;
        else if (name == "sec-websocket-key")
            key = value;
    }
    // The key is 16 bytes in Base64: 22 characters and "==" padding.
    const bool keyOk = key.size() == 24 && key.ends_with("==") && Base64DecodeTolerant(std::string_view(key)).size() == 16;
    // Upgrade and Connection may list several tokens; the version must be exactly 13.
    if (!ListHolds(upgrade, "websocket") || !ListHolds(connection, "upgrade") || wsVersion != "13" || !keyOk)
        return Reject("400 Bad Request");
    return { HandshakeStatus::Accepted,
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
            + AcceptKey(key) + "\r\n\r\n" };
}

std::string EncodeFrame(Opcode opcode, std::string_view payload)
{
    std::string frame;
    // FIN is always set and the mask bit never is, since a server's frames are whole and unmasked.
    frame.push_back(char(0x80 | std::uint8_t(opcode)));
    const std::uint64_t size = payload.size();
    // Length forms: under 126 it fits in the second byte. For example, 300 bytes gives 126 and
    // then 1 and 44, big-endian. Above 0xFFFF the marker is 127, followed by 8 bytes.
    if (size < 126) {
        frame.push_back(char(size));
    } else if (size <= 0xFFFF) {
        frame.push_back(char(126));
        frame.push_back(char(size >> 8));
        frame.push_back(char(size));
    } else {
        frame.push_back(char(127));
        for (int i = 7; i >= 0; --i)
            frame.push_back(char(size >> (i * 8)));
    }
    frame.append(payload);
    return frame;
}

std::string EncodeClose(std::uint16_t code)
{
    // The status code goes big-endian into a 2-byte payload.
    const char payload[2] = { char(code >> 8), char(code) };
    return EncodeFrame(Opcode::Close, std::string_view(payload, 2));
}

void FrameReader::Read(std::string_view bytes, std::vector<Incoming>& out)
{
    if (m_ended)
        return;
    m_buffer.append(bytes);
    // Takes every complete frame now buffered; a partial one waits for the next Read.
    while (TakeFrame(out)) { }
}

void FrameReader::Fail(std::uint16_t code, std::vector<Incoming>& out)
{
    // One Fail entry carrying the close code for the caller to send; all buffered bytes and any
    // partial message are dropped.
    out.push_back({ Incoming::Kind::Fail, {}, code });
    m_ended = true;
    m_buffer.clear();
    m_message.clear();
}

// Returns true when a frame was taken and another may follow. It returns false when more bytes are
// needed or reading has ended.
bool FrameReader::TakeFrame(std::vector<Incoming>& out)
{
    if (m_ended || m_buffer.size() < 2)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(m_buffer.data());
    const bool fin = b[0] & 0x80;
    const unsigned opcode = b[0] & 0x0F;
    const bool masked = b[1] & 0x80;
    // No extension was agreed on, so no reserved bit may be set; a client
    // always masks.
    if ((b[0] & 0x70) || !masked) {
        Fail(CloseProtocolError, out);
        return false;
    }
    std::size_t headerSize = 2;
    std::uint64_t length = b[1] & 0x7F;
    if (length == 126) {
        headerSize = 4;
        if (m_buffer.size() < headerSize)
            return false;
        length = std::uint64_t(b[2]) << 8 | b[3];
    } else if (length == 127) {
        headerSize = 10;
        if (m_buffer.size() < headerSize)
            return false;
        length = 0;
        for (int i = 2; i < 10; ++i)
            length = length << 8 | b[i];
        // A length with the top bit set is a protocol error.
        if (length >> 63) {
            Fail(CloseProtocolError, out);
            return false;
        }
    }
    const bool control = opcode >= 8;
    if (control) {
        // Control frames must be whole, at most 125 bytes, and one of the three known control
        // opcodes. They may arrive between the fragments of a text message.
        if (!fin || length > 125 || (opcode != unsigned(Opcode::Close) && opcode != unsigned(Opcode::Ping)
                                        && opcode != unsigned(Opcode::Pong))) {
            Fail(CloseProtocolError, out);
            return false;
        }
    } else if (opcode == unsigned(Opcode::Binary)) {
        // Only text is accepted; binary data gets its own close code.
        Fail(CloseUnsupportedData, out);
        return false;
    } else if (opcode != unsigned(Opcode::Text) && opcode != unsigned(Opcode::Continuation)) {
        Fail(CloseProtocolError, out);
        return false;
    } else if ((opcode == unsigned(Opcode::Continuation)) != m_inMessage) {
        // A continuation with no message begun, or a new message before the
        // last one ended.
        Fail(CloseProtocolError, out);
        // Comparing the two booleans catches both cases in the comment above.
        return false;
    } else if (length > m_maxMessage - m_message.size()) {
        // Written as a subtraction so it cannot overflow. It also keeps m_message within
        // m_maxMessage, so the subtraction never wraps, and a too-big message fails before its
        // payload is buffered.
        Fail(CloseTooBig, out);
        return false;
    }
    // Client frames are always masked (checked above), so the 4 mask bytes follow the length.
    headerSize += 4; // the mask
    // The whole frame must be buffered before anything is taken.
    if (m_buffer.size() < headerSize + length)
        return false;
    const unsigned char* mask = b + headerSize - 4;
    std::string payload(m_buffer, headerSize, std::size_t(length));
    // Each payload byte is XORed with the mask byte at its position modulo 4.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = char(payload[i] ^ mask[i % 4]);
    m_buffer.erase(0, headerSize + std::size_t(length));

    if (opcode == unsigned(Opcode::Close)) {
        // A close payload is either empty or starts with a 2-byte code; a single byte is invalid.
        if (payload.size() == 1) {
            Fail(CloseProtocolError, out);
            return false;
        }
        const std::uint16_t code = payload.empty()
            ? std::uint16_t(CloseNoStatus)
            : std::uint16_t(static_cast<unsigned char>(payload[0]) << 8 | static_cast<unsigned char>(payload[1]));
        out.push_back({ Incoming::Kind::Close, {}, code });
        // Reading ends at the close frame, and bytes after it are discarded.
        m_ended = true;
        m_buffer.clear();
        return false;
    }
    if (opcode == unsigned(Opcode::Ping)) {
        // The payload is returned so the caller can echo it in a pong.
        out.push_back({ Incoming::Kind::Ping, std::move(payload), 0 });
        return true;
    }
    // Pongs are accepted and ignored.
    if (opcode == unsigned(Opcode::Pong))
        return true;
    // Fragments pile up in m_message until one with FIN set, which emits the whole text.
    m_message += payload;
    m_inMessage = !fin;
    if (fin) {
        out.push_back({ Incoming::Kind::Text, std::move(m_message), 0 });
        m_message.clear();
    }
    return true;
}

} // namespace webview::websocket
