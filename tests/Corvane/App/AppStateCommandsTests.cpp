// The companion deck as the program wires it: its rule tiles, its notice of guessed codes and the keyring reads
// its syncs cost.
#include "AppStateTestSupport.hpp"
#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"
#include "CVNKit/Services/Companion/DeckClient.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AppStateTest;
using test::HUDShow;

constexpr const char* kCode = "482913";

TriggerRule settingRule(std::string name, bool enabled) {
    TriggerRule made;
    made.id = Uuid::random();
    made.name = name;
    made.isEnabled = enabled;
    made.trigger = TriggerKind::keySequence(";" + name);
    made.context = AppContext::global();
    made.showHUDFeedback = false;
    made.steps.push_back(ActionStep{Uuid::random(), true, ActionKind::setVariable("ran", name)});
    return made;
}

struct DeckTest : AppStateTest {
    std::vector<std::string> logged;  // the deck's log lines

    void start(std::vector<TriggerRule> rules, std::uint16_t port = 0) {
        makeStore();
        edit([&](CVNConfiguration& c) {
            c.rules = std::move(rules);
            c.companionDeckConfig.isEnabled = true;
            c.companionDeckConfig.port = port;
            c.companionDeckConfig.accessToken = kCode;
        });
        AppStateOptions options;
        options.log = [this](std::string_view component, std::string_view line) {
            if (component == "deck") logged.emplace_back(line);
        };
        makeState(std::move(options));
        state->startServices();
        executor.runUntilIdle();
    }
    std::string ran() const {
        const auto& variables = state->actionExecutor().variables();
        auto found = variables.find("ran");
        return found == variables.end() ? "" : found->second;
    }
};

// "WORK" (disabled, first) and "Work" (enabled): the tile "Work" runs "Work". A URL still finds a rule by its name
// in any letter case, enabled or not.
TEST_F(DeckTest, ARuleTileRunsTheEnabledRuleItOffered) {
    start({settingRule("WORK", false), settingRule("Work", true)});
    EXPECT_EQ(state->companionDeckServer()->ruleNames(), std::vector<std::string>{"Work"});
    state->handleCompanionDeckCommand("rule:Work");
    executor.runUntilIdle();
    EXPECT_EQ(ran(), "Work");

    state->actionExecutor().setVariables({});
    state->handleCompanionDeckCommand("rule:WORK");  // no tile offers it
    executor.runUntilIdle();
    EXPECT_EQ(ran(), "");

    state->handleIncomingURL("corvane://rule?name=work");
    executor.runUntilIdle();
    EXPECT_EQ(ran(), "WORK");

    // The offered rule, switched off since the page was built, does not run.
    edit([](CVNConfiguration& c) { c.rules[1].isEnabled = false; });
    state->actionExecutor().setVariables({});
    state->handleCompanionDeckCommand("rule:Work");
    executor.runUntilIdle();
    EXPECT_EQ(ran(), "");
}

// Guessed codes from four devices: the user is told once, in the HUD and the log, with the count.
TEST_F(DeckTest, WrongCodesFromElsewhereAreNoticedOnce) {
    const std::uint16_t port = test::freeLoopbackPort();
    start({}, port);
    ASSERT_TRUE(test::eventually([&] { return state->companionDeckServer()->isRunning(); }));
    int code = 0;
    for (const std::string from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
        for (int i = 0; i < 6; ++i)
            test::deckExchange(port, test::requestText("GET", "/?token=" + std::to_string(100000 + code++), port),
                               from);
    ASSERT_TRUE(executor.runUntil([&] { return !panels.hud->shows.empty(); }, 10s));
    executor.runUntilIdle();
    const std::vector<HUDShow> told = {
        {"Wrong deck codes", "20 in the last minute: new devices must wait", "exclamationmark.shield.fill"}};
    EXPECT_EQ(panels.hud->shows, told);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("20 wrong access codes"), std::string::npos) << logged[0];
}

// The code comes settled with the configuration: syncs that change something else do not ask the keyring again.
TEST_F(DeckTest, SyncsDoNotReadTheKeyringAgain) {
    start({settingRule("Work", true)});
    const int reads = desktop.credentialStore().state().reads;
    for (int i = 0; i < 5; ++i) {
        edit([i](CVNConfiguration& c) { c.rules[0].name = "Work " + std::to_string(i); });
        state->syncEngineConfiguration();
    }
    EXPECT_EQ(state->companionDeckServer()->ruleNames(), std::vector<std::string>{"Work 4"});
    EXPECT_EQ(desktop.credentialStore().state().reads, reads);
}

}  // namespace
}  // namespace cvn
