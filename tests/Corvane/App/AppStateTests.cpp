// Construction, observation and the configuration sync of the application state.
#include <sys/stat.h>

#include "AppStateTestSupport.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Services/Clipboard/ClipboardMonitor.hpp"
#include "CVNKit/Services/Companion/CompanionDeckServer.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AppStateTest;

TriggerRule rule(std::string name, TriggerKind trigger, bool enabled = true) {
    TriggerRule made;
    made.id = Uuid::random();
    made.name = std::move(name);
    made.isEnabled = enabled;
    made.trigger = std::move(trigger);
    made.context = AppContext::global();
    return made;
}

std::vector<std::string> namesOf(const std::vector<TriggerRule>& rules) {
    std::vector<std::string> names;
    for (const auto& r : rules) names.push_back(r.name);
    return names;
}

TEST_F(AppStateTest, TheTapGetsTheUserRulesThenTheAddedOnesOnlyWhenTheirFeaturesAreOn) {
    makeStore();
    edit([](CVNConfiguration& c) {
        c.rules = {rule("Mine", TriggerKind::keySequence(";mail"))};
        c.floatingMenuConfig.radialMenuEnabled = false;
        c.voiceConfig.isEnabled = false;
    });
    makeState();
    EXPECT_EQ(namesOf(state->effectiveRules()), (std::vector<std::string>{"Mine", "Quick Palette"}));

    edit([](CVNConfiguration& c) {
        c.floatingMenuConfig.radialMenuEnabled = true;
        c.voiceConfig.isEnabled = true;
    });
    std::vector<TriggerRule> rules = state->effectiveRules();
    EXPECT_EQ(namesOf(rules), (std::vector<std::string>{"Mine", "Quick Palette", "Radial Menu", "Voice Command"}));
    const CVNConfiguration& c = store->configuration();
    EXPECT_EQ(rules[1].trigger, TriggerKind::keyboardShortcut(c.clipboardConfig.quickPaletteShortcut));
    EXPECT_EQ(rules[2].trigger, TriggerKind::keyboardShortcut(c.floatingMenuConfig.radialMenuShortcut));
    EXPECT_EQ(rules[3].trigger, TriggerKind::keyboardShortcut(c.voiceConfig.pushToTalkShortcut));
    for (std::size_t i = 1; i < rules.size(); ++i) {
        EXPECT_FALSE(rules[i].showHUDFeedback);
        EXPECT_TRUE(rules[i].isEnabled);
        EXPECT_EQ(rules[i].steps.size(), 1u);
    }
    EXPECT_EQ(rules[1].steps[0].action, ActionKind::systemCommand(SystemCommand::openQuickPalette));
    EXPECT_EQ(rules[3].steps[0].action, ActionKind::systemCommand(SystemCommand::toggleVoiceCommand));
    // Made afresh each time.
    EXPECT_NE(state->effectiveRules()[1].id, rules[1].id);
}

TEST_F(AppStateTest, TheAddedRulesReachNeitherTheConflictsNorTheDeckTiles) {
    makeStore();
    edit([](CVNConfiguration& c) {
        // The user's own chord equals the palette's: a conflict only if the added rule were counted.
        c.rules = {rule("Same chord", TriggerKind::keyboardShortcut(c.clipboardConfig.quickPaletteShortcut)),
                   rule("Off", TriggerKind::keySequence(";off"), false)};
        c.companionDeckConfig.isEnabled = true;
        c.companionDeckConfig.port = 0;  // refused: the server keeps the names without listening
    });
    makeState();
    state->syncEngineConfiguration();
    EXPECT_TRUE(state->conflictWarnings().empty());
    ASSERT_NE(state->companionDeckServer(), nullptr);
    EXPECT_EQ(state->companionDeckServer()->ruleNames(), (std::vector<std::string>{"Same chord"}));
}

TEST_F(AppStateTest, TheQuickPaletteChordThroughTheRealTapOpensThePalette) {
    makeState();
    state->syncEngineConfiguration();
    ASSERT_TRUE(state->eventTapManager().start());
    KeyboardShortcutSpec chord = store->configuration().clipboardConfig.quickPaletteShortcut;
    desktop.input().holdModifiers(chord.modifiers);
    desktop.input().typeKey(chord.keyCode);
    desktop.input().holdModifiers(CVNModifierFlags());
    executor.runUntilIdle();
    EXPECT_TRUE(panels.palette->isPanelVisible());
}

