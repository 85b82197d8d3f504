#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Configuration/SmartPresets.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {
namespace {

// The catalogue as listed for the cards

struct PackCase {
    const char* id;
    const char* title;
    const char* titleTR;
    const char* subtitle;
    const char* subtitleTR;
    const char* symbol;
    const char* accent;
    std::optional<bool> hyperKey, reverseScroll, smoothScroll, radialMenu;
    bool hasZones;
    std::size_t ruleCount;
};

// One pack per block reads better than one value per line.
// clang-format off
const std::vector<PackCase> kPacks = {
    {"developer-pro", "Developer Pro", "Geliştirici Pro",
     "Caps Lock Hyper Key, Terminal quick toggle, Xcode/VS Code tab switching, and JSON formatter.",
     "Caps Lock'u Hyper Key yapar, Terminal'i tek tuşla açıp gizler, Xcode ve VS Code'da 3 parmakla sekme "
     "değiştirir.",
     "chevron.left.forwardslash.chevron.right", "#6366F1", true, {}, {}, {}, false, 3},
    {"browser-tab-master", "Browser Tab Master", "Tarayıcı Sekme Ustası",
     "TipTap tab switching, 3-finger swipe down to close tab, and 3-finger tap to reopen closed tab in "
     "Safari/Chrome/Arc.",
     "Safari, Chrome, Arc ve Firefox için TipTap ile sekme değiştirme, 3 parmak aşağı ile sekme kapatma ve geri "
     "açma.",
     "safari.fill", "#06B6D4", {}, {}, {}, {}, false, 4},
    {"magic-mouse-pro", "Magic Mouse & External Mouse Pro", "Magic Mouse & Harici Mouse Pro",
     "Independent classic mouse scroll + smooth scrolling, Magic Mouse 3-finger click, and side button "
     "back/forward.",
     "Harici mouse klasik scroll + akıcı kaydırma, Magic Mouse 2 parmak geri/ileri ve yan tuş Mission Control.",
     "computermouse.fill", "#10B981", {}, true, true, {}, false, 3},
    {"ultrawide-window-pro", "Ultrawide Window Pro", "Geniş Ekran Pencere Pro",
     "3-column custom snap zones plus keyboard shortcuts for Left/Center/Right thirds and Center 70%.",
     "Geniş monitörler için 3 eşit sütun özel Snap bölgesi ve Super+Alt+1/2/3 ile 1/3 pencere hizalama.",
     "rectangle.split.3x1.fill", "#8B5CF6", {}, {}, {}, {}, true, 3},
    {"designer-radial-pack", "Designer Radial Pack", "Tasarımcı Dairesel Paket",
     "Enables Cursor Radial Menu with OCR Capture, Dark Mode, Clipboard History, and Circle drawing shortcut.",
     "OCR ekran okuma, Koyu Mod ve Pano içeren Dairesel Menü + ekranda daire çizerek OCR metin kopyalama.",
     "circle.grid.cross.fill", "#F59E0B", {}, {}, {}, true, false, 2},
    {"figma-design-studio", "Figma & Design Studio", "Figma & Tasarım Stüdyosu",
     "Quick Figma Export, Always-on-Top Screen Reference pinning, and OCR/Color capture shortcuts for UI "
     "designers.",
     "Figma hızlı dışa aktarma, ekran referansı sabitleme ve 1:1 hassas imleç akışı için tasarım kısayolları.",
     "paintbrush.pointed.fill", "#EC4899", {}, {}, {}, {}, false, 3},
    {"video-editor-pro", "Video Editor Pro", "Video Kurgu Stüdyosu",
     "Timeline blade cut, marker drop, and shuttle rewind/forward for Final Cut Pro, Premiere Pro, and DaVinci "
     "Resolve.",
     "Final Cut, Premiere ve DaVinci için TipTap ile kesme/işaretçi ve mouse yan tuşlarıyla zaman çizelgesi "
     "kontrolü.",
     "film.stack.fill", "#EF4444", {}, {}, {}, {}, false, 3},
    {"presenter-streamer-pack", "Presenter & Streamer Pack", "Sunum & Yayıncı Paketi",
     "Cinematic Focus Dimmer, instant mic mute in Zoom/Teams, reference pinning, and Show Desktop shortcuts.",
     "Sinematik Odak Karartma, hızlı mikrofon susturma, ekran referansı sabitleme ve sunum hazırlığı kısayolları.",
     "sparkles.tv.fill", "#14B8A6", {}, {}, {}, {}, false, 3},
};
// clang-format on

TEST(SmartPresetCatalog, EightPacksInCardOrderWithTheirTextsSwitchesAndZones) {
    const auto& packs = SmartPresetCatalog::allPacks();
    ASSERT_EQ(packs.size(), kPacks.size());
    for (std::size_t i = 0; i < packs.size(); ++i) {
        const auto& pack = packs[i];
        const auto& c = kPacks[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(pack.id, c.id);
        EXPECT_EQ(pack.title, c.title);
        EXPECT_EQ(pack.subtitle, c.subtitle);
        EXPECT_EQ(pack.localizedTitle(AppLanguage::en), c.title);
        EXPECT_EQ(pack.localizedTitle(AppLanguage::tr), c.titleTR);
        EXPECT_EQ(pack.localizedSubtitle(AppLanguage::en), c.subtitle);
        EXPECT_EQ(pack.localizedSubtitle(AppLanguage::tr), c.subtitleTR);
        EXPECT_EQ(pack.sfSymbol, c.symbol);
        EXPECT_EQ(pack.accentHex, c.accent);
        EXPECT_EQ(pack.enableHyperKey, c.hyperKey);
        EXPECT_EQ(pack.reverseMouseScroll, c.reverseScroll);
        EXPECT_EQ(pack.enableSmoothScroll, c.smoothScroll);
        EXPECT_EQ(pack.enableRadialMenu, c.radialMenu);
        EXPECT_EQ(pack.customSnapZones.has_value(), c.hasZones);
        EXPECT_EQ(pack.rules.size(), c.ruleCount);
        EXPECT_EQ(SmartPresetCatalog::pack(c.id), &pack);
    }
    EXPECT_EQ(SmartPresetCatalog::pack("Developer-Pro"), nullptr);  // ids compare exactly
    EXPECT_EQ(SmartPresetCatalog::pack(""), nullptr);
}

TEST(SmartPresetPack, TurkishTextsFollowTheIdNotTheStoredTitle) {
    SmartPresetPack custom{"my-pack", "Mine", "My own pack.", "star", "#000000", {}, {}, {}, {}, {}, {}};
    EXPECT_EQ(custom.localizedTitle(AppLanguage::tr), "Mine");
    EXPECT_EQ(custom.localizedSubtitle(AppLanguage::tr), "My own pack.");

    SmartPresetPack renamed = *SmartPresetCatalog::pack("video-editor-pro");
    renamed.title = "Cutting Room";
    EXPECT_EQ(renamed.localizedTitle(AppLanguage::tr), "Video Kurgu Stüdyosu");
    EXPECT_EQ(renamed.localizedTitle(AppLanguage::en), "Cutting Room");
}

// Every rule of every pack

struct RuleCase {
    const char* pack;
    const char* name;
    TriggerKind trigger;
    std::vector<std::string> apps;  // empty: every application
    ActionKind action;
};

KeyboardShortcutSpec chord(std::uint16_t key, const char* label, std::uint64_t modifiers) {
    return {key, CVNModifierFlags(modifiers), label, KeyPressMode::singlePress};
}
TriggerKind keys(std::uint16_t key, const char* label, std::uint64_t modifiers) {
    return TriggerKind::keyboardShortcut(chord(key, label, modifiers));
}
TriggerKind pad(TrackpadGestureType gesture) {
    return TriggerKind::trackpadGesture(gesture);
}
ActionKind send(std::uint16_t key, const char* label, std::uint64_t modifiers) {
    return ActionKind::sendShortcut(chord(key, label, modifiers));
}
ActionKind command(SystemCommand c) {
    return ActionKind::systemCommand(c);
}

const std::vector<std::string> kEditors = {"com.microsoft.VSCode", "com.apple.dt.Xcode"};
const std::vector<std::string> kFourBrowsers = {"com.apple.Safari", "com.google.Chrome", "company.thebrowser.Browser",
                                                "org.mozilla.firefox"};
const std::vector<std::string> kThreeBrowsers = {"com.apple.Safari", "com.google.Chrome", "company.thebrowser.Browser"};
const std::vector<std::string> kVideoApps = {"com.apple.FinalCut", "com.blackmagic-design.DaVinciResolve",
                                             "com.adobe.PremierePro.24"};

const std::vector<RuleCase>& ruleCases() {
    using T = TrackpadGestureType;
    // clang-format off
    static const std::vector<RuleCase> cases = {
        {"developer-pro", "Quick Terminal Toggle (Hyper+T)", keys(17, "T", 15), {},
         ActionKind::launchApp("com.apple.Terminal", "Terminal", AppActionMode::toggleVisibility)},
        {"developer-pro", "Code Editor Previous Tab (3F Swipe Left)", pad(T::threeFingerSwipeLeft), kEditors,
         send(33, "[", 9)},
        {"developer-pro", "Code Editor Next Tab (3F Swipe Right)", pad(T::threeFingerSwipeRight), kEditors,
         send(30, "]", 9)},
        {"browser-tab-master", "Browser Previous Tab (TipTap Left)", pad(T::tipTapLeft), kFourBrowsers,
         send(33, "[", 9)},
        {"browser-tab-master", "Browser Next Tab (TipTap Right)", pad(T::tipTapRight), kFourBrowsers,
         send(30, "]", 9)},
        {"browser-tab-master", "Close Browser Tab (3F Swipe Down)", pad(T::threeFingerSwipeDown), kThreeBrowsers,
         send(13, "W", 1)},
        {"browser-tab-master", "Reopen Closed Tab (3F Swipe Up)", pad(T::threeFingerSwipeUp), kThreeBrowsers,
         send(17, "T", 9)},
        {"magic-mouse-pro", "Magic Mouse 2-Finger Back",
         TriggerKind::magicMouseGesture(MagicMouseGestureType::twoFingerSwipeLeft), {}, send(33, "[", 1)},
        {"magic-mouse-pro", "Magic Mouse 2-Finger Forward",
         TriggerKind::magicMouseGesture(MagicMouseGestureType::twoFingerSwipeRight), {}, send(30, "]", 1)},
        {"magic-mouse-pro", "Side Button 4 → Mission Control",
         TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags()), {},
         command(SystemCommand::missionControl)},
        {"ultrawide-window-pro", "Snap Left Third (Super+Alt+1)", keys(18, "1", 6), {},
         ActionKind::snapWindow(SnapLayout::leftThird)},
        {"ultrawide-window-pro", "Snap Center Third (Super+Alt+2)", keys(19, "2", 6), {},
         ActionKind::snapWindow(SnapLayout::centerThird)},
        {"ultrawide-window-pro", "Snap Right Third (Super+Alt+3)", keys(20, "3", 6), {},
         ActionKind::snapWindow(SnapLayout::rightThird)},
        {"designer-radial-pack", "Draw Circle → Capture & Copy OCR Text", TriggerKind::drawingGesture("Circle"), {},
         command(SystemCommand::screenshotOCR)},
        {"designer-radial-pack", "4-Finger Tap → Show Radial Menu", pad(T::fourFingerTap), {},
         command(SystemCommand::showRadialMenu)},
        {"figma-design-studio", "Figma Quick Export (3F Tap)", pad(T::threeFingerTap), {"com.figma.Desktop"},
         send(14, "E", 9)},
        {"figma-design-studio", "Pin Design Reference (Super+Alt+P)", keys(35, "P", 6), {},
         command(SystemCommand::pinScreenReference)},
        {"figma-design-studio", "Toggle Focus Dimmer (Super+Alt+D)", keys(2, "D", 6), {},
         command(SystemCommand::toggleFocusDimmer)},
        {"video-editor-pro", "Timeline Blade Cut (TipTap Left)", pad(T::tipTapLeft), kVideoApps, send(11, "B", 1)},
        {"video-editor-pro", "Drop Timeline Marker (TipTap Right)", pad(T::tipTapRight), kVideoApps,
         send(46, "M", 0)},
        {"video-editor-pro", "Tile Editor & Preview (Super+Alt+T)", keys(17, "T", 6), {},
         command(SystemCommand::tileCurrentDisplay)},
        {"presenter-streamer-pack", "Toggle Focus Dimmer (Super+Alt+F)", keys(3, "F", 6), {},
         command(SystemCommand::toggleFocusDimmer)},
        {"presenter-streamer-pack", "Zoom / Teams Mute Mic (Super+Alt+M)", keys(46, "M", 6),
         {"us.zoom.xos", "com.microsoft.teams2"}, send(0, "A", 9)},
        {"presenter-streamer-pack", "Pin Presenter Notes (Super+Alt+N)", keys(45, "N", 6), {},
         command(SystemCommand::pinScreenReference)},
    };
    // clang-format on
    return cases;
}

TEST(SmartPresetCatalog, EveryRuleAsListedTaggedEnabledWithOneStep) {
    std::vector<std::pair<std::string, const TriggerRule*>> actual;
    for (const auto& pack : SmartPresetCatalog::allPacks())
        for (const auto& rule : pack.rules) actual.emplace_back(pack.id, &rule);
    const auto& cases = ruleCases();
    ASSERT_EQ(actual.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& [packID, rule] = actual[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(packID, c.pack);
        AppContext context = AppContext::global();
        if (!c.apps.empty()) context = AppContext{AppContext::Scope::specificApps, c.apps, {}, {}, {}};
        ASSERT_EQ(rule->steps.size(), 1u);
        const TriggerRule expected{
            .id = rule->id,
            .name = c.name,
            .isEnabled = true,
            .trigger = c.trigger,
            .context = context,
            .steps = {ActionStep{rule->steps[0].id, true, c.action}},
            .showHUDFeedback = true,
            .presetTag = std::string(c.pack),
            .notes = std::nullopt,
        };
        EXPECT_EQ(*rule, expected);
    }
}

TEST(SmartPresetCatalog, UltrawideZonesAreTheThreeColumnTemplateForEveryDisplay) {
    const auto& zones = SmartPresetCatalog::pack("ultrawide-window-pro")->customSnapZones;
    ASSERT_TRUE(zones);
    const std::vector<CustomSnapZone> expected = {
        {(*zones)[0].id, "Column 1", std::nullopt, 0, 0, 0.333, 1.0},
        {(*zones)[1].id, "Column 2", std::nullopt, 0.333, 0, 0.334, 1.0},
        {(*zones)[2].id, "Column 3", std::nullopt, 0.667, 0, 0.333, 1.0},
    };
    EXPECT_EQ(*zones, expected);
}

TEST(SmartPresetCatalog, IdsAreDistinctAndFixedForTheProcess) {
    std::set<Uuid> ids;
    std::size_t count = 0;
    auto add = [&](const Uuid& id) {
        EXPECT_FALSE(id.isNil());
        ids.insert(id);
        ++count;
    };
    for (const auto& rule : CVNConfiguration::starterRules()) add(rule.id);
    for (const auto& pack : SmartPresetCatalog::allPacks()) {
        for (const auto& rule : pack.rules) {
            add(rule.id);
            for (const auto& step : rule.steps) add(step.id);
        }
        for (const auto& zone : pack.customSnapZones.value_or(std::vector<CustomSnapZone>{})) add(zone.id);
    }
    EXPECT_EQ(ids.size(), count);

    // The same table, not a rebuilt one, on every call.
    const auto* first = &SmartPresetCatalog::allPacks();
    const auto copy = *first;
    EXPECT_EQ(&SmartPresetCatalog::allPacks(), first);
    EXPECT_EQ(SmartPresetCatalog::allPacks(), copy);
}

// Run in a process of its own (one test per process), so the threads race for the first build.
TEST(SmartPresetCatalog, FirstUseFromManyThreadsBuildsOneTable) {
    constexpr int kThreads = 8;
    std::vector<const std::vector<SmartPresetPack>*> seen(kThreads);
    std::vector<Uuid> firstRuleIDs(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            seen[i] = &SmartPresetCatalog::allPacks();
            firstRuleIDs[i] = seen[i]->front().rules.front().id;
        });
    for (auto& t : threads) t.join();
    for (int i = 1; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(firstRuleIDs[i], firstRuleIDs[0]);
    }
}

// Switching packs on and off

std::vector<std::string> namesOf(const std::vector<TriggerRule>& rules) {
    std::vector<std::string> names;
    for (const auto& rule : rules) names.push_back(rule.name);
    return names;
}

std::size_t taggedCount(const CVNConfiguration& configuration, const std::string& tag) {
    return static_cast<std::size_t>(std::count_if(configuration.rules.begin(), configuration.rules.end(),
                                                  [&](const TriggerRule& r) { return r.presetTag == tag; }));
}

TriggerRule userRule(std::string name) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.trigger = TriggerKind::keySequence(";hi");
    rule.steps = {ActionStep{Uuid::random(), true, ActionKind::typeText("hello")}};
    return rule;
}

