// The AI, voice and companion deck page offscreen over its twin on the simulated desktop: the fields each provider
// shows, the masked key that never reaches config.json, the deck's details and QR code, the install line, the
// accessible names and the pictures.
#include "Corvane/Windows/AIAndEcosystemView.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <future>
#include <regex>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Services/Companion/CompanionQRGenerator.hpp"
#include "Corvane/App/Windows/AIEcosystemPageModel.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/OptionalPicker.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "Platform/Linux/Net/CurlHttpClient.hpp"
#include "support/ForwardingHttpClient.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/TakenPort.hpp"

namespace cvn {
namespace {

struct AIAndEcosystemViewTest : test::PageFixture<AIEcosystemPageModel, AIAndEcosystemView> {
    void settle() {
        executor.runUntilIdle();
        test::settleEvents();
    }
    void chooseProvider(int row) {
        page->providerPicker()->activated(row);
        settle();
    }
    std::string configText() const { return readFile(folder / "config" / "config.json").valueOr(""); }
};

TEST_F(AIAndEcosystemViewTest, EachProviderShowsItsFieldsAndTheKeyStaysOutOfConfigJson) {
    makePage({840, 1400});
    struct Case {
        AIProvider provider;
        bool endpoint, model, key;
    };
    const Case cases[] = {{AIProvider::smartLocal, false, false, false},
                          {AIProvider::ollama, true, true, false},
                          {AIProvider::gemini, false, true, true},
                          {AIProvider::openAICompatible, true, true, true}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        chooseProvider(row);
        EXPECT_EQ(store->configuration().aiConfig.provider, cases[row].provider);
        EXPECT_EQ(page->endpointField()->isVisible(), cases[row].endpoint);
        EXPECT_EQ(page->modelField()->isVisible(), cases[row].model);
        EXPECT_EQ(page->apiKeyField()->isVisible(), cases[row].key);
    }
    EXPECT_EQ(page->apiKeyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page->apiKeyField()->placeholderText(), "API Key");

    page->endpointField()->selectAll();
    QTest::keyClicks(page->endpointField(), "https://llm.example/v1");
    page->modelField()->selectAll();
    QTest::keyClicks(page->modelField(), "m1");
    page->apiKeyField()->setFocus();
    QTest::keyClicks(page->apiKeyField(), "sk-secret-123");
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "");  // not yet: the key commits when editing ends
    QTest::keyClick(page->apiKeyField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "sk-secret-123");
    EXPECT_NE(page->apiKeyField()->displayText(), "sk-secret-123");

