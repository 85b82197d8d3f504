// The tray menu as data: its rows in both languages, the check marks and greyed icon as of the last rebuild, the
// pinned-references row, each row's action, and the launch sequence that wires the menu to the state.
#include "AppStateTestSupport.hpp"
#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/KeyboardEngine.hpp"
#include "CVNKit/Services/Voice/VoiceCommandEngine.hpp"
#include "Corvane/App/AppDelegate.hpp"
#include "Corvane/App/MenuBarController.hpp"

namespace cvn {
namespace {

struct MenuTest : test::LaunchedAppStateTest {
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const MenuRow& row : menu().menu().rows) out.push_back(row.isSeparator ? "-" : row.title);
        return out;
    }
    const CVNConfiguration& configuration() const { return store->configuration(); }
};

struct ExpectedRow {
    const char* key;  // empty for a separator
    std::optional<MenuAction> action;
    const char* keyEquivalent;
    bool hasCheckmark;
};

const std::vector<ExpectedRow> kNineteenRows = {
    {"menu.pause", MenuAction::toggleEngine, "", false},
    {"", std::nullopt, "", false},
    {"dashboard.reverseScroll", MenuAction::toggleReverseScroll, "", true},
    {"dashboard.edgeSnap", MenuAction::toggleEdgeSnap, "", true},
    {"settings.liveGestureHUD", MenuAction::toggleLiveGestureHUD, "", true},
    {"", std::nullopt, "", false},
    {"menu.quickPalette", MenuAction::openQuickPalette, "", false},
    {"menu.clipboard", MenuAction::openClipboard, "", false},
    {"", std::nullopt, "", false},
    {"menu.watchMe", MenuAction::openWatchMe, "", false},
    {"menu.tileNow", MenuAction::tileNow, "", false},
    {"menu.focusDimmer", MenuAction::toggleFocusDimmer, "", true},
    {"menu.voiceCommand", MenuAction::triggerVoice, "", false},
    {"menu.iphoneDeck", MenuAction::openIphoneDeck, "", false},
    {"menu.pinReference", MenuAction::pinReference, "", false},
    {"menu.closePins", MenuAction::closeAllPins, "", false},
    {"", std::nullopt, "", false},
    {"menu.openWindow", MenuAction::openAppWindow, ",", false},
    {"menu.quit", MenuAction::quitApp, "q", false},
};

TEST_F(MenuTest, NineteenRowsInOrderWithTheirKeysActionsAndKeyEquivalents) {
    launch();
    panels.pins->count = 1;
    menu().rebuildMenu();
    const auto& rows = menu().menu().rows;
    ASSERT_EQ(rows.size(), kNineteenRows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const ExpectedRow& expected = kNineteenRows[i];
        EXPECT_EQ(rows[i].isSeparator, std::string(expected.key).empty());
        EXPECT_EQ(rows[i].titleKey, expected.key);
        EXPECT_EQ(rows[i].action, expected.action);
        EXPECT_EQ(rows[i].keyEquivalent, expected.keyEquivalent);
        EXPECT_EQ(rows[i].checked.has_value(), expected.hasCheckmark);
        if (!rows[i].isSeparator) {
            EXPECT_EQ(rows[i].title, language.t(rows[i].titleKey));
        }
    }
    EXPECT_EQ(actionName(MenuAction::toggleLiveGestureHUD), "toggleLiveGestureHUD");
    EXPECT_EQ(actionName(MenuAction::quitApp), "quitApp");
}

TEST_F(MenuTest, TitlesFollowTheLanguageAtBuildTime) {
    launch();
    panels.pins->count = 1;
    menu().rebuildMenu();
    EXPECT_EQ(titles(), (std::vector<std::string>{
                            "Pause Corvane", "-", "Natural Touchpad + Classic Mouse Scroll", "Window Edge Snapping",
                            "Show Live Touch & Gesture Popup (e.g. 2-Finger Tap)", "-", "Open Quick Palette",
                            "Open Clipboard History", "-", "Record Rule (Watch Me)…", "Auto-Tile Current Display",
                            "Cinematic Focus Dimmer", "Voice Command / Dictate", "Show Phone Deck QR Code…",
                            "Pin Screen Reference (Always-on-Top)", "Close Pinned References", "-", "Open Corvane",
                            "Quit Corvane"}));

    // A language change shows in the menu only after the sync that follows it.
    edit([](CVNConfiguration& c) { c.preferences.language = AppLanguage::tr; });
    EXPECT_EQ(titles().front(), "Pause Corvane");
    state->syncEngineConfiguration();
    EXPECT_EQ(titles(),
              (std::vector<std::string>{
                  "Corvane'u Duraklat", "-", "Doğal Touchpad + Klasik Fare Kaydırması", "Pencereyi Kenara Yaslama",
                  "Canlı Dokunma & Jest Bildirimini Göster (ör. 2 Parmakla Dokunma)", "-", "Quick Palette'i Aç",
                  "Pano Geçmişini Aç", "-", "Canlı Kural Kaydet (Beni İzle)…", "Ekranı Otomatik Döşe (Tiling)",
                  "Sinematik Odak Karartma Modu", "Sesli Komut / Dikte Başlat", "Telefon Pedi QR Kodunu Göster…",
                  "Ekran Referansı Sabitle (Üstte Tut)", "Sabit Referansları Kapat", "-", "Corvane'u Aç",
                  "Corvane'dan Çık"}));
}

