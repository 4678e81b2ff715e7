#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/web/DevToolsRelay.h"
#include "platform/web/WebSocket.h"
#include "tests/platform/web/WebFixture.h"
#include "tests/platform/web/WebSocketClient.h"

using namespace webview;
using webtest::ClientFrame;
using webtest::WebSocketClient;

namespace {

class RelayTest : public ::testing::Test {
protected:
    void SetUp() override { StartRelay(); }
    void StartRelay()
    {
        relay = DevToolsRelay::Start();
        ASSERT_NE(nullptr, relay);
        const std::string address = relay->Address();
        const std::string prefix = "127.0.0.1:" + std::to_string(relay->Port()) + "/";
        ASSERT_TRUE(address.starts_with(prefix)) << address;
        path = address.substr(prefix.size() - 1);
        received.clear();
        closed = 0;
        relay->OnMessage = [this](const std::string& text) { received.push_back(text); };
        relay->OnClosed = [this] { ++closed; };
    }
    // The client admitted with the secret path, after its 101 answer.
    std::unique_ptr<WebSocketClient> Admitted()
    {
        auto client = std::make_unique<WebSocketClient>(relay->Port());
        const std::string answer = client->Upgrade(path);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 101 ")) << answer;
        return client;
    }

    std::shared_ptr<DevToolsRelay> relay;
    std::string path;
    std::vector<std::string> received;
    int closed { 0 };
};

TEST_F(RelayTest, AdmitsOneClientAndOnlyWithTheSecret)
{
    // 256 random bits, and another secret for every relay.
    EXPECT_EQ(65u, path.size());
    EXPECT_EQ('/', path[0]);
    EXPECT_EQ(std::string::npos, path.find_first_not_of("0123456789abcdef", 1));
    auto other = DevToolsRelay::Start();
    ASSERT_NE(nullptr, other);
    EXPECT_NE(relay->Address().substr(relay->Address().find('/')), other->Address().substr(other->Address().find('/')));

    std::string wrong = path;
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    struct Case {
        const char* Name;
        std::string Request;
        std::string Answer;
    };
    const Case refused[] = {
        { "wrong secret", webtest::UpgradeRequest(wrong), "HTTP/1.1 404 " },
        { "no secret", webtest::UpgradeRequest("/"), "HTTP/1.1 404 " },
        { "the target list a browser would serve", webtest::UpgradeRequest("/json/list"), "HTTP/1.1 404 " },
        { "plain GET of the secret", "GET " + path + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 " },
        { "not HTTP", std::string(9000, 'x'), "HTTP/1.1 400 " },
    };
    // A connection that says nothing does not keep the others out.
    WebSocketClient silent(relay->Port());
    ASSERT_TRUE(silent.Connected());
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        WebSocketClient client(relay->Port());
        client.Send(c.Request);
        const std::string answer = client.ReadToEnd();
        EXPECT_TRUE(answer.starts_with(c.Answer)) << answer.substr(0, 40);
    }
    auto admitted = Admitted();
    // Once the client is in, the port listens no more: not even the secret
    // opens it again, and the connection still waiting is dropped.
    EXPECT_FALSE(WebSocketClient(relay->Port()).Connected());
    EXPECT_EQ("", silent.ReadToEnd());
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(0, closed);
}

// Another program on the machine holds every handshake slot with silent
// connections and opens a new one each time the relay drops one: the front
// end still gets in, even when a loaded machine holds it back a moment
// between its connect and its request.
TEST_F(RelayTest, SilentConnectionsHeldOpenDoNotKeepTheClientOut)
{
    const auto connectSilent = [port = relay->Port()] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(std::uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    std::atomic<bool> stop { false };
    std::promise<void> connected;
    std::thread holder([&] {
        std::vector<pollfd> held;
        for (int i = 0; i < 4; ++i)
            held.push_back({ connectSilent(), POLLIN, 0 });
        connected.set_value();
        while (!stop) {
            ::poll(held.data(), held.size(), 5);
            for (pollfd& p : held) {
                if (p.fd >= 0 && !p.revents)
                    continue;
                if (p.fd >= 0)
                    ::close(p.fd);
                p.fd = connectSilent(); // dropped: back at once
            }
        }
        for (const pollfd& p : held)
            if (p.fd >= 0)
                ::close(p.fd);
    });
    connected.get_future().wait(); // the four are in
    auto client = std::make_unique<WebSocketClient>(relay->Port());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::string answer = client->Upgrade(path);
    stop = true;
    holder.join();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 101 ")) << answer;
}

TEST_F(RelayTest, CarriesMessagesBothWaysAndEndsWithTheClient)
{
    auto client = Admitted();
    // A fragmented message with a ping between its parts; the ping is
    // answered at once.
    client->Send(ClientFrame(false, 1, "{\"id\":1,") + ClientFrame(true, 9, "hi") + ClientFrame(true, 0, "\"method\":\"A\"}"));
    EXPECT_EQ(std::string("\x8A\x02hi", 4), client->ReadUntil([](const std::string& s) { return s.size() >= 4; }));
    ASSERT_TRUE(webtest::PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ("{\"id\":1,\"method\":\"A\"}", received[0]);

    // Replies go out in order, large ones whole.
    const std::string large(200000, 'L');
    relay->Send("first");
    relay->Send(large);
    EXPECT_EQ("first", client->NextText());
    EXPECT_EQ(large, client->NextText());

    // The client closes: its close is answered and the relay reports it once.
    client->Send(ClientFrame(true, 8, std::string("\x03\xE8", 2)));
    EXPECT_EQ(std::string("\x88\x02\x03\xE8", 4), client->ReadToEnd());
    ASSERT_TRUE(webtest::PumpUntil([&] { return closed == 1; }));
    relay->Send("after the end"); // goes nowhere, and does no harm
    EXPECT_EQ(1u, received.size());
}

TEST_F(RelayTest, ClosesOnBrokenFrames)
{
    struct Case {
        const char* Name;
        std::string Frame;
        std::uint16_t Code;
    };
    const Case cases[] = {
        { "unmasked", ClientFrame(true, 1, "hi", false), websocket::CloseProtocolError },
        { "binary", ClientFrame(true, 2, "hi"), websocket::CloseUnsupportedData },
        // Refused on its header: the payload never comes.
        { "oversized", ClientFrame(true, 1, "", true, 127, 1ull << 28), websocket::CloseTooBig },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StartRelay();
        auto client = Admitted();
        client->Send(c.Frame);
        EXPECT_EQ(websocket::EncodeClose(c.Code), client->ReadToEnd());
        EXPECT_TRUE(webtest::PumpUntil([&] { return closed == 1; }));
        EXPECT_TRUE(received.empty());
    }
}

TEST_F(RelayTest, ClosingSaysGoodbyeAndReportsNothing)
{
    auto client = Admitted();
    relay->Close();
    EXPECT_EQ(websocket::EncodeClose(websocket::CloseGoingAway), client->ReadToEnd());
    webtest::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(0, closed);
}

} // namespace
