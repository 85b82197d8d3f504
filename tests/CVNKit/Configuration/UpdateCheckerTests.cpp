#include <gtest/gtest.h>

#include "CVNKit/Configuration/UpdateChecker.hpp"
#include "CVNKit/Foundation/BuildInfo.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedHttpClient.hpp"

namespace cvn {
namespace {

const char* kManifest = R"({"version":"9.0","downloadURL":"https://example.invalid/c.tar.gz","notesEN":"New"})";

struct UpdateCheckerTest : ::testing::Test {
    ManualExecutor executor;
    sim::SimulatedHttpClient http;
    std::shared_ptr<UpdateChecker> checker = UpdateChecker::create(http, executor, "1.9.9");
};

TEST_F(UpdateCheckerTest, StartsIdleAndUsesTheBuildVersionByDefault) {
    EXPECT_TRUE(checker->status().is<UpdateCheckerStatus::Idle>());
    auto plain = UpdateChecker::create(http, executor);
    EXPECT_EQ(plain->currentVersionString(), buildVersionString());
    EXPECT_EQ(plain->defaultFeedURLString(), "https://updates.corvane.app/latest.json");
}

TEST_F(UpdateCheckerTest, GetsTheDefaultFeedWithSixSecondTimeoutAndPassesThroughChecking) {
    std::vector<UpdateCheckerStatus> seen;
    auto token = checker->addObserver([&] { seen.push_back(checker->status()); });
    checker->checkForUpdates();
    EXPECT_TRUE(checker->status().is<UpdateCheckerStatus::Checking>());
    executor.runUntilIdle();
    ASSERT_EQ(http.requests().size(), 1u);
    const HttpRequest r = http.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.url, "https://updates.corvane.app/latest.json");
    EXPECT_EQ(r.timeout, std::chrono::seconds(6));
    EXPECT_TRUE(r.headers.empty());

    ASSERT_TRUE(http.completeNext(sim::SimulatedHttpClient::ok(200, kManifest)));
    executor.runUntilIdle();
    UpdateCheckerStatus status = checker->status();
    auto available = status.as<UpdateCheckerStatus::UpdateAvailable>();
    ASSERT_TRUE(available);
    EXPECT_EQ(available->manifest.version, "9.0");
    EXPECT_EQ(seen.size(), 2u);  // checking, then the outcome
    checker->removeObserver(token);
}

TEST_F(UpdateCheckerTest, EveryFailureIsReportedAsAFailureNotAsUpToDate) {
    struct Case {
        const char* name;
        HttpResult answer;
    };
    std::vector<Case> cases = {
        {"timeout", fail(HttpError{HttpErrorKind::timedOut, "The request timed out."})},
        {"server error", sim::SimulatedHttpClient::ok(500, kManifest)},
        {"not modified", sim::SimulatedHttpClient::ok(304, "")},
        {"not found", sim::SimulatedHttpClient::ok(404, kManifest)},
        {"not json", sim::SimulatedHttpClient::ok(200, "<html>")},
        {"no download link", sim::SimulatedHttpClient::ok(200, R"({"version":"9.0"})")},
        {"too large", fail(HttpError{HttpErrorKind::tooLarge, "too large"})},
    };
    for (auto& c : cases) {
        checker->checkForUpdates();
        executor.runUntilIdle();
        ASSERT_TRUE(http.completeNext(c.answer)) << c.name;
        executor.runUntilIdle();
        EXPECT_TRUE(checker->status().is<UpdateCheckerStatus::Failed>()) << c.name;
    }
}

TEST_F(UpdateCheckerTest, EqualOrOlderReleaseIsUpToDateWithTheCurrentVersion) {
    auto current = UpdateChecker::create(http, executor, "9.0");
    current->checkForUpdates("https://feed.invalid/latest.json");
    executor.runUntilIdle();
    EXPECT_EQ(http.requests().back().url, "https://feed.invalid/latest.json");
    http.completeNext(sim::SimulatedHttpClient::ok(200, kManifest));
    executor.runUntilIdle();
    EXPECT_EQ(current->status(), UpdateCheckerStatus::upToDate("9.0"));
}

TEST_F(UpdateCheckerTest, InvalidFeedAddressFailsWithoutARequest) {
    for (const char* bad : {"", "not a url", "ftp://x/latest.json", "https://", "https://host/a b"}) {
        checker->setDefaultFeedURLString(bad);
        checker->checkForUpdates();
        executor.runUntilIdle();
        EXPECT_TRUE(checker->status().is<UpdateCheckerStatus::Failed>()) << bad;
    }
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(UpdateCheckerTest, FeedChangeNotifiesOnlyWhenDifferent) {
    int notified = 0;
    auto token = checker->addObserver([&] { ++notified; });
    checker->setDefaultFeedURLString("https://a.invalid/latest.json");
    checker->setDefaultFeedURLString("https://a.invalid/latest.json");
    EXPECT_EQ(notified, 1);
    checker->removeObserver(token);
}

TEST_F(UpdateCheckerTest, ACheckOutlivedByItsCheckerDoesNothing) {
    int notified = 0;
    auto token = checker->addObserver([&] { ++notified; });
    checker->checkForUpdates();
    executor.runUntilIdle();
    ASSERT_EQ(notified, 1);  // checking
    ASSERT_EQ(http.pendingCount(), 1u);
    std::weak_ptr<UpdateChecker> weak = checker;
    checker.reset();
    // The pending check does not keep its checker alive.
    EXPECT_TRUE(weak.expired());

    // Its answer is taken and dropped: no status is set and no observer is told.
    EXPECT_TRUE(http.completeNext(sim::SimulatedHttpClient::ok(200, kManifest)));
    executor.runUntilIdle();
    EXPECT_EQ(http.pendingCount(), 0u);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(executor.pendingJobCount(), 0u);
    (void)token;
}

}  // namespace
}  // namespace cvn