TEST_F(MenuTest, APausedEngineReadsResumeAndGreysTheIconFromLaunchOn) {
    makeStore();
    edit([](CVNConfiguration& c) { c.preferences.isEngineEnabled = false; });
    launch();
    // The services' first sync rebuilt the menu once.
    EXPECT_EQ(menu().rebuildCount(), 1u);
    EXPECT_EQ(menu().menu().rows.front().title, "Resume Corvane");
    EXPECT_TRUE(menu().iconAppearsDisabled());

    menu().perform(MenuAction::toggleEngine);
    EXPECT_TRUE(configuration().preferences.isEngineEnabled);
    EXPECT_EQ(menu().menu().rows.front().title, "Pause Corvane");
    EXPECT_FALSE(menu().iconAppearsDisabled());
    EXPECT_EQ(titles().back(), "Quit Corvane");
    EXPECT_EQ(titles()[titles().size() - 2], "Open Corvane");
}

TEST_F(MenuTest, PausingFromTheMenuStopsRulesFiring) {
    ProcessId editor = desktop.launch({ApplicationIdentity{"org.example.Editor", "Editor"}});
    const Rect start{{300, 200}, {600, 400}};
    AccessibilityElement window = desktop.openWindow(editor, {"Notes", start});
    desktop.bringToFront(editor);
    KeyboardShortcutSpec chord{15, CVNModifierFlags::control | CVNModifierFlags::option, "R",
                               KeyPressMode::singlePress};
    makeStore();
    edit([&](CVNConfiguration& c) {
        TriggerRule rule;
        rule.id = Uuid::random();
        rule.name = "Chord";
        rule.trigger = TriggerKind::keyboardShortcut(chord);
        rule.context = AppContext::global();
        rule.showHUDFeedback = false;
        rule.steps.push_back(ActionStep{Uuid::random(), true, ActionKind::snapWindow(SnapLayout::leftHalf)});
        c.rules = {rule};
    });
    launch();
    auto press = [&] {
        desktop.input().holdModifiers(chord.modifiers);
        desktop.input().typeKey(chord.keyCode);
        desktop.input().holdModifiers(CVNModifierFlags());
        desktop.input().settle();
        executor.runUntilIdle();
        executor.advance(KeyboardEngine::kSinglePressDelay);
        desktop.input().settle();
        executor.runUntilIdle();
    };

    menu().perform(MenuAction::toggleEngine);
    ASSERT_TRUE(menu().iconAppearsDisabled());
    press();
    EXPECT_EQ(desktop.windowFrame(window), start);

    menu().perform(MenuAction::toggleEngine);
    press();
    EXPECT_NE(desktop.windowFrame(window), start);
}

TEST_F(MenuTest, TheClosePinsRowShowsOnlyWhilePinsExist) {
    launch();
    EXPECT_EQ(menu().menu().rows.size(), 18u);
    EXPECT_EQ(menu().menu().row(MenuAction::closeAllPins), nullptr);

    // A failed capture changes nothing.
    panels.pins->pinSucceeds = false;
    menu().perform(MenuAction::pinReference);
    executor.runUntilIdle();
    EXPECT_EQ(menu().menu().row(MenuAction::closeAllPins), nullptr);

    panels.pins->pinSucceeds = true;
    std::size_t before = menu().rebuildCount();
    menu().perform(MenuAction::pinReference);
    executor.runUntilIdle();
    EXPECT_EQ(menu().rebuildCount(), before + 1);
    ASSERT_NE(menu().menu().row(MenuAction::closeAllPins), nullptr);
    EXPECT_EQ(menu().menu().rows[15].title, "Close Pinned References");

    menu().perform(MenuAction::closeAllPins);
    EXPECT_EQ(panels.pins->count, 0);
    EXPECT_EQ(menu().menu().row(MenuAction::closeAllPins), nullptr);

    // A pin closed by other means leaves the row until the next rebuild.
    menu().perform(MenuAction::pinReference);
    executor.runUntilIdle();
    panels.pins->count = 0;
    EXPECT_NE(menu().menu().row(MenuAction::closeAllPins), nullptr);
    menu().rebuildMenu();
    EXPECT_EQ(menu().menu().row(MenuAction::closeAllPins), nullptr);
}

