// The AI, voice and companion deck page's twin on the simulated desktop: fields per provider, the AI test against a
// held HTTP answer, the voice test, the locale picker, the deck badges and the installer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "CVNKit/Foundation/Files.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Windows/AIEcosystemPageModel.hpp"
#include "Corvane/App/Windows/CommandLineBridge.hpp"
#include "support/TakenPort.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"
#include "CVNKit/Services/Companion/CompanionQRGenerator.hpp"
#include "CVNKit/Services/Text/AITextService.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"

namespace cvn {
namespace {

using test::AppStateTest;
using Fields = AIEcosystemPageModel::ProviderFields;

TEST(AIEcosystemPageFields, EachProviderShowsItsOwnFields) {
    EXPECT_EQ(AIEcosystemPageModel::fieldsFor(AIProvider::smartLocal), (Fields{false, false, false}));
    EXPECT_EQ(AIEcosystemPageModel::fieldsFor(AIProvider::ollama), (Fields{true, true, false}));
    EXPECT_EQ(AIEcosystemPageModel::fieldsFor(AIProvider::gemini), (Fields{false, true, true}));
    EXPECT_EQ(AIEcosystemPageModel::fieldsFor(AIProvider::openAICompatible), (Fields{true, true, true}));
}

TEST_F(AppStateTest, AIEcosystemPageSwitchingProvidersKeepsTheValues) {
    makeState();
    AIEcosystemPageModel page(*state);
    edit([](CVNConfiguration& c) {
        c.aiConfig.provider = AIProvider::openAICompatible;
        c.aiConfig.endpointURL = "https://llm.example/v1";
        c.aiConfig.modelName = "m1";
    });
    EXPECT_EQ(page.providerFields(), (Fields{true, true, true}));
    edit([](CVNConfiguration& c) { c.aiConfig.provider = AIProvider::smartLocal; });
    EXPECT_EQ(page.providerFields(), (Fields{}));
    edit([](CVNConfiguration& c) { c.aiConfig.provider = AIProvider::openAICompatible; });
    EXPECT_EQ(store->configuration().aiConfig.endpointURL, "https://llm.example/v1");
    EXPECT_EQ(store->configuration().aiConfig.modelName, "m1");
}

struct AIEcosystemPageTest : AppStateTest {
    void SetUp() override {
        makeState();
        edit([](CVNConfiguration& c) {
            c.aiConfig.isEnabled = true;
            c.aiConfig.provider = AIProvider::ollama;
            c.aiConfig.endpointURL = "http://127.0.0.1:11434";
        });
        executor.runUntilIdle();
    }
    static HttpResult answer(const std::string& text) {
        return sim::SimulatedHttpClient::ok(200, R"({"response":")" + text + R"("})");
    }
};

TEST_F(AIEcosystemPageTest, RunIsOffWhileBusyAndTheOldAnswerStaysUntilReplaced) {
    AIEcosystemPageModel page(*state);
    int changes = 0;
    auto counting = page.observeChanges([&] { ++changes; });
    page.aiTestInput = "  first text";
    ASSERT_TRUE(page.runAITestEnabled());
    page.runAITest();
    EXPECT_TRUE(page.aiTestBusy());
    EXPECT_FALSE(page.runAITestEnabled());
    executor.runUntilIdle();
    ASSERT_EQ(desktop.httpClient().pendingCount(), 1u);
    const auto sent = desktop.httpClient().requests().back();
    EXPECT_NE(sent.body.value_or("").find("  first text"), std::string::npos) << "leading blanks are sent";
    ASSERT_TRUE(desktop.httpClient().completeNext(answer("one")));
    executor.runUntilIdle();
    EXPECT_FALSE(page.aiTestBusy());
    EXPECT_EQ(page.aiTestOutput(), "one");
    EXPECT_EQ(changes, 1);

    page.aiTestInput = "second";
    page.runAITest();
    executor.runUntilIdle();
    EXPECT_TRUE(page.aiTestBusy());
    EXPECT_EQ(page.aiTestOutput(), "one");
    ASSERT_TRUE(desktop.httpClient().completeNext(answer("two")));
    executor.runUntilIdle();
    EXPECT_EQ(page.aiTestOutput(), "two");
}

TEST_F(AIEcosystemPageTest, BlankInputDisablesRunAndAnAnswerForAPageThatWentIsDropped) {
    {
        AIEcosystemPageModel page(*state);
        for (const std::string blank : {"", "   ", " \n\t\n "}) {
            page.aiTestInput = blank;
            EXPECT_FALSE(page.runAITestEnabled()) << "[" << blank << "]";
        }
        page.aiTestInput = "text";
        page.runAITest();
        executor.runUntilIdle();
        ASSERT_EQ(desktop.httpClient().pendingCount(), 1u);
    }
    EXPECT_TRUE(desktop.httpClient().completeNext(answer("late")));
    executor.runUntilIdle();  // under ASan: nothing touches the page that went
}

TEST_F(AIEcosystemPageTest, AIOffGivesTheOfflineAnswer) {
    edit([](CVNConfiguration& c) { c.aiConfig.isEnabled = false; });
    AIEcosystemPageModel page(*state);
    page.aiTestInput = "One sentence here. Another one follows.";
    page.runAITest();
    executor.runUntilIdle();
    EXPECT_EQ(desktop.httpClient().requests().size(), 0u);
    EXPECT_FALSE(page.aiTestBusy());
    EXPECT_EQ(page.aiTestOutput(), AITextService::runOfflineSmartHeuristic(AITaskKind::summarize, page.aiTestInput,
                                                                            AppLanguage::en));
}

TEST_F(AppStateTest, AIEcosystemPageStartListeningWorksWithTheVoiceSwitchOff) {
    makeState();
    edit([](CVNConfiguration& c) { c.voiceConfig.isEnabled = false; });
    AIEcosystemPageModel page(*state);
    int changes = 0;
    auto counting = page.observeChanges([&] { ++changes; });
    ASSERT_FALSE(page.isListening());
    page.toggleListening();
    executor.runUntilIdle();
    EXPECT_TRUE(page.isListening());
    EXPECT_GT(changes, 0) << "the button follows the controller";
    page.toggleListening();
    executor.runUntilIdle();
    EXPECT_FALSE(page.isListening());
    EXPECT_FALSE(store->configuration().voiceConfig.isEnabled);
}

TEST_F(AppStateTest, AIEcosystemPageVoiceTestSendsTheTextAsTypedAndEmptiesTheField) {
    makeState();
    AIEcosystemPageModel page(*state);
    for (const std::string blank : {"", "  ", "\n"}) {
        page.voiceTestInput = blank;
        EXPECT_FALSE(page.voiceRunEnabled());
    }
    page.voiceTestInput = "  left half ";
    ASSERT_TRUE(page.voiceRunEnabled());
    page.runVoiceTest();
    executor.runUntilIdle();
    EXPECT_EQ(page.voiceTestInput, "");
    EXPECT_EQ(state->voiceCommandController().liveTranscript(), "  left half ");
}

TEST_F(AppStateTest, AIEcosystemPageLocalePickerLeavesAnOtherValueAlone) {
    makeState();
    AIEcosystemPageModel page(*state);
    edit([](CVNConfiguration& c) { c.voiceConfig.localeIdentifier = "de-DE"; });
    EXPECT_EQ(page.localeSelection(), std::nullopt);
    EXPECT_EQ(store->configuration().voiceConfig.localeIdentifier, "de-DE");
    page.selectLocale(1);
    EXPECT_EQ(page.localeSelection(), 1);
    EXPECT_EQ(store->configuration().voiceConfig.localeIdentifier, "en-US");
    page.selectLocale(0);
    EXPECT_EQ(store->configuration().voiceConfig.localeIdentifier, "tr-TR");
}

TEST_F(AppStateTest, AIEcosystemPageDeckBadgesAndTwoNewPins) {
    makeState();
    AIEcosystemPageModel page(*state);
    edit([](CVNConfiguration& c) { c.companionDeckConfig.port = 49490; });
    EXPECT_TRUE(std::regex_match(page.pinBadge(), std::regex("PIN: [0-9]{6}")));
    EXPECT_EQ(page.portBadge(), "Port: 49490");
    const std::string before = store->configuration().companionDeckConfig.accessToken;
    std::vector<std::string> codes;
    for (int press = 0; press < 2; ++press) {
        page.newPin();
        codes.push_back(store->configuration().companionDeckConfig.accessToken);
        EXPECT_EQ(page.pinBadge(), "PIN: " + codes.back());
        EXPECT_NE(state->companionDeckURLString().find(codes.back()), std::string::npos);
    }
    EXPECT_TRUE(codes[0] != before || codes[1] != codes[0]);
}

TEST_F(AppStateTest, AIEcosystemPageInstallsIntoTheStatesHome) {
    environment.set("PATH", "/usr/bin");
    makeState();
    AIEcosystemPageModel page(*state);
    EXPECT_EQ(page.cliInstallStatus(), std::nullopt);
    page.installCLIScript();
    const auto script = folder / "home" / ".local" / "bin" / "cvn";
    EXPECT_EQ(readFile(script).valueOr(""), CommandLineBridge::scriptText());
    ASSERT_TRUE(page.cliInstallStatus());
    EXPECT_FALSE(page.cliInstallFailed());
    EXPECT_TRUE(page.cliInstallStatus()->starts_with("✓ Installed at ~/.local/bin/cvn "));

    ASSERT_TRUE(writeFileAtomically(script, "mine\n", 0700));
    page.installCLIScript();
    EXPECT_TRUE(page.cliInstallFailed());
    EXPECT_EQ(readFile(script).valueOr(""), "mine\n");
}

TEST_F(AppStateTest, AIEcosystemPageNotesForThePlainHttpKeyTheMissingSecretServiceAndTurkishSpeech) {
    makeState();
    AIEcosystemPageModel page(*state);
    struct Case {
        AIProvider provider;
        const char* endpoint;
        bool note;
    };
    const Case cases[] = {
        {AIProvider::openAICompatible, "http://llm.example.com/v1", true},
        {AIProvider::openAICompatible, "https://llm.example.com/v1", false},
        {AIProvider::openAICompatible, "http://192.168.1.9:8080/v1", false},
        {AIProvider::openAICompatible, "", false},
        {AIProvider::ollama, "http://llm.example.com", false},  // no key goes to a model server
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        edit([&](CVNConfiguration& config) {
            config.aiConfig.provider = c.provider;
            config.aiConfig.endpointURL = c.endpoint;
        });
        EXPECT_EQ(page.endpointNote().has_value(), c.note);
    }
    EXPECT_EQ(page.secretsNote(), std::nullopt);
    desktop.credentialStore().setPersists(false);
    ASSERT_TRUE(page.secretsNote());
    EXPECT_NE(page.secretsNote()->find("until Corvane quits"), std::string::npos);

    page.selectLocale(1);
    EXPECT_EQ(page.localeNote(), std::nullopt);
    page.selectLocale(0);
    ASSERT_TRUE(page.localeNote());
    EXPECT_NE(page.localeNote()->find("US English"), std::string::npos);
}

TEST_F(AppStateTest, AIEcosystemPageSwitchingTheDeckOnWithoutACodeDrawsOneInTheSameWrite) {
    makeState();
    AIEcosystemPageModel page(*state);
    for (const char* code : {"", "12ab", "1234567"}) {
        SCOPED_TRACE(code);
        edit([&](CVNConfiguration& c) {
            c.companionDeckConfig.isEnabled = false;
            c.companionDeckConfig.accessToken = code;
        });
        int writes = 0;
        auto counting = store->addScopedObserver([&] { ++writes; });
        page.setDeckEnabled(true);
        EXPECT_EQ(writes, 1);
        EXPECT_TRUE(store->configuration().companionDeckConfig.isEnabled);
        EXPECT_TRUE(std::regex_match(store->configuration().companionDeckConfig.accessToken, std::regex("[0-9]{6}")));
    }
    edit([](CVNConfiguration& c) { c.companionDeckConfig.accessToken = "424242"; });
    page.setDeckEnabled(false);
    page.setDeckEnabled(true);
    EXPECT_EQ(store->configuration().companionDeckConfig.accessToken, "424242");
}

TEST_F(AppStateTest, AIEcosystemPageQRCodeIsMadeAgainOnlyForANewAddressAndOpenInBrowserOpensIt) {
    makeState();
    AIEcosystemPageModel page(*state);
    edit([](CVNConfiguration& c) { c.companionDeckConfig.isEnabled = true; });
    const auto* first = &page.deckQRCode();
    ASSERT_TRUE(*first);
    const auto bytes = **first;
    EXPECT_EQ(bytes, *CompanionQRGenerator::generatePNGData(page.deckAddress(), 7));
    EXPECT_EQ(**first, page.deckQRCode().value());
    page.newPin();
    EXPECT_NE(page.deckQRCode().value(), bytes);
    EXPECT_EQ(page.deckQRCode().value(), *CompanionQRGenerator::generatePNGData(page.deckAddress(), 7));
    page.openInBrowser();
    ASSERT_EQ(desktop.openedURLs().size(), 1u);
    EXPECT_EQ(desktop.openedURLs().front(), page.deckAddress());
}

// The services run, so every change of the store ends in one sync, which starts or stops the deck server.
using LaunchedPageTest = test::LaunchedAppStateTest;

TEST_F(LaunchedPageTest, AIEcosystemPageSaysWhyTheDeckIsNotListening) {
    launch();
    AIEcosystemPageModel page(*state);
    // The note must be announced, not only drawn at the next edit.
    bool toldWithNote = false;
    auto told = page.observeChanges([&] { toldWithNote = toldWithNote || page.deckListenNote().has_value(); });
    test::TakenPort taken;
    ASSERT_NE(taken.port, 0);
    edit([&](CVNConfiguration& c) {
        c.companionDeckConfig.isEnabled = true;
        c.companionDeckConfig.port = taken.port;
    });
    ASSERT_TRUE(executor.runUntil([&] { return toldWithNote; }, std::chrono::seconds(10)));
    const std::string port = std::to_string(taken.port);
    EXPECT_EQ(page.deckListenNote(), "Not listening on port " + port + ": Address already in use");
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    executor.runUntilIdle();
    EXPECT_EQ(page.deckListenNote(), port + " numaralı bağlantı noktası dinlenmiyor: Address already in use");

    // Off: no note; on a free port: it listens and the note goes.
    edit([](CVNConfiguration& c) { c.companionDeckConfig.isEnabled = false; });
    executor.runUntilIdle();
    EXPECT_EQ(page.deckListenNote(), std::nullopt);
    EXPECT_EQ(state->companionDeckListenError(), std::nullopt);
    const std::uint16_t free = [] {
        test::TakenPort probe;
        return probe.port;
    }();
    edit([&](CVNConfiguration& c) {
        c.companionDeckConfig.isEnabled = true;
        c.companionDeckConfig.port = free;
    });
    ASSERT_TRUE(executor.runUntil([&] { return state->companionDeckServer()->isRunning(); }, std::chrono::seconds(10)));
    executor.runUntilIdle();
    EXPECT_EQ(page.deckListenNote(), std::nullopt);
}

TEST_F(AppStateTest, AIEcosystemPageTheKeyIsWrittenOnceAndOnlyWhenItChanged) {
    makeState();
    AIEcosystemPageModel page(*state);
    int writes = 0;
    auto counting = store->addScopedObserver([&] { ++writes; });
    page.commitAPIKey("");
    EXPECT_EQ(writes, 0);
    page.commitAPIKey("sk-1");
    page.commitAPIKey("sk-1");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "sk-1");
}

}  // namespace
}  // namespace cvn
