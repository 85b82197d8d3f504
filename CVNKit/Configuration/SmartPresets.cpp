#include "CVNKit/Configuration/SmartPresets.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "CVNKit/Models/CustomSnapZonePreset.hpp"

namespace cvn {

namespace {

struct TurkishTexts {
    std::string_view id;
    std::string_view title;
    std::string_view subtitle;
};

constexpr TurkishTexts kTurkish[] = {
    {"developer-pro", "Geliştirici Pro",
     "Caps Lock'u Hyper Key yapar, Terminal'i tek tuşla açıp gizler, Xcode ve VS Code'da 3 parmakla sekme "
     "değiştirir."},
    {"browser-tab-master", "Tarayıcı Sekme Ustası",
     "Safari, Chrome, Arc ve Firefox için TipTap ile sekme değiştirme, 3 parmak aşağı ile sekme kapatma ve geri "
     "açma."},
    {"magic-mouse-pro", "Magic Mouse & Harici Mouse Pro",
     "Harici mouse klasik scroll + akıcı kaydırma, Magic Mouse 2 parmak geri/ileri ve yan tuş Mission Control."},
    {"ultrawide-window-pro", "Geniş Ekran Pencere Pro",
     "Geniş monitörler için 3 eşit sütun özel Snap bölgesi ve Super+Alt+1/2/3 ile 1/3 pencere hizalama."},
    {"designer-radial-pack", "Tasarımcı Dairesel Paket",
     "OCR ekran okuma, Koyu Mod ve Pano içeren Dairesel Menü + ekranda daire çizerek OCR metin kopyalama."},
    {"figma-design-studio", "Figma & Tasarım Stüdyosu",
     "Figma hızlı dışa aktarma, ekran referansı sabitleme ve 1:1 hassas imleç akışı için tasarım kısayolları."},
    {"video-editor-pro", "Video Kurgu Stüdyosu",
     "Final Cut, Premiere ve DaVinci için TipTap ile kesme/işaretçi ve mouse yan tuşlarıyla zaman çizelgesi "
     "kontrolü."},
    {"presenter-streamer-pack", "Sunum & Yayıncı Paketi",
     "Sinematik Odak Karartma, hızlı mikrofon susturma, ekran referansı sabitleme ve sunum hazırlığı kısayolları."},
};

const TurkishTexts* turkishTexts(std::string_view id) {
    for (const auto& texts : kTurkish)
        if (texts.id == id) return &texts;
    return nullptr;
}

KeyboardShortcutSpec chord(std::uint16_t keyCode, std::string label, std::uint64_t modifiers) {
    return {keyCode, CVNModifierFlags(modifiers), std::move(label), KeyPressMode::singlePress};
}

AppContext apps(std::vector<std::string> bundleIDs) {
    AppContext context;
    context.scope = AppContext::Scope::specificApps;
    context.bundleIdentifiers = std::move(bundleIDs);
    return context;
}

// Builds the rules of one pack, each with a fresh id, one enabled step and the pack's tag.
class RuleList {
public:
    explicit RuleList(std::string tag) : tag_(std::move(tag)) {}

    RuleList& add(std::string name, TriggerKind trigger, AppContext context, ActionKind action) {
        rules_.push_back(TriggerRule{
            .id = Uuid::random(),
            .name = std::move(name),
            .isEnabled = true,
            .trigger = std::move(trigger),
            .context = std::move(context),
            .steps = {ActionStep{Uuid::random(), true, std::move(action)}},
            .showHUDFeedback = true,
            .presetTag = tag_,
            .notes = std::nullopt,
        });
        return *this;
    }

    // A chord's rule, named with the chord as every chord is shown: "Snap Left Third (Super+Alt+1)".
    RuleList& addChord(std::string_view name, const KeyboardShortcutSpec& spec, AppContext context, ActionKind action) {
        return add(std::string(name) + " (" + spec.displayString() + ")", TriggerKind::keyboardShortcut(spec),
                   std::move(context), std::move(action));
    }