TEST_F(AppStateTest, OnboardingOpensOnlyWhenNotCompletedAndAPermissionIsMissing) {
    struct Case {
        bool completed, accessibility, tapPermitted, expected;
    };
    // Accessibility alone counts for input monitoring too here; without it, input monitoring is the tap's own say.
    for (Case c : {Case{false, false, false, true}, Case{false, false, true, true}, Case{false, true, true, false},
                   Case{true, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.completed << c.accessibility << c.tapPermitted);
        auto permissions = desktop.permissions().state();
        permissions.accessibilityTrusted = c.accessibility;
        permissions.listenEventAccess = false;
        desktop.permissions().set(permissions);
        desktop.input().setTapPermitted(c.tapPermitted);
        store.reset();
        makeStore();
        edit([&](CVNConfiguration& config) { config.preferences.hasCompletedOnboarding = c.completed; });
        makeState();
        EXPECT_EQ(state->showOnboardingSheet(), c.expected);
    }
}

TEST_F(AppStateTest, AHistoryThatCannotOpenLeavesNoMonitorAndStartUpGoesOn) {
    std::filesystem::path data = folder / "blocked";
    // A folder where the database file belongs fails to open for every user, root included.
    std::filesystem::create_directories(data / "clipboard.sqlite");
    AppStateOptions options;
    options.dataFolder = data;
    makeState(options);
    EXPECT_EQ(state->clipboardDatabase(), nullptr);
    EXPECT_EQ(state->clipboardMonitor(), nullptr);
    state->startServices();
    executor.runUntilIdle();
    EXPECT_TRUE(state->clipboardEntries().empty());
}

TEST_F(AppStateTest, RightAfterConstructionNothingRuns) {
    makeState();
    EXPECT_FALSE(state->eventTapManager().isRunning());
    EXPECT_FALSE(state->companionDeckServer()->isRunning());
    EXPECT_EQ(panels.focusDimmer->config(), FocusDimmerConfig{});
    EXPECT_EQ(state->selectedSection(), SidebarSection::dashboard);
    EXPECT_FALSE(state->clipboardMonitor() && state->clipboardMonitor()->isPolling());
}

TEST_F(AppStateTest, TheDeckAddressCarriesTheNetworkAddressPortAndCodeAsStored) {
    makeStore();
    edit([](CVNConfiguration& c) {
        c.companionDeckConfig.port = 49490;
        c.companionDeckConfig.accessToken = "123456";
    });
    desktop.networkInterfaces().setAddresses({NetworkInterfaceAddress{
        "wlan0", true, false, AddressFamily::ipv4, "192.168.1.40", true, NetworkInterfaceKind::wireless}});
    makeState();
    EXPECT_EQ(state->companionDeckURLString(), "http://192.168.1.40:49490/?token=123456");
}

TEST_F(AppStateTest, ObserversHearOnlyRealChangesButEverySyncReplacesTheRecogniser) {
    makeState();
    std::vector<AppStateField> heard;
    ScopedObserver observer = state->observe([&](AppStateField field) { heard.push_back(field); });

    state->setSelectedSection(SidebarSection::dashboard);
    state->setShowMacroRecorderSheet(false);
    EXPECT_TRUE(heard.empty());
    state->setSelectedSection(SidebarSection::clipboard);
    EXPECT_EQ(heard, std::vector<AppStateField>{AppStateField::selectedSection});

    heard.clear();
    const DrawingRecognizer* before = &state->drawingRecognizer();
    state->syncEngineConfiguration();
    state->syncEngineConfiguration();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), AppStateField::drawingRecognizer), 2);
    EXPECT_NE(&state->drawingRecognizer(), before);

    heard.clear();
    state->setOnOpenMainWindow([] {});
    state->setOnOpenMainWindow([] {});
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(AppStateTest, TheDrawingFlagNeedsAnEnabledDrawingRule) {
    makeStore();
    edit([](CVNConfiguration& c) { c.rules = {rule("Circle", TriggerKind::drawingGesture("Circle"), false)}; });
    makeState();
    state->syncEngineConfiguration();
    EXPECT_FALSE(state->hasDrawingRules());
    edit([](CVNConfiguration& c) { c.rules[0].isEnabled = true; });
    state->syncEngineConfiguration();
    EXPECT_TRUE(state->hasDrawingRules());
}

TEST_F(AppStateTest, SyncDrivesThePanelsAsTheConfigurationSays) {
    makeState();
    panels.notch->openForTest();
    edit([](CVNConfiguration& c) {
        c.floatingMenuConfig.notchDrawerEnabled = false;
        c.floatingMenuConfig.floatingWidgetEnabled = true;
        c.focusDimmerConfig.isEnabled = true;
        c.preferences.showHUD = false;
        c.preferences.showLiveGestureHUD = false;
    });
    int synced = 0;
    state->setOnConfigurationDidSync([&] { ++synced; });
    state->syncEngineConfiguration();
    EXPECT_EQ(panels.notch->hides, 1);
    EXPECT_EQ(panels.floatingWidget->calls, std::vector<std::string>{"show"});
    EXPECT_EQ(panels.focusDimmer->calls, (std::vector<std::string>{"ensureOverlays", "refreshCutout", "startPolling"}));
    EXPECT_EQ(panels.hud->dismissals, 1);
    EXPECT_EQ(synced, 1);

    // Closed already: turning it off again does nothing more.
    state->syncEngineConfiguration();
    EXPECT_EQ(panels.notch->hides, 1);
}

TEST_F(AppStateTest, SidebarSectionsKeepTheirOrderRawValuesAndTitles) {
    std::vector<std::string> raw;
    for (SidebarSection section : kAllSidebarSections) raw.emplace_back(rawValue(section));
    EXPECT_EQ(raw,
              (std::vector<std::string>{"dashboard", "trackpadMouse", "keyboard", "windowSnap", "clipboard",
                                        "floatingMenus", "automations", "smartPresets", "aiEcosystem", "settings"}));
    EXPECT_EQ(title(SidebarSection::aiEcosystem, language), "AI, Voice & Phone Deck");
    EXPECT_EQ(symbolName(SidebarSection::windowSnap), "macwindow.on.rectangle");
    EXPECT_EQ(sidebarSectionFromRawValue("keyboard"), SidebarSection::keyboard);
    EXPECT_EQ(sidebarSectionFromRawValue("Keyboard"), std::nullopt);
}

}  // namespace
}  // namespace cvn
