/*
 * Runs a real browser against a local HTTP server whose page starts a worker, then acts as the
 * tools' front end over the relay that DevToolsWindow opens for that page. The window program is a
 * shell script that only waits, so the test alone speaks to the relay. A second session on the
 * same page, as a web view would hold, shows that the front end's commands reach only the page and
 * the sessions it attached itself, and that those sessions end when the front end leaves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/MainThread.h"
#include "platform/web/ChromiumProcess.h"
#include "platform/web/DevToolsConnection.h"
#include "platform/web/DevToolsWindow.h"
#include "tests/platform/web/WebFixture.h"
#include "tests/platform/web/WebSocketClient.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HttpServer.h"

using namespace webview;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

namespace {

// The test is the tools' front end here: it talks to the relay itself and
// checks where each command lands.
TEST(DevToolsWindowE2E, TheFrontEndReachesThePageAndTheSessionsBelowItOnly)
{
    testsupport::TempDir dir;
    testsupport::HttpServer server;
    server.Route("/page", [](const HttpRequest&) {
        // The page keeps the worker in window.w, so the load check below can read its type.
        return HttpResponse { 200, "text/html", {}, "<script>window.w = new Worker('/worker.js');</script>" };
    });
    server.Route("/worker.js", [](const HttpRequest&) {
        return HttpResponse { 200, "text/javascript", {}, "setInterval(function () {}, 1000);" };
    });
    // The window's browser shows nothing: it only waits on its pipe until
    // it is asked to close.
    const auto window = dir / "window";
    // grep -z reads descriptor 3 as NUL-separated records, and -q makes it exit at the first
    // record containing Browser.close.
    std::ofstream(window) << "#!/bin/sh\nexec grep -q -z Browser.close <&3\n";
    chmod(window.c_str(), 0755);

    SetMainThread();
    // The second argument is true only when the test runs as root.
    auto page = DevToolsConnection::Launch(FindChromium(), ChromiumArguments((dir / "profile").string(), geteuid() == 0));
    ASSERT_NE(nullptr, page);
    // Sends one command on the page connection and pumps until its reply comes; with no reply it
    // yields a failed reply, so later reads of Result or Ok fail the test instead of throwing on
    // an empty optional.
    auto call = [&](const std::string& method, Json params, const std::string& sessionId = {}) {
        std::optional<DevToolsReply> reply;
        page->Send(method, std::move(params), sessionId, [&](const DevToolsReply& r) { reply = r; });
        EXPECT_TRUE(webtest::PumpUntil([&] { return reply.has_value(); }));
        return reply.value_or(DevToolsReply::Failed("no reply"));
    };
    const std::string target = call("Target.createTarget", { { "url", server.BaseUrl() + "/page" } }).Result.value("targetId", "");
    ASSERT_FALSE(target.empty());
    // The session a web view would hold on the same page.
    const std::string viewSession
        = call("Target.attachToTarget", { { "targetId", target }, { "flatten", true } }).Result.value("sessionId", "");
    ASSERT_FALSE(viewSession.empty());
    // Polled because the page loads after createTarget answers: once the worker exists, "/page" +
    // "object" gives "/pageobject".
    ASSERT_TRUE(webtest::PumpUntil([&] {
        const Json state = call("Runtime.evaluate", { { "expression", "location.pathname + typeof window.w" } }, viewSession).Result;
        return state["result"]["value"] == "/pageobject";
    })) << "the page never loaded";

    auto tools = DevToolsWindow::Open(window.string(), page, target);
    ASSERT_NE(nullptr, tools);
    bool ended = false;
    tools->OnEnded = [&] { ended = true; };
    const std::string address = tools->RelayAddress();
    webtest::WebSocketClient client(tools->RelayPort());
    ASSERT_TRUE(client.Upgrade(address.substr(address.find('/'))).starts_with("HTTP/1.1 101 "));
    std::vector<Json> events;
    // Sends the command as one text frame and reads texts until the reply with its id. Messages
    // without an id are kept as events, replies with other ids are dropped, and an empty text ends
    // the wait with a null Json.
    auto ask = [&](Json command) {
        const int id = command["id"];
        client.Send(webtest::ClientFrame(true, 1, command.dump()));
        for (std::string text; !(text = client.NextText()).empty();) {
            Json message = Json::parse(text);
            if (!message.contains("id"))
                events.push_back(message);
            else if (message["id"] == id)
                return message;
        }
        return Json();
    };

    // Without a session, a command is the page's, and so is its answer.
    Json answer = ask({ { "id", 1 }, { "method", "Runtime.evaluate" }, { "params", { { "expression", "location.pathname" } } } });
    EXPECT_EQ("/page", answer["result"]["result"]["value"]) << answer;
    EXPECT_FALSE(answer.contains("sessionId"));
    // The protocol's errors come back whole.
    answer = ask({ { "id", 2 }, { "method", "No.such" } });
    // -32601 is the JSON-RPC code for an unknown method.
    EXPECT_EQ(-32601, answer["error"]["code"]) << answer;

    // The sessions the front end attaches to below the page are its own.
    ask({ { "id", 3 }, { "method", "Target.setAutoAttach" },
        { "params", { { "autoAttach", true }, { "waitForDebuggerOnStart", false }, { "flatten", true } } } });
    std::string worker;
    // The attach event may already be among those read while waiting for reply 3, so each pass
    // rescans them all before reading one more text. An attach that carries its own top-level
    // sessionId is skipped.
    ASSERT_TRUE(webtest::PumpUntil([&] {
        for (const auto& e : events)
            if (e["method"] == "Target.attachedToTarget" && !e.contains("sessionId"))
                worker = e["params"]["sessionId"];
        if (worker.empty())
            events.push_back(Json::parse(client.NextText(), nullptr, false));
        return !worker.empty();
    }));
    answer = ask({ { "id", 4 }, { "method", "Runtime.evaluate" }, { "sessionId", worker },
        { "params", { { "expression", "typeof WorkerGlobalScope" } } } });
    EXPECT_EQ("function", answer["result"]["result"]["value"]) << answer;
    EXPECT_EQ(worker, answer["sessionId"]);

    // Nobody else's: not the view's, not one made up.
    for (const std::string& other : { viewSession, std::string("0123") }) {
        SCOPED_TRACE(other);
        answer = ask({ { "id", 5 }, { "method", "Runtime.evaluate" }, { "sessionId", other },
            { "params", { { "expression", "window.taken = true" } } } });
        EXPECT_EQ(-32001, answer["error"]["code"]) << answer;
        EXPECT_EQ(other, answer["sessionId"]);
    }
    // Read through the view's own session, this shows the refused script never set window.taken.
    EXPECT_EQ("undefined", call("Runtime.evaluate", { { "expression", "typeof window.taken" } }, viewSession)
                               .Result["result"]["value"]);

    // The front end leaving ends the tools and the sessions they held; the
    // view's goes on.
    client.Send(webtest::ClientFrame(true, 8, std::string("\x03\xE8", 2)));
    ASSERT_TRUE(webtest::PumpUntil([&] { return ended; }));
    EXPECT_EQ(0, tools->RelayPort());
    // The worker session the front end attached ends with the tools, while the view's session
    // still answers.
    EXPECT_FALSE(call("Runtime.evaluate", { { "expression", "1" } }, worker).Ok);
    EXPECT_TRUE(call("Runtime.evaluate", { { "expression", "1" } }, viewSession).Ok);
    tools.reset();
    page->Close(std::chrono::milliseconds(3000));
}

} // namespace