TEST_F(MenuTest, CheckmarksEqualTheConfigurationAtTheLastRebuild) {
    launch();
    auto marks = [&] {
        const MenuModel& m = menu().menu();
        return std::vector<bool>{*m.rows[2].checked, *m.rows[3].checked, *m.rows[4].checked, *m.rows[11].checked};
    };
    auto stored = [&] {
        const CVNConfiguration& c = configuration();
        return std::vector<bool>{c.scrollConfig.reverseExternalMouseScroll, c.windowSnapConfig.edgeSnappingEnabled,
                                 c.preferences.showLiveGestureHUD, c.focusDimmerConfig.isEnabled};
    };
    EXPECT_EQ(marks(), stored());

    // An edit elsewhere shows after the sync that follows it, not before.
    std::vector<bool> before = marks();
    edit([](CVNConfiguration& c) {
        c.scrollConfig.reverseExternalMouseScroll = !c.scrollConfig.reverseExternalMouseScroll;
        c.focusDimmerConfig.isEnabled = !c.focusDimmerConfig.isEnabled;
    });
    EXPECT_EQ(marks(), before);
    state->syncEngineConfiguration();
    EXPECT_EQ(marks(), stored());

    for (MenuAction action : {MenuAction::toggleReverseScroll, MenuAction::toggleEdgeSnap,
                              MenuAction::toggleLiveGestureHUD, MenuAction::toggleFocusDimmer}) {
        SCOPED_TRACE(std::string(actionName(action)));
        std::vector<bool> previous = marks();
        menu().perform(action);
        EXPECT_EQ(marks(), stored());
        EXPECT_NE(marks(), previous);
    }
}

// The dimmer rebuilds once itself and once more in the sync that follows its change of the store.
TEST_F(MenuTest, SwitchesAndTheDimmerSynchroniseAndRebuildTwiceThePinsOnce) {
    launch();
    struct Case {
        MenuAction action;
        std::size_t rebuilds;
    };
    for (Case c :
         {Case{MenuAction::toggleEngine, 2}, Case{MenuAction::toggleReverseScroll, 2},
          Case{MenuAction::toggleEdgeSnap, 2}, Case{MenuAction::toggleLiveGestureHUD, 2},
          Case{MenuAction::toggleFocusDimmer, 2}, Case{MenuAction::closeAllPins, 1}, Case{MenuAction::openAppWindow, 0},
          Case{MenuAction::tileNow, 0}, Case{MenuAction::openIphoneDeck, 0}}) {
        SCOPED_TRACE(std::string(actionName(c.action)));
        std::size_t before = menu().rebuildCount();
        menu().perform(c.action);
        executor.runUntilIdle();
        EXPECT_EQ(menu().rebuildCount() - before, c.rebuilds);
    }
}

TEST_F(MenuTest, EdgeSnapFromTheMenuReachesTheSnapEngineAtOnce) {
    launch();
    bool was = configuration().windowSnapConfig.edgeSnappingEnabled;
    ASSERT_EQ(state->snapEngine().config().edgeSnappingEnabled, was);
    menu().perform(MenuAction::toggleEdgeSnap);
    EXPECT_EQ(configuration().windowSnapConfig.edgeSnappingEnabled, !was);
    EXPECT_EQ(state->snapEngine().config().edgeSnappingEnabled, !was);
    EXPECT_EQ(*menu().menu().rows[3].checked, !was);
}

