#include <gtest/gtest.h>

#include "CVNKit/Configuration/UpdateChecker.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Net/CurlHttpClient.hpp"
#include "support/LocalHttpServer.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

// The checker over the real client against a local server; results cross threads, so the
// test waits with a real deadline.
UpdateCheckerStatus checkAgainst(test::LocalHttpServer& server, Duration timeout = 6s) {
    ManualExecutor executor;
    CurlHttpClient client;
    auto checker = UpdateChecker::create(client, executor, "1.9.9", server.url("/latest.json"), timeout);
    checker->checkForUpdates();
    bool done = executor.runUntil([&] { return !checker->status().is<UpdateCheckerStatus::Checking>(); }, 15s);
    EXPECT_TRUE(done);
    return checker->status();
}

TEST(UpdateCheckerOverHttp, NewerManifestIsAnUpdate) {
    test::LocalHttpServer server;
    server.route("/latest.json",
                 test::CannedResponse{200, "OK", {}, R"({"version":"1.10.0","downloadURL":"https://x.invalid/c"})"});
    auto status = checkAgainst(server);
    ASSERT_TRUE(status.is<UpdateCheckerStatus::UpdateAvailable>());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.count("cache-control"), 0u);
    EXPECT_EQ(requests[0].headers.count("if-modified-since"), 0u);
}

TEST(UpdateCheckerOverHttp, FailuresOfTheServerEndInTheFailureStatus) {
    struct Case {
        const char* name;
        test::CannedResponse response;
    };
    std::vector<Case> cases = {
        {"500", test::CannedResponse{500, "Internal Server Error", {}, "{}"}},
        {"not json", test::CannedResponse{200, "OK", {}, "<html>hello</html>"}},
        {"oversized", test::CannedResponse{200, "OK", {}, std::string(2 * 1024 * 1024, ' ')}},
        {"25-digit component",
         test::CannedResponse{200, "OK", {}, R"({"version":"1234567890123456789012345","downloadURL":"https://x.invalid"})"}},
    };
    for (auto& c : cases) {
        test::LocalHttpServer server;
        server.route("/latest.json", c.response);
        auto status = checkAgainst(server);
        if (std::string(c.name) == "25-digit component") {
            // A component too large for 64 bits counts as no number: no newer release known.
            EXPECT_EQ(status, UpdateCheckerStatus::upToDate("1.9.9")) << c.name;
        } else {
            EXPECT_TRUE(status.is<UpdateCheckerStatus::Failed>()) << c.name;
        }
    }
}

TEST(UpdateCheckerOverHttp, AServerThatNeverAnswersTimesOut) {
    test::LocalHttpServer server;
    server.route("/latest.json", test::CannedResponse::hanging());
    auto status = checkAgainst(server, 300ms);
    auto failed = status.as<UpdateCheckerStatus::Failed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason, "The request timed out.");
}

}  // namespace
}  // namespace cvn::linux_backend
