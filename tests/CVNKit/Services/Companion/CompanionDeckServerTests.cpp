#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Services/Companion/CompanionDeckPage.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"
#include "DeckClient.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using test::deckExchange;
using test::eventually;
using test::requestText;

constexpr const char* kCode = "482913";

class DeckServer : public ::testing::Test {
protected:
    void start(std::string token = kCode, AppLanguage language = AppLanguage::tr, std::vector<std::string> names = {},
               CompanionDeckServer::Options options = {}) {
        server = std::make_unique<CompanionDeckServer>(
            [this](const std::string& c) { commands.withLock([&](auto& list) { list.push_back(c); }); }, store,
            options);
        port = test::freeLoopbackPort();
        server->start(port, std::move(token), language, std::move(names));
        ASSERT_TRUE(eventually([&] { return server->isRunning(); }));
    }
    std::optional<test::DeckReply> get(std::string_view target, std::string_view method = "GET",
                                       std::string_view headers = {}) {
        return deckExchange(port, requestText(method, target, port, headers));
    }
    std::vector<std::string> received() const { return commands.copy(); }

    sim::SimulatedCredentialStore store;
    Guarded<std::vector<std::string>> commands;
    std::unique_ptr<CompanionDeckServer> server;
    std::uint16_t port = 0;
};

void expectLocked(const std::optional<test::DeckReply>& reply) {
    ASSERT_TRUE(reply);
    const std::string expected =
        "HTTP/1.1 401 Unauthorized\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 231\r\n"
        "Cache-Control: no-store\r\nConnection: close\r\n\r\n" +
        std::string(CompanionDeckPage::lockedPage());
    EXPECT_EQ(reply->raw, expected);
}

TEST_F(DeckServer, WithoutTheRightCodeAnswersTheLockedPage) {
    start(kCode, AppLanguage::en);
    EXPECT_EQ(CompanionDeckPage::lockedPage().size(), 231u);  // bytes: the padlock and Turkish letters count more
    expectLocked(get("/"));
    expectLocked(get("/?TOKEN=482913"));               // names are case-sensitive
    expectLocked(get("/?token=111111&token=482913"));  // the first of a name counts
    EXPECT_EQ(get("/?token=482913&token=111111")->status, 200);
    EXPECT_TRUE(received().empty());
}

TEST_F(DeckServer, AnEmptyConfiguredCodeAdmitsNobody) {
    start("");
    expectLocked(get("/"));
    expectLocked(get("/?token="));
    expectLocked(get("/api/trigger?cmd=snap%3Aleft&token="));
    EXPECT_TRUE(received().empty());
}

TEST_F(DeckServer, AnOfferedCommandReachesTheCallback) {
    start();
    const auto reply = get("/api/trigger?cmd=snap%3Aleft&token=482913", "POST");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply->headers.at("Content-Type"), "application/json");
    EXPECT_EQ(reply->headers.at("Content-Length"), "11");
    EXPECT_EQ(reply->body, R"({"ok":true})");
    EXPECT_EQ(get("/api/trigger?cmd=cmd%3AvolumeUp&token=482913", "get")->body, R"({"ok":true})");
    EXPECT_EQ(received(), (std::vector<std::string>{"snap:left", "cmd:volumeUp"}));
}