// A document the user has lived with: every switch the packs touch set the other way, a rule of
// their own, zones of their own and another pack already on.
CVNConfiguration livedIn(const std::string& packUnderTest) {
    auto configuration = CVNConfiguration::fresh();
    configuration.scrollConfig.reverseExternalMouseScroll = false;
    configuration.scrollConfig.smoothMouseScrolling = false;
    configuration.floatingMenuConfig.radialMenuEnabled = false;
    configuration.rules.push_back(userRule("My Greeting"));
    configuration.customSnapZones = {{Uuid::random(), "Mine", "DISPLAY-1", 0.1, 0.2, 0.3, 0.4}};
    const std::string other = packUnderTest == "figma-design-studio" ? "developer-pro" : "figma-design-studio";
    SmartPresetCatalog::apply(other, configuration);
    configuration.rules.push_back(userRule("My Farewell"));  // after the other pack's rules
    return configuration;
}

TEST(SmartPresetCatalog, ApplyThenRemoveGivesBackRulesAndIdsAndKeepsSwitchesAndZones) {
    struct Base {
        const char* name;
        CVNConfiguration (*make)(const std::string& pack);
    };
    const std::vector<Base> bases = {
        {"fresh", [](const std::string&) { return CVNConfiguration::fresh(); }},
        {"lived-in", livedIn},
    };
    for (const auto& base : bases) {
        for (const auto& c : kPacks) {
            SCOPED_TRACE(std::string(base.name) + " / " + c.id);
            const std::string id = c.id;
            const auto& pack = *SmartPresetCatalog::pack(id);
            const CVNConfiguration before = base.make(id);
            ASSERT_FALSE(SmartPresetCatalog::isPackActive(id, before));

            CVNConfiguration document = before;
            SmartPresetCatalog::apply(id, document);
            EXPECT_TRUE(SmartPresetCatalog::isPackActive(id, document));

            // The id at the end, the pack's rules after every rule there was.
            auto expectedIDs = before.activeSmartPresetIDs;
            expectedIDs.push_back(id);
            EXPECT_EQ(document.activeSmartPresetIDs, expectedIDs);
            auto expectedRules = before.rules;
            expectedRules.insert(expectedRules.end(), pack.rules.begin(), pack.rules.end());
            EXPECT_EQ(document.rules, expectedRules);

            // Only the pack's own switches change; zones only go into a document without any.
            EXPECT_EQ(document.hyperKeyConfig.isEnabled, c.hyperKey.value_or(before.hyperKeyConfig.isEnabled));
            EXPECT_EQ(document.scrollConfig.reverseExternalMouseScroll,
                      c.reverseScroll.value_or(before.scrollConfig.reverseExternalMouseScroll));
            EXPECT_EQ(document.scrollConfig.smoothMouseScrolling,
                      c.smoothScroll.value_or(before.scrollConfig.smoothMouseScrolling));
            EXPECT_EQ(document.floatingMenuConfig.radialMenuEnabled,
                      c.radialMenu.value_or(before.floatingMenuConfig.radialMenuEnabled));
            if (c.hasZones && before.customSnapZones.empty())
                EXPECT_EQ(document.customSnapZones, *pack.customSnapZones);
            else
                EXPECT_EQ(document.customSnapZones, before.customSnapZones);

            // Nothing else in the document moved.
            CVNConfiguration rest = document;
            rest.activeSmartPresetIDs = before.activeSmartPresetIDs;
            rest.rules = before.rules;
            rest.hyperKeyConfig = before.hyperKeyConfig;
            rest.scrollConfig = before.scrollConfig;
            rest.floatingMenuConfig = before.floatingMenuConfig;
            rest.customSnapZones = before.customSnapZones;
            EXPECT_EQ(rest, before);

            // A second switch-on adds nothing.
            const CVNConfiguration applied = document;
            SmartPresetCatalog::apply(id, document);
            EXPECT_EQ(document, applied);
            EXPECT_EQ(taggedCount(document, id), pack.rules.size());

            SmartPresetCatalog::remove(id, document);
            EXPECT_FALSE(SmartPresetCatalog::isPackActive(id, document));
            EXPECT_EQ(document.rules, before.rules);
            EXPECT_EQ(document.activeSmartPresetIDs, before.activeSmartPresetIDs);
            // Switches and zones stay as the pack left them.
            CVNConfiguration expectedAfterRemove = applied;
            expectedAfterRemove.rules = before.rules;
            expectedAfterRemove.activeSmartPresetIDs = before.activeSmartPresetIDs;
            EXPECT_EQ(document, expectedAfterRemove);
        }
    }
}