    chooseProvider(0);
    chooseProvider(3);
    EXPECT_EQ(page->endpointField()->text(), "https://llm.example/v1");
    EXPECT_EQ(page->modelField()->text(), "m1");
    EXPECT_EQ(page->apiKeyField()->text(), "sk-secret-123");
    ASSERT_TRUE(store->flushPendingSave().ok());
    const std::string config = configText();
    EXPECT_NE(config.find("llm.example"), std::string::npos);
    EXPECT_EQ(config.find("sk-secret-123"), std::string::npos);
}

TEST_F(AIAndEcosystemViewTest, AKeyTypedWhenThePageGoesIsKept) {
    edit([](CVNConfiguration& c) { c.aiConfig.provider = AIProvider::gemini; });
    makePage();
    page->apiKeyField()->setFocus();
    QTest::keyClicks(page->apiKeyField(), "g-key");
    page.reset();
    EXPECT_EQ(store->configuration().aiConfig.apiKey, "g-key");
}

TEST_F(AIAndEcosystemViewTest, RunButtonsFollowTheTextAndTheVoiceFieldEmptiesAfterRun) {
    makePage();
    EXPECT_FALSE(page->runAITestButton()->isEnabled());
    QTest::keyClicks(page->aiTestField(), "   ");
    settle();
    EXPECT_FALSE(page->runAITestButton()->isEnabled());
    QTest::keyClicks(page->aiTestField(), "x");
    settle();
    EXPECT_TRUE(page->runAITestButton()->isEnabled());
    EXPECT_EQ(twin->aiTestInput, "   x");  // leading blanks kept

    EXPECT_FALSE(page->voiceRunButton()->isEnabled());
    QTest::keyClicks(page->voiceTestField(), "  left half");
    settle();
    ASSERT_TRUE(page->voiceRunButton()->isEnabled());
    page->voiceRunButton()->click();
    settle();
    EXPECT_EQ(page->voiceTestField()->text(), "");
    EXPECT_FALSE(page->voiceRunButton()->isEnabled());
}

// The AI test against a model server on the loopback interface that answers only when the test lets it, through
// the program's own HTTP client: the page shows the old answer while busy; leaving the page, or closing the whole
// program, before the answer comes touches nothing that went (ASan would say so).
TEST_F(AIAndEcosystemViewTest, ASlowServerAnswersAfterThePageOrTheProgramWent) {
    for (const bool closeProgram : {false, true}) {
        SCOPED_TRACE(closeProgram ? "closing the program" : "leaving the page");
        test::LocalHttpServer server;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        struct Releaser {
            std::promise<void>& promise;
            bool done = false;
            void operator()() {
                if (!done) promise.set_value();
                done = true;
            }
            ~Releaser() { (*this)(); }
        } releaser{release};
        int served = 0;
        server.route("/api/generate", [&](const test::RecordedRequest&) {
            if (served++ > 0) released.wait();
            return test::CannedResponse{200, "OK", {}, R"({"response":"answer )" + std::to_string(served) + R"("})"};
        });
        linux_backend::CurlHttpClient curl;
        test::forwardHttpRequests(desktop.httpClient(), curl, executor);
        if (!state) {
            makeState();
            launch();
        }
        edit([&](CVNConfiguration& c) {
            c.aiConfig.isEnabled = true;
            c.aiConfig.provider = AIProvider::ollama;
            c.aiConfig.endpointURL = server.url("");
        });
        makePage({840, 1400});
        QTest::keyClicks(page->aiTestField(), "Some text to summarise.");
        settle();
        page->runAITestButton()->click();
        ASSERT_TRUE(test::processEventsUntil([&] {
            executor.runUntilIdle();
            return page->aiTestOutput()->text() == "answer 1";
        }));
        EXPECT_TRUE(page->runAITestButton()->isEnabled());

        page->runAITestButton()->click();
        ASSERT_TRUE(test::processEventsUntil([&] {
            executor.runUntilIdle();
            return server.requests().size() == 2;
        }));
        settle();
        EXPECT_FALSE(page->runAITestButton()->isEnabled());
        EXPECT_EQ(page->aiTestOutput()->text(), "answer 1") << "the old answer stays while the server thinks";

        page.reset();
        twin.reset();
        if (closeProgram) {
            delegate.reset();
            state.reset();
        }
        releaser();
        ASSERT_TRUE(test::processEventsUntil([&] {
            executor.runUntilIdle();
            return desktop.httpClient().pendingCount() == 0;
        }));
        executor.runUntilIdle();
        desktop.httpClient().setHandler(nullptr);
    }
}

TEST_F(AIAndEcosystemViewTest, TheLocalePickerShowsNoRowForAnotherLanguage) {
    edit([](CVNConfiguration& c) { c.voiceConfig.localeIdentifier = "de-DE"; });
    makePage();
    EXPECT_EQ(page->localePicker()->choice(), std::nullopt);
    EXPECT_EQ(store->configuration().voiceConfig.localeIdentifier, "de-DE");
    page->localePicker()->chosen(1);
    settle();
    EXPECT_EQ(store->configuration().voiceConfig.localeIdentifier, "en-US");
    EXPECT_EQ(page->localePicker()->choice(), std::optional<int>(1));
    EXPECT_FALSE(page->localeNote()->isVisible());
    page->localePicker()->chosen(0);
    settle();
    EXPECT_TRUE(page->localeNote()->isVisible());
    EXPECT_TRUE(page->localeNote()->text().contains("US English"));
}

TEST_F(AIAndEcosystemViewTest, AmberNotesForAKeyOverPlainHttpAndForNoSecretService) {
    desktop.credentialStore().setPersists(false);
    edit([](CVNConfiguration& c) {
        c.aiConfig.provider = AIProvider::openAICompatible;
        c.aiConfig.endpointURL = "http://llm.example.com/v1";
        c.voiceConfig.localeIdentifier = "tr-TR";
        c.companionDeckConfig.isEnabled = true;
    });
    makePage({840, 1600});
    EXPECT_TRUE(page->endpointNote()->isVisible());
    EXPECT_TRUE(page->endpointNote()->text().contains("llm.example.com"));
    EXPECT_TRUE(page->keySecretsNote()->isVisible());
    EXPECT_TRUE(page->deckSecretsNote()->isVisible());
    EXPECT_EQ(page->endpointNote()->textColor(), CVNTheme::amber());
    EXPECT_EQ(pictures("ai-ecosystem", "notes").size(), 4u);
    chooseProvider(1);
    EXPECT_FALSE(page->endpointNote()->isVisible());
    EXPECT_FALSE(page->keySecretsNote()->isVisible());
}

TEST_F(AIAndEcosystemViewTest, DeckOffShowsTitleAndSwitchOnlyAndOnShowsBadgesAndTheQRCode) {
    edit([](CVNConfiguration& c) {
        c.companionDeckConfig.isEnabled = false;
        c.companionDeckConfig.port = 49490;
    });
    makePage({840, 1400});
    EXPECT_FALSE(page->deckDetails()->isVisible());
    EXPECT_FALSE(page->newPinButton()->isVisible());
    EXPECT_FALSE(page->openBrowserButton()->isVisible());

    page->findChild<FeatureToggleRow*>("deckEnableRow")->toggle()->click();
    settle();
    ASSERT_TRUE(store->configuration().companionDeckConfig.isEnabled);
    ASSERT_TRUE(page->deckDetails()->isVisible());
    EXPECT_TRUE(page->newPinButton()->isVisible());
    EXPECT_EQ(page->portBadge()->text(), "Port: 49490");
    std::vector<std::string> codes;
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        if (press > 0) {
            page->newPinButton()->click();
            settle();
        }
        const std::string code = store->configuration().companionDeckConfig.accessToken;
        codes.push_back(code);
        EXPECT_TRUE(std::regex_match(page->pinBadge()->text().toStdString(), std::regex("PIN: [0-9]{6}")));
        EXPECT_EQ(page->pinBadge()->text().toStdString(), "PIN: " + code);
        const std::string address = state->companionDeckURLString();
        EXPECT_EQ(page->deckAddress()->text().toStdString(), address);
        EXPECT_NE(address.find(code), std::string::npos);
        const auto png = CompanionQRGenerator::generatePNGData(address, 7);
        ASSERT_TRUE(png);
        const QImage expected = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG")
                                    .scaled(132, 132, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
        const QImage shown = page->qrCode()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.size(), QSize(132, 132));
        EXPECT_EQ(shown, expected);
    }
    EXPECT_NE(codes[1], codes[2]);

