#include "Corvane/App/Windows/OnboardingWizardModel.hpp"

#include <gtest/gtest.h>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"

namespace cvn {
namespace {

using test::AppStateTest;
using Button = OnboardingWizardModel::Button;
using Kind = OnboardingPermissionRow::Kind;

struct OnboardingWizardTest : AppStateTest {
    int dismissals = 0;
    std::unique_ptr<OnboardingWizardModel> model;

    void open(bool accessibility, bool input) {
        auto p = desktop.permissions().state();
        p.accessibilityTrusted = accessibility;
        p.listenEventAccess = input;
        desktop.permissions().set(p);
        desktop.input().setTapPermitted(input);
        makeState();
        state->refreshPermissionsAndRestartTapIfReady();
        // The checker counts input watching as granted with window control; the sheet shows what the state holds.
        state->setPermissionStatus(PermissionStatus{accessibility, input});
        model = std::make_unique<OnboardingWizardModel>(*state, [this] { ++dismissals; });
    }
    bool flagOnDisk() const {
        auto text = readFile(store->configFile());
        if (!text.ok()) return false;
        auto decoded = decodeJsonText<CVNConfiguration>(*text);
        return decoded.ok() && decoded->preferences.hasCompletedOnboarding;
    }
    void TearDown() override {
        model.reset();
        AppStateTest::TearDown();
    }
};

TEST_F(OnboardingWizardTest, RowsFollowThePermissionsAndSayWhy) {
    struct Case {
        const char* name;
        bool accessibility, input;
        std::vector<Button> buttons;
    };
    const std::vector<Case> cases = {
        {"both granted", true, true, {Button::checkAgain, Button::continueAnyway, Button::startUsing}},
        {"only window control", true, false,
         {Button::checkAgain, Button::relaunch, Button::continueAnyway, Button::startUsing}},
        {"none", false, false, {Button::checkAgain, Button::relaunch, Button::continueAnyway, Button::startUsing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.accessibility, c.input);
        auto rows = model->rows();
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0].title, "Window Control");
        EXPECT_EQ(rows[0].granted, c.accessibility);
        EXPECT_EQ(rows[0].statusText, c.accessibility ? "Granted" : "Required");
        EXPECT_EQ(rows[1].title, "Input Watching");
        EXPECT_EQ(rows[1].granted, c.input);
        EXPECT_EQ(rows[1].reason.empty(), c.input);
        for (const auto& row : rows) EXPECT_FALSE(row.showsGrantButton) << "this desktop has no settings pages";
        EXPECT_EQ(model->buttons(), c.buttons);
        model.reset();
        state.reset();
        executor.runUntilIdle();
    }
}

TEST_F(OnboardingWizardTest, AMissingWindowManagerIsTheRowsReason) {
    auto p = desktop.permissions().state();
    p.accessibilityReason = "No window manager answers for the windows of this session.";
    desktop.permissions().set(p);
    open(false, true);
    auto row = model->rows()[0];
    EXPECT_FALSE(row.granted);
    EXPECT_EQ(row.reason, "No window manager answers for the windows of this session.");
}

TEST_F(OnboardingWizardTest, TheInformingRowsGateNothingAndExplainWhatIsMissing) {
    auto p = desktop.permissions().state();
    p.touchDevicesReadable = false;
    p.touchReason = "No device under /tmp/fixture can be read.";
    p.accessibilityBus = false;
    desktop.permissions().set(p);
    open(true, true);
    auto rows = model->rows();
    EXPECT_EQ(rows[2].kind, Kind::touchDevices);
    EXPECT_FALSE(rows[2].gates);
    EXPECT_FALSE(rows[2].granted);
    EXPECT_NE(rows[2].description.find("input group"), std::string::npos);
    EXPECT_EQ(rows[2].reason, "No device under /tmp/fixture can be read.");
    EXPECT_EQ(rows[2].statusText, "Not Available");
    EXPECT_EQ(rows[3].kind, Kind::accessibilityBus);
    EXPECT_FALSE(rows[3].granted);
    EXPECT_EQ(rows[4].kind, Kind::secretService);
    EXPECT_EQ(rows[4].granted, store->secretsPersist());
    // Nothing informing brings the relaunch back.
    EXPECT_EQ(model->buttons().size(), 3u);
}

TEST_F(OnboardingWizardTest, WhereTheDesktopHasSettingsPagesAMissingRowOffersThem) {
    auto p = desktop.permissions().state();
    p.hasSettingsPages = true;
    desktop.permissions().set(p);
    open(false, true);
    EXPECT_TRUE(model->rows()[0].showsGrantButton);
    EXPECT_FALSE(model->rows()[1].showsGrantButton);
    model->grant(Kind::windowControl);
    EXPECT_EQ(desktop.permissions().state().prompts, 1);
    EXPECT_EQ(desktop.permissions().state().pagesOpened, 1);
}

TEST_F(OnboardingWizardTest, CheckAgainRefreshesAndStaysOpen) {
    open(false, false);
    auto p = desktop.permissions().state();
    p.accessibilityTrusted = true;
    desktop.permissions().set(p);
    int changes = 0;
    auto token = model->observeChanges([&] { ++changes; });
    model->press(Button::checkAgain);
    EXPECT_TRUE(model->rows()[0].granted);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(store->configuration().preferences.hasCompletedOnboarding);
}

TEST_F(OnboardingWizardTest, RelaunchHasTheFlagOnDiskBeforeTheNewInstanceStarts) {
    bool flagSeenAtStart = false;
    int terminations = 0;
    AppStateOptions options;
    options.startNewInstance = [&]() -> Status {
        flagSeenAtStart = flagOnDisk();
        return {};
    };
    options.terminate = [&] { ++terminations; };
    makeState(std::move(options));
    model = std::make_unique<OnboardingWizardModel>(*state, [this] { ++dismissals; });
    model->press(Button::relaunch);
    EXPECT_TRUE(flagSeenAtStart);
    EXPECT_FALSE(model->errorLine());
    executor.runUntilIdle();
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(OnboardingWizardTest, AFailingRelaunchShowsWhyAndTheSheetStaysOpen) {
    int terminations = 0;
    AppStateOptions options;
    options.startNewInstance = []() -> Status { return fail("test", 1, "no display for the new instance"); };
    options.terminate = [&] { ++terminations; };
    makeState(std::move(options));
    model = std::make_unique<OnboardingWizardModel>(*state, [this] { ++dismissals; });
    model->press(Button::relaunch);
    ASSERT_TRUE(model->errorLine());
    EXPECT_EQ(*model->errorLine(), "Could not relaunch Corvane: no display for the new instance");
    executor.runUntilIdle();
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(OnboardingWizardTest, ContinueAnywayStoresTheFlagAndClosesWithoutARefresh) {
    open(false, false);
    auto p = desktop.permissions().state();
    p.accessibilityTrusted = true;
    desktop.permissions().set(p);
    model->press(Button::continueAnyway);
    EXPECT_TRUE(store->configuration().preferences.hasCompletedOnboarding);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(state->permissionStatus().accessibilityGranted) << "permissions are not read again";
}

TEST_F(OnboardingWizardTest, StartUsingStoresRefreshesAndCloses) {
    open(false, false);
    auto p = desktop.permissions().state();
    p.accessibilityTrusted = true;
    desktop.permissions().set(p);
    model->press(Button::startUsing);
    EXPECT_TRUE(store->configuration().preferences.hasCompletedOnboarding);
    EXPECT_TRUE(state->permissionStatus().accessibilityGranted);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(OnboardingWizardTest, TurkishRelabelsTheSheetButNotTheSegments) {
    open(false, false);
    model->chooseLanguage(1);
    EXPECT_EQ(model->title(), "Corvane'a Ho\xC5\x9F Geldiniz");
    EXPECT_EQ(model->buttonTitle(Button::checkAgain), "Tekrar Kontrol Et");
    EXPECT_EQ(model->rows()[0].title, "Pencere Denetimi");
    EXPECT_EQ(model->languageIndex(), 1);
    EXPECT_EQ(OnboardingWizardModel::languageTitles(),
              (std::vector<std::string>{"English", "T\xC3\xBCrk\xC3\xA7" "e"}));
    model->chooseLanguage(7);
    EXPECT_EQ(model->languageIndex(), 1) << "an unknown segment writes nothing";
}

}  // namespace
}  // namespace cvn