TEST(SmartPresetCatalog, DeveloperProOnTheFreshDocumentFollowsTheStarterRules) {
    auto document = CVNConfiguration::fresh();
    ASSERT_FALSE(document.hyperKeyConfig.isEnabled);
    SmartPresetCatalog::apply("developer-pro", document);
    EXPECT_EQ(namesOf(document.rules),
              (std::vector<std::string>{"Window Left Half", "Window Right Half", "Window Maximize", "Window Center 70%",
                                        "Quick Terminal Toggle (Hyper+T)", "Code Editor Previous Tab (3F Swipe Left)",
                                        "Code Editor Next Tab (3F Swipe Right)"}));
    EXPECT_EQ(document.activeSmartPresetIDs, std::vector<std::string>{"developer-pro"});
    EXPECT_TRUE(document.hyperKeyConfig.isEnabled);
}

TEST(SmartPresetCatalog, ReapplyingMovesThePackRulesToTheEndAndUndoesEditsToThem) {
    auto document = CVNConfiguration::fresh();
    SmartPresetCatalog::apply("browser-tab-master", document);
    // The user renames and disables a pack rule, then adds one of their own after it.
    auto& edited = document.rules[4];
    ASSERT_EQ(edited.presetTag, "browser-tab-master");
    edited.name = "Renamed";
    edited.isEnabled = false;
    document.rules.push_back(userRule("Mine"));

    SmartPresetCatalog::apply("browser-tab-master", document);
    EXPECT_EQ(namesOf(document.rules),
              (std::vector<std::string>{"Window Left Half", "Window Right Half", "Window Maximize", "Window Center 70%",
                                        "Mine", "Browser Previous Tab (TipTap Left)", "Browser Next Tab (TipTap Right)",
                                        "Close Browser Tab (3F Swipe Down)", "Reopen Closed Tab (3F Swipe Up)"}));
    EXPECT_TRUE(document.rules[5].isEnabled);
    EXPECT_EQ(document.activeSmartPresetIDs, std::vector<std::string>{"browser-tab-master"});
}