    page->openBrowserButton()->click();
    ASSERT_FALSE(desktop.openedURLs().empty());
    EXPECT_EQ(desktop.openedURLs().back(), state->companionDeckURLString());
}

TEST_F(AIAndEcosystemViewTest, APortTakenByAnotherProgramGivesTheAmberLine) {
    test::TakenPort taken;
    ASSERT_NE(taken.port, 0);
    edit([&](CVNConfiguration& c) {
        c.companionDeckConfig.isEnabled = true;
        c.companionDeckConfig.port = taken.port;
    });
    makePage({840, 1500});
    ASSERT_TRUE(test::processEventsUntil([&] {
        executor.runUntilIdle();
        return page->deckListenNote()->isVisible();
    }));
    EXPECT_EQ(page->deckListenNote()->text(), QString::fromUtf8("⚠ Not listening on port ") +
                                                  QString::number(taken.port) + ": Address already in use");
    EXPECT_EQ(page->deckListenNote()->textColor(), CVNTheme::amber());
    EXPECT_TRUE(page->deckDetails()->isVisible());
    EXPECT_EQ(pictures("ai-ecosystem", "deck-not-listening").size(), 4u);
    page->findChild<FeatureToggleRow*>("deckEnableRow")->toggle()->click();
    settle();
    EXPECT_FALSE(page->deckListenNote()->isVisible());
}

TEST_F(AIAndEcosystemViewTest, TheInstallLineIsGreenOnSuccessAndAmberWithTheSymbolOnFailure) {
    environment.set("PATH", "/usr/bin");
    makePage();
    EXPECT_FALSE(page->installStatus()->isVisible());
    page->installButton()->click();
    settle();
    ASSERT_TRUE(page->installStatus()->isVisible());
    EXPECT_TRUE(page->installStatus()->text().startsWith(QString::fromUtf8("✓ Installed at ~/.local/bin/cvn")));
    EXPECT_EQ(page->installStatus()->textColor(), CVNTheme::emerald());
    ASSERT_TRUE(writeFileAtomically(folder / "home" / ".local" / "bin" / "cvn", "mine\n", 0700));
    page->installButton()->click();
    settle();
    EXPECT_EQ(page->installStatus()->textColor(), CVNTheme::amber());
    bool symbolShown = false;
    for (auto* symbol : page->findChildren<SymbolView*>())
        if (symbol->name() == "exclamationmark.triangle.fill" && symbol->isVisible()) symbolShown = true;
    EXPECT_TRUE(symbolShown);
    page->resize(840, 1400);
    savePictures(*page, "ai-ecosystem", "install-refused");
}

TEST_F(AIAndEcosystemViewTest, EveryControlIsNamedAndEverySymbolIsKnown) {
    edit([](CVNConfiguration& c) {
        c.aiConfig.provider = AIProvider::openAICompatible;
        c.companionDeckConfig.isEnabled = true;
    });
    makePage({840, 1400});
    const auto unnamed = test::unnamedControls(*page);
    EXPECT_TRUE(unnamed.empty()) << (unnamed.empty() ? "" : unnamed.front());
    for (auto* symbol : page->findChildren<SymbolView*>()) EXPECT_TRUE(SymbolIcons::has(symbol->name())) << symbol->name();
}

TEST_F(AIAndEcosystemViewTest, Pictures) {
    edit([](CVNConfiguration& c) { c.companionDeckConfig.isEnabled = true; });
    makePage({840, 1500});
    const char* providers[] = {"smart-local", "ollama", "gemini", "openai"};
    for (int row = 0; row < 4; ++row) {
        chooseProvider(row);
        EXPECT_EQ(pictures("ai-ecosystem", std::string("provider-") + providers[row]).size(), 4u);
    }
    page->findChild<FeatureToggleRow*>("deckEnableRow")->toggle()->click();
    settle();
    EXPECT_EQ(pictures("ai-ecosystem", "deck-off").size(), 4u);
}

}  // namespace
}  // namespace cvn
