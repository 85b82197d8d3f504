#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Net/CurlHttpClient.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/PortOverrides.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

ActionStep step(ActionKind action) {
    return {Uuid::random(), true, std::move(action)};
}

// Webhook steps over the real client against a local server.
struct WebhooksOverHttp : ::testing::Test {
    test::LocalHttpServer server;
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    linux_backend::CurlHttpClient client;
    MapEnvironment environment;
    Ports ports = test::withOverrides(desktop.ports(), {.httpClient = &client});
    ActionExecutor executor{ports, main, environment, {}};

    void SetUp() override { server.route("/hook", test::CannedResponse{204, "No Content", {}, ""}); }

    void run(std::vector<ActionStep> steps) {
        TaskHandle handle = spawn(main, executor.executeSteps(std::move(steps)));
        ASSERT_TRUE(main.runUntil([&] { return handle.isFinished(); }, 30s));
    }
};

TEST_F(WebhooksOverHttp, TheMethodArrivesUpperCasedAndWhatIsNotATokenAsPost) {
    run({step(ActionKind::httpWebhook(server.url("/hook"), "get")),
         step(ActionKind::httpWebhook(server.url("/hook"), "")),
         step(ActionKind::httpWebhook(server.url("/hook"), "GE T")),
         step(ActionKind::httpWebhook(server.url("/hook"), "delete"))});
    std::vector<std::string> methods;
    for (const auto& request : server.requests()) methods.push_back(request.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"GET", "POST", "POST", "DELETE"}));
}

TEST_F(WebhooksOverHttp, OnlyANonEmptyBodyIsSentAndItIsLabelledJson) {
    run({step(ActionKind::setVariable("n", "7")),
         step(ActionKind::httpWebhook(server.url("/hook?n={{var:n}}"), "post", R"({"n":{{var:n}}})")),
         step(ActionKind::httpWebhook(server.url("/hook"), "post", "")),
         step(ActionKind::httpWebhook(server.url("/hook"), "put"))});
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/hook?n=7");
    EXPECT_EQ(requests[0].headers["content-type"], "application/json");
    EXPECT_EQ(requests[0].body, R"({"n":7})");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(requests[i].headers.count("content-type"), 0u) << requests[i].method;
        EXPECT_EQ(requests[i].body, "");
    }
}

TEST_F(WebhooksOverHttp, AFailedRequestLetsThePipelineGoOn) {
    server.route("/broken", test::CannedResponse{500, "Internal Server Error", {}, "no"});
    run({step(ActionKind::httpWebhook(server.url("/broken"), "post", "x")),
         step(ActionKind::httpWebhook("http://127.0.0.1:1/refused", "post")), step(ActionKind::typeText("on"))});
    std::string typed;
    for (const auto& event : desktop.input().postedEvents())
        if (event.type == InputEventType::keyDown) typed += event.text;
    EXPECT_EQ(typed, "on");
}

}  // namespace
}  // namespace cvn