TEST(SmartPresetCatalog, RulesTaggedByHandBelongToThePack) {
    struct Case {
        const char* name;
        void (*operation)(std::string_view, CVNConfiguration&);
        std::size_t rulesAfter;  // the starters, plus the pack's three when it was switched on
    };
    for (const auto& c :
         std::vector<Case>{{"apply", SmartPresetCatalog::apply, 7}, {"remove", SmartPresetCatalog::remove, 4}}) {
        SCOPED_TRACE(c.name);
        auto document = CVNConfiguration::fresh();
        auto tagged = userRule("Tagged By Hand");
        tagged.presetTag = "video-editor-pro";
        auto lookalike = userRule("Other Tag");
        lookalike.presetTag = "video-editor";  // a prefix of the id is not the id
        document.rules.insert(document.rules.begin() + 1, tagged);
        document.rules.push_back(lookalike);

        c.operation("video-editor-pro", document);
        EXPECT_EQ(document.rules.size(), c.rulesAfter + 1);
        EXPECT_TRUE(std::none_of(document.rules.begin(), document.rules.end(),
                                 [&](const TriggerRule& r) { return r.id == tagged.id; }));
        EXPECT_EQ(document.rules[4].id, lookalike.id);
    }
}

TEST(SmartPresetCatalog, UnknownIdsApplyNothingAndRemoveOnlyThemselves) {
    auto document = livedIn("developer-pro");
    for (const char* id : {"no-such-pack", "Developer-Pro", "developer-pro ", ""}) {
        SCOPED_TRACE(id);
        auto copy = document;
        SmartPresetCatalog::apply(id, copy);
        EXPECT_EQ(copy, document);
    }

    // Remove takes every occurrence of any id, and the rules tagged with it.
    document.activeSmartPresetIDs = {"old-pack", "figma-design-studio", "old-pack"};
    auto orphan = userRule("From An Old Version");
    orphan.presetTag = "old-pack";
    document.rules.insert(document.rules.begin(), orphan);
    auto expected = document;
    expected.rules.erase(expected.rules.begin());
    expected.activeSmartPresetIDs = {"figma-design-studio"};

    SmartPresetCatalog::remove("old-pack", document);
    EXPECT_EQ(document, expected);
    SmartPresetCatalog::remove("never-there", document);
    EXPECT_EQ(document, expected);
}