    std::vector<TriggerRule> take() { return std::move(rules_); }

private:
    std::string tag_;
    std::vector<TriggerRule> rules_;
};

SmartPresetPack developerPro() {
    const std::string id = "developer-pro";
    const std::vector<std::string> editors = {"com.microsoft.VSCode", "com.apple.dt.Xcode"};
    RuleList rules(id);
    rules.add("Quick Terminal Toggle (Hyper+T)", TriggerKind::keyboardShortcut(chord(17, "T", 15)),
              AppContext::global(),
              ActionKind::launchApp("com.apple.Terminal", "Terminal", AppActionMode::toggleVisibility));
    rules.add("Code Editor Previous Tab (3F Swipe Left)",
              TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeLeft), apps(editors),
              ActionKind::sendShortcut(chord(33, "[", 9)));
    rules.add("Code Editor Next Tab (3F Swipe Right)",
              TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeRight), apps(editors),
              ActionKind::sendShortcut(chord(30, "]", 9)));
    return {
        .id = id,
        .title = "Developer Pro",
        .subtitle = "Caps Lock Hyper Key, Terminal quick toggle, Xcode/VS Code tab switching, and JSON formatter.",
        .sfSymbol = "chevron.left.forwardslash.chevron.right",
        .accentHex = "#6366F1",
        .rules = rules.take(),
        .enableHyperKey = true,
    };
}

SmartPresetPack browserTabMaster() {
    const std::string id = "browser-tab-master";
    const std::vector<std::string> fourBrowsers = {"com.apple.Safari", "com.google.Chrome",
                                                   "company.thebrowser.Browser", "org.mozilla.firefox"};
    const std::vector<std::string> threeBrowsers = {"com.apple.Safari", "com.google.Chrome",
                                                    "company.thebrowser.Browser"};
    RuleList rules(id);
    rules.add("Browser Previous Tab (TipTap Left)", TriggerKind::trackpadGesture(TrackpadGestureType::tipTapLeft),
              apps(fourBrowsers), ActionKind::sendShortcut(chord(33, "[", 9)));
    rules.add("Browser Next Tab (TipTap Right)", TriggerKind::trackpadGesture(TrackpadGestureType::tipTapRight),
              apps(fourBrowsers), ActionKind::sendShortcut(chord(30, "]", 9)));
    rules.add("Close Browser Tab (3F Swipe Down)",
              TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeDown), apps(threeBrowsers),
              ActionKind::sendShortcut(chord(13, "W", 1)));
    rules.add("Reopen Closed Tab (3F Swipe Up)", TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeUp),
              apps(threeBrowsers), ActionKind::sendShortcut(chord(17, "T", 9)));
    return {
        .id = id,
        .title = "Browser Tab Master",
        .subtitle =
            "TipTap tab switching, 3-finger swipe down to close tab, and 3-finger tap to reopen closed tab in "
            "Safari/Chrome/Arc.",
        .sfSymbol = "safari.fill",
        .accentHex = "#06B6D4",
        .rules = rules.take(),
    };
}

SmartPresetPack magicMousePro() {
    const std::string id = "magic-mouse-pro";
    RuleList rules(id);
    rules.add("Magic Mouse 2-Finger Back", TriggerKind::magicMouseGesture(MagicMouseGestureType::twoFingerSwipeLeft),
              AppContext::global(), ActionKind::sendShortcut(chord(33, "[", 1)));
    rules.add("Magic Mouse 2-Finger Forward",
              TriggerKind::magicMouseGesture(MagicMouseGestureType::twoFingerSwipeRight), AppContext::global(),
              ActionKind::sendShortcut(chord(30, "]", 1)));
    rules.add("Side Button 4 \u2192 Mission Control",
              TriggerKind::mouseButton(MouseButtonType::button4, CVNModifierFlags()), AppContext::global(),
              ActionKind::systemCommand(SystemCommand::missionControl));
    return {
        .id = id,
        .title = "Magic Mouse & External Mouse Pro",
        .subtitle =
            "Independent classic mouse scroll + smooth scrolling, Magic Mouse 3-finger click, and side button "
            "back/forward.",
        .sfSymbol = "computermouse.fill",
        .accentHex = "#10B981",
        .rules = rules.take(),
        .reverseMouseScroll = true,
        .enableSmoothScroll = true,
    };
}

