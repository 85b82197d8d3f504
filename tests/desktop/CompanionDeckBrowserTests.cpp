// The deck page in a real browser: headless Chromium loads it from the running server and a tile is pressed through
// the DevTools protocol over --remote-debugging-pipe (JSON messages ended by NUL: commands on the browser's fd 3,
// replies and events on its fd 4). A screenshot of the page goes to the build folder's artefacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"
#include "CVNKit/Services/Companion/DeckClient.hpp"
#include "HeadlessBrowser.hpp"
#include "Platform/Simulated/SimulatedCredentialStore.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using nlohmann::json;
using test::base64Decoded;
using test::Browser;
using test::kChromium;
using namespace std::chrono_literals;

TEST(CompanionDeckBrowser, ATileTappedInChromiumReachesTheCallback) {
    ASSERT_TRUE(std::filesystem::exists(kChromium)) << "chromium is not installed";
    sim::SimulatedCredentialStore store;
    Guarded<std::vector<std::string>> commands;
    CompanionDeckServer server([&](const std::string& c) { commands.withLock([&](auto& l) { l.push_back(c); }); },
                               store);
    const auto port = test::freeLoopbackPort();
    const std::string rule = R"(a'b"<c>&\d)";
    server.start(port, "482913", AppLanguage::en, {rule, "Focus: Deep\nWork"});
    ASSERT_TRUE(test::eventually([&] { return server.isRunning(); }));

    test::TemporaryFolder profile;
    Browser browser(profile.path());
    ASSERT_TRUE(browser.started());
    auto targets = browser.call("Target.getTargets");
    ASSERT_TRUE(targets);
    std::string targetId;
    for (const auto& t : (*targets)["result"]["targetInfos"]) {
        if (t.value("type", "") == "page") targetId = t.value("targetId", "");
    }
    ASSERT_FALSE(targetId.empty());
    auto attached = browser.call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
    ASSERT_TRUE(attached);
    const std::string session = (*attached)["result"].value("sessionId", "");
    ASSERT_FALSE(session.empty());
    ASSERT_TRUE(browser.call("Page.enable", json::object(), session));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/?token=482913";
    ASSERT_TRUE(browser.call("Page.navigate", {{"url", url}}, session));
    ASSERT_TRUE(browser.waitForEvent("Page.loadEventFired"));

    EXPECT_EQ(browser.evaluate(session, "document.querySelectorAll('.tile').length"), json(14));
    EXPECT_EQ(browser.evaluate(session, "document.querySelector('.tile.rule .lb').textContent"), json(rule));
    const auto statusText = [&] { return browser.evaluate(session, "document.getElementById('st').textContent"); };

    // A built-in tile, then the rule tile whose name needs every kind of escaping.
    ASSERT_TRUE(browser.evaluate(session, "document.querySelector('.tile').click(), true"));
    ASSERT_TRUE(test::eventually([&] { return commands.copy().size() == 1; }));
    ASSERT_TRUE(browser.evaluate(session, "document.querySelectorAll('.tile.rule')[0].click(), true"));
    ASSERT_TRUE(browser.evaluate(session, "document.querySelectorAll('.tile.rule')[1].click(), true"));
    ASSERT_TRUE(test::eventually([&] { return commands.copy().size() == 3; }));
    EXPECT_EQ(commands.copy(), (std::vector<std::string>{"snap:left", "rule:" + rule, "rule:Focus: Deep\nWork"}));
    EXPECT_TRUE(test::eventually([&] { return statusText() == json("✓ Sent"); }));

    std::filesystem::create_directories(CVN_ARTEFACT_DIR);
    auto shot = browser.call("Page.captureScreenshot", {{"format", "png"}}, session);
    ASSERT_TRUE(shot && (*shot)["result"].contains("data"));
    const auto png = base64Decoded((*shot)["result"]["data"].get<std::string>());
    ASSERT_GT(png.size(), 1000u);
    std::ofstream(std::filesystem::path(CVN_ARTEFACT_DIR) / "companion-deck.png", std::ios::binary) << png;

    // A command the page does not offer, and a code changed on the desktop: the page says so.
    ASSERT_TRUE(browser.evaluate(session, "fire('cmd:voice'), true"));
    EXPECT_TRUE(test::eventually([&] { return statusText() == json("⚠ Not allowed"); }));
    server.updateMetadata("111111", AppLanguage::en, {rule});
    ASSERT_TRUE(browser.evaluate(session, "document.querySelector('.tile').click(), true"));
    EXPECT_TRUE(test::eventually([&] { return statusText() == json("⚠ Invalid PIN"); }));
    EXPECT_EQ(commands.copy().size(), 3u);

    browser.call("Browser.close");
}

}  // namespace
}  // namespace cvn
