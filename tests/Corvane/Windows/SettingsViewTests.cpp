#include "Corvane/Windows/SettingsView.hpp"

#include <gtest/gtest.h>

#include <QPushButton>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UpdateChecker.hpp"
#include "Corvane/App/Windows/SettingsPageModel.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "Platform/Linux/Net/CurlHttpClient.hpp"
#include "support/ForwardingHttpClient.hpp"
#include "support/LocalHttpServer.hpp"

namespace cvn {
namespace {

using SettingsViewTest = test::PageFixture<SettingsPageModel, SettingsView>;

TEST_F(SettingsViewTest, SwitchesAndPickerWriteTheDocument) {
    makePage();
    auto* taskbar = page->findChild<FeatureToggleRow*>("taskbarRow");
    ASSERT_NE(taskbar, nullptr);
    taskbar->toggle()->click();
    EXPECT_FALSE(store->configuration().preferences.showDockIcon);
    page->languagePicker()->segment(1)->click();
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_EQ(page->findChild<QPushButton*>("checkForUpdates")->text(), QString::fromUtf8("Güncellemeleri Kontrol Et"))
        << page->findChild<QPushButton*>("checkForUpdates")->text().toStdString();
}

TEST_F(SettingsViewTest, LongTurkishButtonLabelsKeepRoomInsideTheirFrame) {
    setLanguage(AppLanguage::tr);
    makePage({840, 1100});
    page->show();
    test::settleEvents();
    for (auto* button : page->findChildren<QPushButton*>()) {
        if (button->text().isEmpty() || !button->isVisible()) continue;
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 24);
    }
}

TEST_F(SettingsViewTest, TheSyncFolderRowChoosesAndClears) {
    std::filesystem::create_directories(folder / "Chosen");
    makePage();
    page->setFolderChooser([&](QWidget*, const QString&) { return std::optional(folder / "Chosen"); });
    page->findChild<QPushButton*>("chooseSyncFolder")->click();
    test::settleEvents();
    EXPECT_EQ(page->syncFolderPath()->text().toStdString(), (folder / "Chosen").string());
    EXPECT_FALSE(page->syncAvailability()->isVisible());
    page->findChild<QPushButton*>("syncNow")->click();
    test::settleEvents();
    EXPECT_TRUE(std::filesystem::exists(folder / "Chosen/Corvane-Sync.cvnpreset"));
    EXPECT_TRUE(page->syncStatus()->text().startsWith(QString::fromUtf8("↑ Sync folder (")));
    page->findChild<QPushButton*>("clearSyncFolder")->click();
    test::settleEvents();
    EXPECT_EQ(page->syncFolderPath()->text(), "None chosen");
    EXPECT_EQ(page->syncAvailability()->text(), "No sync folder chosen.");
}

// The update check against a real server on the loopback interface, through the program's own HTTP client.
TEST_F(SettingsViewTest, UpdateLinesAgainstALoopbackServer) {
    test::LocalHttpServer server;
    // The simulated desktop's client hands each request to the real one and its answer back on the main executor.
    linux_backend::CurlHttpClient curl;
    test::forwardHttpRequests(desktop.httpClient(), curl, executor);
    makePage();
    struct Case {
        const char* name;
        int status;
        std::string body;
        QString line;
        bool link;
    };
    const std::string current = state->updateChecker().currentVersionString();
    const std::vector<Case> cases = {
        {"newer", 200, R"({"version":"99.1.0","downloadURL":"https://corvane.example/get"})",
         "Update available: v99.1.0", true},
        {"not found", 404, "nope", "Could not check for updates:", false},
        {"file link", 200, R"({"version":"99.1.0","downloadURL":"file:///etc/passwd"})", "Update available: v99.1.0",
         false},
        {"own scheme", 200, R"({"version":"99.1.0","downloadURL":"corvane://rule?name=x"})",
         "Update available: v99.1.0", false},
        {"same", 200, R"({"version":")" + current + R"(","downloadURL":"https://x.example"})",
         QString::fromUtf8("✓ Up to date (v") + QString::fromStdString(current) + ")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CannedResponse answer;
        answer.status = c.status;
        answer.body = c.body;
        server.route("/latest.json", answer);
        state->updateChecker().setDefaultFeedURLString(server.url("/latest.json"));
        page->findChild<QPushButton*>("checkForUpdates")->click();
        ASSERT_TRUE(test::processEventsUntil([&] {
            executor.runUntilIdle();
            return !page->updateLine()->text().startsWith("Checking");
        }));
        test::settleEvents();
        EXPECT_TRUE(page->updateLine()->text().startsWith(c.line)) << page->updateLine()->text().toStdString();
        EXPECT_EQ(page->downloadButton()->isVisible(), c.link);
        if (c.name == std::string("newer")) {
            page->resize(840, 1000);
            savePictures(*page, "settings", "update-available");
            setLanguage(AppLanguage::en);
        }
    }
}

TEST_F(SettingsViewTest, EveryControlIsNamedAndEverySymbolIsKnown) {
    makePage();
    EXPECT_TRUE(test::unnamedControls(*page).empty());
    for (auto* symbol : page->findChildren<SymbolView*>()) EXPECT_TRUE(SymbolIcons::has(symbol->name())) << symbol->name();
}

TEST_F(SettingsViewTest, Pictures) {
    makePage({840, 1100});
    EXPECT_EQ(pictures("settings", "page").size(), 4u);
}

}  // namespace
}  // namespace cvn