SmartPresetPack ultrawideWindowPro() {
    const std::string id = "ultrawide-window-pro";
    RuleList rules(id);
    rules.addChord("Snap Left Third", chord(18, "1", 6), AppContext::global(),
                   ActionKind::snapWindow(SnapLayout::leftThird));
    rules.addChord("Snap Center Third", chord(19, "2", 6), AppContext::global(),
                   ActionKind::snapWindow(SnapLayout::centerThird));
    rules.addChord("Snap Right Third", chord(20, "3", 6), AppContext::global(),
                   ActionKind::snapWindow(SnapLayout::rightThird));
    return {
        .id = id,
        .title = "Ultrawide Window Pro",
        .subtitle = "3-column custom snap zones plus keyboard shortcuts for Left/Center/Right thirds and Center 70%.",
        .sfSymbol = "rectangle.split.3x1.fill",
        .accentHex = "#8B5CF6",
        .rules = rules.take(),
        .customSnapZones = buildZones(CustomSnapZonePreset::threeColumns, std::nullopt),
    };
}

SmartPresetPack designerRadialPack() {
    const std::string id = "designer-radial-pack";
    RuleList rules(id);
    rules.add("Draw Circle \u2192 Capture & Copy OCR Text", TriggerKind::drawingGesture("Circle"), AppContext::global(),
              ActionKind::systemCommand(SystemCommand::screenshotOCR));
    rules.add("4-Finger Tap \u2192 Show Radial Menu", TriggerKind::trackpadGesture(TrackpadGestureType::fourFingerTap),
              AppContext::global(), ActionKind::systemCommand(SystemCommand::showRadialMenu));
    return {
        .id = id,
        .title = "Designer Radial Pack",
        .subtitle =
            "Enables Cursor Radial Menu with OCR Capture, Dark Mode, Clipboard History, and Circle drawing shortcut.",
        .sfSymbol = "circle.grid.cross.fill",
        .accentHex = "#F59E0B",
        .rules = rules.take(),
        .enableRadialMenu = true,
    };
}

SmartPresetPack figmaDesignStudio() {
    const std::string id = "figma-design-studio";
    RuleList rules(id);
    rules.add("Figma Quick Export (3F Tap)", TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerTap),
              apps({"com.figma.Desktop"}), ActionKind::sendShortcut(chord(14, "E", 9)));
    rules.addChord("Pin Design Reference", chord(35, "P", 6), AppContext::global(),
                   ActionKind::systemCommand(SystemCommand::pinScreenReference));
    rules.addChord("Toggle Focus Dimmer", chord(2, "D", 6), AppContext::global(),
                   ActionKind::systemCommand(SystemCommand::toggleFocusDimmer));
    return {
        .id = id,
        .title = "Figma & Design Studio",
        .subtitle =
            "Quick Figma Export, Always-on-Top Screen Reference pinning, and OCR/Color capture shortcuts for UI "
            "designers.",
        .sfSymbol = "paintbrush.pointed.fill",
        .accentHex = "#EC4899",
        .rules = rules.take(),
    };
}

SmartPresetPack videoEditorPro() {
    const std::string id = "video-editor-pro";
    const std::vector<std::string> editors = {"com.apple.FinalCut", "com.blackmagic-design.DaVinciResolve",
                                              "com.adobe.PremierePro.24"};
    RuleList rules(id);
    rules.add("Timeline Blade Cut (TipTap Left)", TriggerKind::trackpadGesture(TrackpadGestureType::tipTapLeft),
              apps(editors), ActionKind::sendShortcut(chord(11, "B", 1)));
    rules.add("Drop Timeline Marker (TipTap Right)", TriggerKind::trackpadGesture(TrackpadGestureType::tipTapRight),
              apps(editors), ActionKind::sendShortcut(chord(46, "M", 0)));
    rules.addChord("Tile Editor & Preview", chord(17, "T", 6), AppContext::global(),
                   ActionKind::systemCommand(SystemCommand::tileCurrentDisplay));
    return {
        .id = id,
        .title = "Video Editor Pro",
        .subtitle =
            "Timeline blade cut, marker drop, and shuttle rewind/forward for Final Cut Pro, Premiere Pro, and DaVinci "
            "Resolve.",
        .sfSymbol = "film.stack.fill",
        .accentHex = "#EF4444",
        .rules = rules.take(),
    };
}