TEST_F(MenuTest, EveryRowReachesTheState) {
    launch();

    menu().perform(MenuAction::toggleLiveGestureHUD);
    EXPECT_FALSE(configuration().preferences.showLiveGestureHUD);

    menu().perform(MenuAction::openQuickPalette);
    EXPECT_TRUE(panels.palette->isPanelVisible());
    menu().perform(MenuAction::openQuickPalette);
    EXPECT_FALSE(panels.palette->isPanelVisible());

    menu().perform(MenuAction::openClipboard);
    EXPECT_EQ(state->selectedSection(), SidebarSection::clipboard);
    EXPECT_EQ(opens, 1);

    menu().perform(MenuAction::openWatchMe);
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(state->showMacroRecorderSheet());

    ProcessId one = desktop.launch({ApplicationIdentity{"org.example.One", "One"}});
    AccessibilityElement first = desktop.openWindow(one, {"A", {{100, 100}, {300, 300}}});
    desktop.openWindow(one, {"B", {{150, 150}, {300, 300}}});
    desktop.bringToFront(one);
    executor.runUntilIdle();
    std::optional<Rect> untiled = desktop.windowFrame(first);
    menu().perform(MenuAction::tileNow);
    executor.runUntilIdle();
    EXPECT_NE(desktop.windowFrame(first), untiled);

    panels.focusDimmer->calls.clear();
    bool dimmed = configuration().focusDimmerConfig.isEnabled;
    menu().perform(MenuAction::toggleFocusDimmer);
    EXPECT_EQ(configuration().focusDimmerConfig.isEnabled, !dimmed);
    EXPECT_FALSE(panels.focusDimmer->calls.empty());

    bool listening = state->voiceCommandController().isListening();
    menu().perform(MenuAction::triggerVoice);
    executor.runUntilIdle();
    EXPECT_NE(state->voiceCommandController().isListening(), listening);
    menu().perform(MenuAction::triggerVoice);
    executor.runUntilIdle();
    EXPECT_EQ(state->voiceCommandController().isListening(), listening);

    menu().perform(MenuAction::pinReference);
    executor.runUntilIdle();
    EXPECT_EQ(panels.pins->count, 1);
    menu().perform(MenuAction::closeAllPins);
    EXPECT_EQ(panels.pins->count, 0);

    menu().perform(MenuAction::openAppWindow);
    EXPECT_EQ(opens, 3);

    menu().perform(MenuAction::quitApp);
    EXPECT_EQ(terminations, 1);
}

TEST_F(MenuTest, TheDeckRowSwitchesTheWindowToItsSectionAndOpensIt) {
    launch();
    state->setSelectedSection(SidebarSection::keyboard);
    std::vector<AppStateField> heard;
    ScopedObserver watch = state->observe([&](AppStateField field) { heard.push_back(field); });
    menu().perform(MenuAction::openIphoneDeck);
    EXPECT_EQ(state->selectedSection(), SidebarSection::aiEcosystem);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(heard, std::vector<AppStateField>{AppStateField::selectedSection});

    // Already there: only the window opens.
    heard.clear();
    menu().perform(MenuAction::openIphoneDeck);
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(heard.empty());
}

TEST_F(MenuTest, RowsWithoutTheirHooksDoNothing) {
    launch();
    ActionExecutionHooks hooks = state->actionExecutor().hooks();
    hooks.onOpenQuickPalette = nullptr;
    hooks.onOpenClipboardHistory = nullptr;
    state->actionExecutor().setHooks(hooks);
    menu().perform(MenuAction::openQuickPalette);
    menu().perform(MenuAction::openClipboard);
    EXPECT_FALSE(panels.palette->isPanelVisible());
    EXPECT_EQ(state->selectedSection(), SidebarSection::dashboard);
    EXPECT_EQ(opens, 0);
}

TEST_F(MenuTest, LaunchWiresTheCallbacksInOrderAndUrlsGoInTheOrderGiven) {
    makeState();
    AppDelegate early(state);
    EXPECT_EQ(early.menuBarController(), nullptr);
    // Before launching has finished a URL is handled at once.
    early.openURLs({"corvane://dimmer?state=on", "corvane://dimmer?state=off"});
    EXPECT_FALSE(configuration().focusDimmerConfig.isEnabled);
    early.openURLs({"corvane://dimmer?state=off", "corvane://dimmer?state=on"});
    EXPECT_TRUE(configuration().focusDimmerConfig.isEnabled);
    early.openURLs({});

    launch();
    EXPECT_TRUE(static_cast<bool>(state->onOpenMainWindow()));
    EXPECT_TRUE(static_cast<bool>(state->onConfigurationDidSync()));
    EXPECT_TRUE(state->eventTapManager().isRunning());
    state->onOpenMainWindow()();
    EXPECT_EQ(opens, 1);
    std::size_t before = menu().rebuildCount();
    state->syncEngineConfiguration();
    EXPECT_EQ(menu().rebuildCount(), before + 1);

    // The sync callback holds the menu weakly.
    std::weak_ptr<MenuBarController> weak = menu().weak_from_this();
    delegate.reset();
    EXPECT_TRUE(weak.expired());
    state->syncEngineConfiguration();
}

}  // namespace
}  // namespace cvn