TEST_F(DeckServer, OtherMethodsAndPathsServeThePageAndCallNothing) {
    start();
    for (const auto& [method, target] :
         std::vector<std::pair<std::string, std::string>>{{"PUT", "/api/trigger?cmd=snap%3Aleft&token=482913"},
                                                          {"POST", "/api/trigger/?cmd=snap%3Aleft&token=482913"},
                                                          {"POST", "/API/TRIGGER?cmd=snap%3Aleft&token=482913"},
                                                          {"get", "/anything?token=482913"}}) {
        SCOPED_TRACE(method + " " + target);
        const auto reply = get(target, method);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->headers.at("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(reply->body, CompanionDeckPage::build(kCode, AppLanguage::tr, {}));
        EXPECT_EQ(reply->headers.at("Content-Length"), std::to_string(reply->body.size()));
    }
    // No command, or an empty one: the reply, and nothing called.
    EXPECT_EQ(get("/api/trigger?token=482913", "POST")->body, R"({"ok":true})");
    EXPECT_EQ(get("/api/trigger?cmd=&token=482913", "POST")->body, R"({"ok":true})");
    EXPECT_TRUE(received().empty());
}

TEST_F(DeckServer, MalformedRequestsGetFourHundred) {
    start();
    struct Case {
        std::string request;
        std::string body;
    };
    for (const auto& c :
         std::vector<Case>{{"GET\r\n\r\n", "Bad Request"},
                           {"GET /%zz?token=482913 HTTP/1.1\r\n\r\n", "Invalid URL"},
                           {"GET /?token=%zz HTTP/1.1\r\n\r\n", "Invalid URL"},
                           {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", "Bad Request"},
                           {"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: 127.0.0.1\r\n\r\n", "Bad Request"},
                           // HTTP/1.0 allows a request without a Host, which would pass by the Host check.
                           {"GET /?token=482913 HTTP/1.0\r\n\r\n", "Bad Request"},
                           {"POST /api/trigger?cmd=snap%3Aleft&token=482913 HTTP/1.1\r\n\r\n", "Bad Request"}}) {
        SCOPED_TRACE(c.request);
        const auto reply = deckExchange(port, c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->statusLine, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(reply->headers.at("Content-Type"), "text/plain");
        EXPECT_EQ(reply->body, c.body);
    }
    EXPECT_TRUE(received().empty());
}

TEST_F(DeckServer, RuleTilesAreTheFirstEightNames) {
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.push_back("Rule " + std::to_string(i));
    start(kCode, AppLanguage::en, names);
    const auto page = get("/?token=482913");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, CompanionDeckPage::build(kCode, AppLanguage::en,
                                                   std::vector<std::string>(names.begin(), names.begin() + 8)));
    EXPECT_NE(page->body.find("My Rules"), std::string::npos);
    std::size_t ruleTiles = 0;
    for (auto at = page->body.find("class=\"tile rule\""); at != std::string::npos;
         at = page->body.find("class=\"tile rule\"", at + 1)) {
        ++ruleTiles;
    }
    EXPECT_EQ(ruleTiles, 8u);
    EXPECT_EQ(get("/api/trigger?cmd=rule%3ARule%208&token=482913", "POST")->status, 200);
    EXPECT_EQ(get("/api/trigger?cmd=rule%3ARule%209&token=482913", "POST")->status, 403);
    EXPECT_EQ(received(), std::vector<std::string>{"rule:Rule 8"});
}

TEST_F(DeckServer, RuleNamesReportTheStoredMetadata) {
    std::vector<std::string> names;
    for (int i = 1; i <= 10; ++i) names.push_back("Rule " + std::to_string(i));
    start(kCode, AppLanguage::en, names);
    EXPECT_EQ(server->ruleNames(), std::vector<std::string>(names.begin(), names.begin() + 8));
    server->updateMetadata(kCode, AppLanguage::en, {"Only"});
    EXPECT_EQ(server->ruleNames(), std::vector<std::string>{"Only"});
    // The page follows the same list.
    const auto page = get("/?token=482913");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, CompanionDeckPage::build(kCode, AppLanguage::en, {"Only"}));
    server->stop();
    EXPECT_EQ(server->ruleNames(), std::vector<std::string>{"Only"});
}

TEST_F(DeckServer, OnlyCommandsThePageOffersAreAccepted) {
    // The program hands over the names of enabled rules only; "Disabled" is a rule it left out.
    start(kCode, AppLanguage::tr, {"Enabled"});
    for (const std::string cmd : {"rule%3ADisabled", "cmd%3Avoice", "cmd%3AtoggleVoiceCommand", "snap%3AleftHalf",
                                  "Snap%3Aleft", "rule%3Aenabled", "cmd%3Aquit"}) {
        SCOPED_TRACE(cmd);
        const auto reply = get("/api/trigger?cmd=" + cmd + "&token=482913", "POST");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->statusLine, "HTTP/1.1 403 Forbidden");
        EXPECT_EQ(reply->body, R"({"ok":false})");
    }
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(get("/api/trigger?cmd=rule%3AEnabled&token=482913", "POST")->status, 200);
    EXPECT_EQ(received(), std::vector<std::string>{"rule:Enabled"});
}