TEST(SmartPresetCatalog, RemovingMagicMouseKeepsTheScrollSwitchesItTurnedOn) {
    auto document = CVNConfiguration::fresh();
    document.scrollConfig.reverseExternalMouseScroll = false;
    document.scrollConfig.smoothMouseScrolling = false;
    SmartPresetCatalog::apply("magic-mouse-pro", document);
    SmartPresetCatalog::remove("magic-mouse-pro", document);
    EXPECT_TRUE(document.scrollConfig.reverseExternalMouseScroll);
    EXPECT_TRUE(document.scrollConfig.smoothMouseScrolling);
}

TEST(SmartPresetCatalog, ActiveMeansListedWhateverTheRules) {
    auto document = CVNConfiguration::fresh();
    SmartPresetCatalog::apply("presenter-streamer-pack", document);
    std::erase_if(document.rules, [](const TriggerRule& r) { return r.presetTag.has_value(); });
    EXPECT_TRUE(SmartPresetCatalog::isPackActive("presenter-streamer-pack", document));

    // Rules alone do not make a pack active.
    const auto& rules = SmartPresetCatalog::pack("figma-design-studio")->rules;
    document.rules.insert(document.rules.end(), rules.begin(), rules.end());
    EXPECT_FALSE(SmartPresetCatalog::isPackActive("figma-design-studio", document));
    EXPECT_FALSE(SmartPresetCatalog::isPackActive("presenter-streamer", document));
}

TEST(SmartPresetCatalog, ADocumentWithEveryPackOnReadsBackTheSame) {
    auto document = CVNConfiguration::fresh();
    for (const auto& pack : SmartPresetCatalog::allPacks()) SmartPresetCatalog::apply(pack.id, document);
    ASSERT_EQ(document.rules.size(), CVNConfiguration::starterRules().size() + ruleCases().size());
    auto text = encodeJsonText(document);
    ASSERT_TRUE(text.ok()) << text.error().message();
    auto back = decodeJsonText<CVNConfiguration>(*text);
    ASSERT_TRUE(back.ok()) << back.error().message();
    // The secrets are never written, so only what the packs touched is compared.
    EXPECT_EQ(back->rules, document.rules);
    EXPECT_EQ(back->activeSmartPresetIDs, document.activeSmartPresetIDs);
    EXPECT_EQ(back->customSnapZones, document.customSnapZones);
    EXPECT_EQ(back->hyperKeyConfig, document.hyperKeyConfig);
    EXPECT_EQ(back->scrollConfig, document.scrollConfig);
    EXPECT_EQ(back->floatingMenuConfig, document.floatingMenuConfig);
}

}  // namespace
}  // namespace cvn