SmartPresetPack presenterStreamerPack() {
    const std::string id = "presenter-streamer-pack";
    RuleList rules(id);
    rules.addChord("Toggle Focus Dimmer", chord(3, "F", 6), AppContext::global(),
                   ActionKind::systemCommand(SystemCommand::toggleFocusDimmer));
    rules.addChord("Zoom / Teams Mute Mic", chord(46, "M", 6), apps({"us.zoom.xos", "com.microsoft.teams2"}),
                   ActionKind::sendShortcut(chord(0, "A", 9)));
    rules.addChord("Pin Presenter Notes", chord(45, "N", 6), AppContext::global(),
                   ActionKind::systemCommand(SystemCommand::pinScreenReference));
    return {
        .id = id,
        .title = "Presenter & Streamer Pack",
        .subtitle =
            "Cinematic Focus Dimmer, instant mic mute in Zoom/Teams, reference pinning, and Show Desktop shortcuts.",
        .sfSymbol = "sparkles.tv.fill",
        .accentHex = "#14B8A6",
        .rules = rules.take(),
    };
}

void removeTaggedRules(std::string_view tag, std::vector<TriggerRule>& rules) {
    std::erase_if(rules, [tag](const TriggerRule& rule) { return rule.presetTag && *rule.presetTag == tag; });
}

}  // namespace

std::string SmartPresetPack::localizedTitle(AppLanguage language) const {
    if (language == AppLanguage::tr)
        if (const auto* texts = turkishTexts(id)) return std::string(texts->title);
    return title;
}

std::string SmartPresetPack::localizedSubtitle(AppLanguage language) const {
    if (language == AppLanguage::tr)
        if (const auto* texts = turkishTexts(id)) return std::string(texts->subtitle);
    return subtitle;
}

namespace SmartPresetCatalog {

const std::vector<SmartPresetPack>& allPacks() {
    static const std::vector<SmartPresetPack> packs = {
        developerPro(),       browserTabMaster(),  magicMousePro(),  ultrawideWindowPro(),
        designerRadialPack(), figmaDesignStudio(), videoEditorPro(), presenterStreamerPack(),
    };
    return packs;
}

const SmartPresetPack* pack(std::string_view id) {
    const auto& packs = allPacks();
    auto found = std::find_if(packs.begin(), packs.end(), [id](const SmartPresetPack& p) { return p.id == id; });
    return found == packs.end() ? nullptr : &*found;
}

bool isPackActive(std::string_view id, const CVNConfiguration& configuration) {
    const auto& ids = configuration.activeSmartPresetIDs;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void apply(std::string_view packID, CVNConfiguration& configuration) {
    const SmartPresetPack* found = pack(packID);
    if (!found) return;
    if (!isPackActive(found->id, configuration)) configuration.activeSmartPresetIDs.push_back(found->id);
    // Replacing rather than skipping keeps one copy and brings back the pack's own version.
    removeTaggedRules(found->id, configuration.rules);
    configuration.rules.insert(configuration.rules.end(), found->rules.begin(), found->rules.end());
    if (found->enableHyperKey) configuration.hyperKeyConfig.isEnabled = *found->enableHyperKey;
    if (found->reverseMouseScroll) configuration.scrollConfig.reverseExternalMouseScroll = *found->reverseMouseScroll;
    if (found->enableSmoothScroll) configuration.scrollConfig.smoothMouseScrolling = *found->enableSmoothScroll;
    if (found->enableRadialMenu) configuration.floatingMenuConfig.radialMenuEnabled = *found->enableRadialMenu;
    // The user's own zones win over the pack's.
    if (found->customSnapZones && configuration.customSnapZones.empty())
        configuration.customSnapZones = *found->customSnapZones;
}

void remove(std::string_view packID, CVNConfiguration& configuration) {
    std::erase(configuration.activeSmartPresetIDs, packID);
    removeTaggedRules(packID, configuration.rules);
}

}  // namespace SmartPresetCatalog

}  // namespace cvn