TEST_F(DeckServer, ForeignOriginsAndDnsHostsAreRefused) {
    start();
    const std::string own = "Origin: http://127.0.0.1:" + std::to_string(port) + "\r\n";
    EXPECT_EQ(get("/api/trigger?cmd=snap%3Aleft&token=482913", "POST", own)->status, 200);
    struct Case {
        std::string headers;
        int status;
    };
    for (const auto& c : std::vector<Case>{{"Origin: http://evil.example\r\n", 403},
                                           {"Origin: null\r\n", 403},
                                           {"Origin: https://127.0.0.1:" + std::to_string(port) + "\r\n", 403}}) {
        SCOPED_TRACE(c.headers);
        EXPECT_EQ(get("/api/trigger?cmd=snap%3Aright&token=482913", "POST", c.headers)->status, c.status);
    }
    // A rebinding page reaches the deck under its own name.
    for (const auto& host :
         std::vector<std::string>{"evil.example", "evil.example:" + std::to_string(port), "127.0.0.1.nip.io"}) {
        SCOPED_TRACE(host);
        const auto reply = deckExchange(
            port, "POST /api/trigger?cmd=snap%3Aright&token=482913 HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->statusLine, "HTTP/1.1 403 Forbidden");
    }
    for (const auto& host :
         std::vector<std::string>{"localhost:" + std::to_string(port), "[::1]:" + std::to_string(port), "10.0.0.2"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(deckExchange(port, "GET /?token=482913 HTTP/1.1\r\nHost: " + host + "\r\n\r\n")->status, 200);
    }
    EXPECT_EQ(received(), std::vector<std::string>{"snap:left"});
}

TEST_F(DeckServer, TheSixthWrongCodeFromAnAddressIsRefusedEvenWhenRight) {
    VirtualClock clock;
    CompanionDeckServer::Options options;
    options.clock = &clock;
    start(kCode, AppLanguage::tr, {}, options);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(get("/?token=00000" + std::to_string(i))->status, 401);
    const auto refused = get("/api/trigger?cmd=snap%3Aleft&token=482913", "POST");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusLine, "HTTP/1.1 429 Too Many Requests");
    EXPECT_TRUE(received().empty());
    clock.advance(std::chrono::seconds(59));
    EXPECT_EQ(get("/?token=482913")->status, 429);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(get("/api/trigger?cmd=snap%3Aleft&token=482913", "POST")->status, 200);
    EXPECT_EQ(received(), std::vector<std::string>{"snap:left"});
}

// Four addresses guess five codes each within a minute. The phone that used the deck this morning still works,
// a device new to the deck is refused meanwhile, and the user is told once.
TEST_F(DeckServer, GuessesFromElsewhereDoNotLockOutAKnownPhone) {
    VirtualClock clock;
    Guarded<std::vector<std::size_t>> notices;
    CompanionDeckServer::Options options;
    options.clock = &clock;
    options.onWrongCodes = [&](std::size_t count) { notices.withLock([&](auto& n) { n.push_back(count); }); };
    start(kCode, AppLanguage::tr, {}, options);
    auto from = [&](std::string_view address, std::string_view target) {
        return deckExchange(port, requestText("GET", target, port), address);
    };
    const std::string phone = "127.0.0.1";
    EXPECT_EQ(from(phone, "/?token=482913")->status, 200);
    clock.advance(std::chrono::hours(3));

    int code = 0;
    for (const std::string attacker : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(from(attacker, "/?token=" + std::to_string(100000 + code++))->status, 401) << attacker;
            clock.advance(std::chrono::seconds(1));
        }
        EXPECT_EQ(from(attacker, "/?token=482913")->status, 429) << "five wrong codes block the address";
    }
    EXPECT_EQ(from(phone, "/api/trigger?cmd=snap%3Aleft&token=482913")->status, 200);
    EXPECT_EQ(from("127.0.0.9", "/?token=482913")->status, 429) << "an unknown device waits out the hold";
    EXPECT_EQ(notices.copy(), std::vector<std::size_t>{20});

    // The guessing goes on: the hold goes on with it, still without locking out the phone, and without a second
    // notice.
    for (int minute = 0; minute < 3; ++minute) {
        for (const std::string attacker : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
            for (int i = 0; i < 6; ++i) from(attacker, "/?token=" + std::to_string(200000 + code++));
        clock.advance(std::chrono::seconds(61));
        EXPECT_EQ(from("127.0.0.9", "/?token=482913")->status, 429) << minute;
        EXPECT_EQ(from(phone, "/?token=482913")->status, 200) << minute;
    }
    EXPECT_EQ(notices.copy(), std::vector<std::size_t>{20});
    EXPECT_EQ(received(), std::vector<std::string>{"snap:left"});
}

TEST_F(DeckServer, TheCodeInTheCredentialStoreWinsAndIsReadOncePerCode) {
    store.seed(CredentialItems::companionDeckAccessCode(), "777777");
    start("123456");
    EXPECT_EQ(get("/?token=777777")->status, 200);
    EXPECT_EQ(get("/?token=123456")->status, 401);
    EXPECT_EQ(store.state().reads, 1);
    // Syncs that change something else: the code settled already, the keyring is not asked (a read may prompt).
    for (int i = 0; i < 5; ++i) server->start(port, "123456", AppLanguage::en, {"Rule " + std::to_string(i)});
    server->updateMetadata("123456", AppLanguage::tr, {});
    EXPECT_EQ(store.state().reads, 1);
    // A new code is read for.
    store.seed(CredentialItems::companionDeckAccessCode(), "");
    server->updateMetadata("654321", AppLanguage::tr, {});
    EXPECT_EQ(store.state().reads, 2);
    EXPECT_EQ(get("/?token=654321")->status, 200);
}

TEST_F(DeckServer, AnIdleConnectionIsClosedAfterTenSeconds) {
    ManualExecutor timers;
    CompanionDeckServer::Options options;
    options.timers = &timers;
    start(kCode, AppLanguage::tr, {}, options);

    test::DeckConnection idle(port);
    auto slowConnection = std::make_unique<test::DeckConnection>(port);
    auto& slow = *slowConnection;
    ASSERT_TRUE(idle.connected() && slow.connected());
    ASSERT_TRUE(eventually([&] { return server->openConnectionCount() == 2; }));
    ASSERT_TRUE(timers.runUntil([&] { return timers.activeTimerCount() == 2; }, std::chrono::seconds(5)));
    ASSERT_TRUE(slow.send("GET /?token=482913 HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    timers.advance(std::chrono::milliseconds(9999));
    // Not yet: the slow one may still finish.
    ASSERT_TRUE(slow.send("\r\n"));
    const auto served = slow.readToEnd();
    ASSERT_TRUE(served);
    EXPECT_EQ(test::parseReply(*served)->status, 200);
    slowConnection.reset();

    timers.advance(std::chrono::milliseconds(1));
    const auto closed = idle.readToEnd();
    ASSERT_TRUE(closed);
    EXPECT_EQ(*closed, "");  // closed without an answer
    EXPECT_TRUE(eventually([&] { return server->openConnectionCount() == 0; }));
}

TEST_F(DeckServer, ARequestSplitOverSeveralReadsIsReadWhole) {
    start(kCode, AppLanguage::tr, {"Work:Setup"});
    test::DeckConnection connection(port);
    ASSERT_TRUE(connection.connected());
    const std::string request = requestText("POST", "/api/trigger?cmd=rule%3AWork%3ASetup&token=482913", port);
    for (std::size_t i = 0; i < request.size(); i += 7) {
        ASSERT_TRUE(connection.send(request.substr(i, 7)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // separate segments
    }
    const auto reply = test::parseReply(connection.readToEnd().value_or(""));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, R"({"ok":true})");
    EXPECT_EQ(received(), std::vector<std::string>{"rule:Work:Setup"});

    // A head that never ends within 8,192 bytes is refused, not read in part.
    const std::string huge = "GET /?token=482913 HTTP/1.1\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n";
    const auto tooLarge = deckExchange(port, huge);
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->status, 431);
}

// One device's idle connections hold at most its share of the slots: another device is answered at once.
TEST_F(DeckServer, OneAddressCannotHoldEveryConnection) {
    start();
    std::vector<std::unique_ptr<test::DeckConnection>> idle;
    for (std::size_t i = 0; i < CompanionDeckServer::kMaxConnections; ++i)
        idle.push_back(std::make_unique<test::DeckConnection>(port, "127.0.0.7"));
    ASSERT_TRUE(eventually([&] {
        return server->openConnectionCount() == CompanionDeckServer::kMaxConnectionsPerAddress;
    }));
    const auto reply = deckExchange(port, requestText("GET", "/?token=482913", port), "127.0.0.1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // The connections past its share were closed at once.
    std::size_t closed = 0;
    for (auto& connection : idle) closed += connection->readToEnd(std::chrono::milliseconds(200)).has_value();
    EXPECT_EQ(closed, CompanionDeckServer::kMaxConnections - CompanionDeckServer::kMaxConnectionsPerAddress);
}

TEST_F(DeckServer, AtMostSixtyFourConnectionsAreOpen) {
    start();
    std::vector<std::unique_ptr<test::DeckConnection>> open;
    for (std::size_t i = 0; i < CompanionDeckServer::kMaxConnections; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i / CompanionDeckServer::kMaxConnectionsPerAddress);
        open.push_back(std::make_unique<test::DeckConnection>(port, from));
    }
    ASSERT_TRUE(eventually([&] { return server->openConnectionCount() == CompanionDeckServer::kMaxConnections; }));
    test::DeckConnection waiting(port);  // sits in the backlog
    ASSERT_TRUE(waiting.connected());
    ASSERT_TRUE(waiting.send(requestText("GET", "/?token=482913", port)));
    EXPECT_FALSE(waiting.readToEnd(std::chrono::milliseconds(200)));
    EXPECT_EQ(server->openConnectionCount(), CompanionDeckServer::kMaxConnections);
    open.pop_back();
    const auto reply = waiting.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(test::parseReply(*reply)->status, 200);
}

TEST_F(DeckServer, StartStopAndPorts) {
    start();
    const auto first = port;
    // The same port again: metadata only, the next request sees the new code.
    server->start(first, "111111", AppLanguage::en, {});
    EXPECT_EQ(get("/?token=111111")->status, 200);
    EXPECT_EQ(get("/?token=482913")->status, 401);

    EXPECT_EQ(server->listenError(), std::nullopt);

    // Port 0 is refused and leaves the server stopped, saying why.
    server->start(0, kCode, AppLanguage::tr, {});
    EXPECT_FALSE(server->isRunning());
    EXPECT_EQ(server->listenError(), "port 0 cannot be reached from other devices");
    EXPECT_TRUE(eventually([&] { return !deckExchange(first, requestText("GET", "/", first)); }));

    // A start on a taken port fails, keeps the system's reason and tells its listener; stop() forgets it.
    Guarded<int> told{0};
    CompanionDeckServer::Options options;
    options.onListenerChanged = [&] { told.withLock([](int& n) { ++n; }); };
    CompanionDeckServer other([](const std::string&) {}, store, options);
    port = test::freeLoopbackPort();
    server->start(port, kCode, AppLanguage::tr, {});
    ASSERT_TRUE(eventually([&] { return server->isRunning(); }));
    EXPECT_EQ(server->listenError(), std::nullopt);
    other.start(port, kCode, AppLanguage::tr, {});
    ASSERT_TRUE(eventually([&] { return told.copy() == 1; }));
    EXPECT_FALSE(other.isRunning());
    EXPECT_EQ(other.listenError(), "Address already in use");
    EXPECT_EQ(get("/?token=482913")->status, 200);
    // Another try on the same port keeps the reason while it runs, and ends with it.
    other.start(port, kCode, AppLanguage::tr, {});
    EXPECT_EQ(other.listenError(), "Address already in use");
    ASSERT_TRUE(eventually([&] { return told.copy() == 2; }));
    EXPECT_EQ(other.listenError(), "Address already in use");
    other.stop();
    EXPECT_EQ(other.listenError(), std::nullopt);

    // A stop followed at once by a start on another port: only the last listener stands.
    const auto before = port;
    server->stop();
    port = test::freeLoopbackPort();
    server->start(port, kCode, AppLanguage::tr, {});
    ASSERT_TRUE(eventually([&] { return server->isRunning() && server->port() == port; }));
    EXPECT_EQ(get("/?token=482913")->status, 200);
    EXPECT_FALSE(deckExchange(before, requestText("GET", "/", before)));
}

}  // namespace
}  // namespace cvn
