#include "Corvane/Windows/OnboardingWizardView.hpp"

#include <gtest/gtest.h>

#include <QPushButton>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "Corvane/App/Windows/OnboardingWizardModel.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"

namespace cvn {
namespace {

struct OnboardingWizardSheet : test::PageTest {
    int dismissals = 0;
    std::unique_ptr<OnboardingWizardModel> model;
    std::unique_ptr<OnboardingWizardView> sheet;

    void open(bool accessibility, bool input) {
        auto p = desktop.permissions().state();
        p.accessibilityTrusted = accessibility;
        p.listenEventAccess = input;
        p.touchDevicesReadable = false;
        p.touchReason = "No device under /dev/input can be read.";
        desktop.permissions().set(p);
        state->setPermissionStatus(PermissionStatus{accessibility, input});
        sheet.reset();
        model = std::make_unique<OnboardingWizardModel>(*state, [this] { ++dismissals; });
        sheet = std::make_unique<OnboardingWizardView>(*model);
        sheet->show();
        test::settleEvents();
    }
    std::vector<std::string> buttonNames() const {
        std::vector<std::string> names;
        for (auto* b : sheet->findChildren<QPushButton*>())
            if (b->isVisible() && b->objectName() != "grant") names.push_back(b->objectName().toStdString());
        return names;
    }
    void TearDown() override {
        sheet.reset();
        model.reset();
        PageTest::TearDown();
    }
};

TEST_F(OnboardingWizardSheet, ShieldsStatusAndButtonsFollowThePermissions) {
    open(true, true);
    auto shields = sheet->findChildren<SymbolView*>("shield");
    ASSERT_EQ(shields.size(), 5);
    EXPECT_EQ(shields[0]->name(), "checkmark.shield.fill");
    EXPECT_EQ(shields[0]->color(), CVNTheme::emerald());
    EXPECT_TRUE(sheet->findChild<GlassCard*>("permissionRow0")->highlightBorder());
    EXPECT_EQ(buttonNames(), (std::vector<std::string>{"checkAgain", "continueAnyway", "startUsing"}));

    open(false, false);
    shields = sheet->findChildren<SymbolView*>("shield");
    EXPECT_EQ(shields[0]->name(), "exclamationmark.shield.fill");
    EXPECT_EQ(shields[0]->color(), CVNTheme::amber());
    EXPECT_EQ(buttonNames(), (std::vector<std::string>{"checkAgain", "relaunch", "continueAnyway", "startUsing"}));
    // The touch row says how to be let read a device.
    auto* touch = sheet->findChild<GlassCard*>("permissionRow2");
    ASSERT_NE(touch, nullptr);
    EXPECT_TRUE(touch->findChild<KitLabel*>("description")->text().contains("input group"));
    EXPECT_EQ(touch->toolTip(), "No device under /dev/input can be read.");
}

TEST_F(OnboardingWizardSheet, ClicksReachTheTwinAndTurkishRelabelsAllButTheSegments) {
    open(false, false);
    sheet->findChild<QPushButton*>("continueAnyway")->click();
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(store->configuration().preferences.hasCompletedOnboarding);

    sheet->languagePicker()->segment(1)->click();
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_EQ(sheet->findChild<KitLabel*>("sheetTitle")->text(), QString::fromUtf8("Corvane'a Hoş Geldiniz"));
    EXPECT_EQ(sheet->findChild<QPushButton*>("checkAgain")->text(), "Tekrar Kontrol Et");
    EXPECT_EQ(sheet->languagePicker()->segment(0)->text(), "English");
    EXPECT_EQ(sheet->languagePicker()->segment(1)->text(), QString::fromUtf8("Türkçe"));
}

TEST_F(OnboardingWizardSheet, AFailedRelaunchShowsItsLineAndTheSheetStays) {
    open(false, false);
    sheet->findChild<QPushButton*>("relaunch")->click();
    test::settleEvents();
    EXPECT_TRUE(sheet->errorLabel()->isVisible());
    EXPECT_TRUE(sheet->errorLabel()->text().startsWith("Could not relaunch Corvane:"));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(dismissals, 0);
}

TEST_F(OnboardingWizardSheet, EveryControlIsNamedAndEverySymbolIsKnown) {
    open(false, false);
    EXPECT_TRUE(test::unnamedControls(*sheet).empty());
    for (auto* symbol : sheet->findChildren<SymbolView*>()) EXPECT_TRUE(SymbolIcons::has(symbol->name())) << symbol->name();
}

TEST_F(OnboardingWizardSheet, Pictures) {
    struct Variant {
        const char* name;
        bool accessibility, input;
    };
    for (const Variant& v : {Variant{"granted", true, true}, Variant{"window-control-only", true, false},
                             Variant{"none", false, false}}) {
        open(v.accessibility, v.input);
        auto written = savePictures(*sheet, "onboarding", v.name);
        EXPECT_EQ(written.size(), 4u);
    }
}

}  // namespace
}  // namespace cvn
