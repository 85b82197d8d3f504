// The program's own commands: tiling, pinning, the dimmer, URL commands, deck tiles, voice intents and the edge
// sliders, with their notices and usage counts.
#include <algorithm>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Actions/CVNURLRouter.hpp"
#include "CVNKit/Actions/SystemActions.hpp"
#include "CVNKit/Actions/Windows/AutoTilingEngine.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Actions/Windows/WorkspaceSnapshotManager.hpp"
#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {
namespace {

constexpr std::size_t kDictationPreviewLength = 26;
constexpr std::string_view kFocusDimmerSymbol = "circle.lefthalf.filled.righthalf.striped.horizontal";

std::string_view tilingSymbol(TilingLayoutMode mode) {
    switch (mode) {
        case TilingLayoutMode::masterStack:
            return "rectangle.leadinghalf.inset.filled";
        case TilingLayoutMode::equalColumns:
            return "rectangle.split.3x1.fill";
        case TilingLayoutMode::grid:
            return "rectangle.split.2x2.fill";
    }
    return "rectangle.split.2x2.fill";
}

struct DeckVerb {
    std::string_view verb;
    std::string_view host;
    std::optional<std::string_view> queryName;
};

constexpr DeckVerb kDeckVerbs[] = {
    {"snap", "snap", "layout"}, {"tile", "tile", std::nullopt}, {"dimmer", "dimmer", "state"},
    {"cmd", "command", "name"}, {"rule", "rule", "name"},
};

// The first saved workspace of that name, ignoring case; null when none has it.
const WorkspaceSnapshot* workspaceNamed(const std::vector<WorkspaceSnapshot>& workspaces, const std::string& name) {
    auto found = std::find_if(workspaces.begin(), workspaces.end(),
                              [&](const WorkspaceSnapshot& w) { return unicode::caseInsensitiveEqual(w.name, name); });
    return found == workspaces.end() ? nullptr : &*found;
}

Task<> runAction(std::shared_ptr<AppState> state, ActionKind action) {
    co_await state->actionExecutor().executeAction(std::move(action));
}

Task<> stepEdgeSlider(std::shared_ptr<AppState> state, EdgeSide side, bool increase) {
    SystemCommand command = side == EdgeSide::left
                                ? (increase ? SystemCommand::brightnessUp : SystemCommand::brightnessDown)
                                : (increase ? SystemCommand::volumeUp : SystemCommand::volumeDown);
    co_await SystemActions::execute(state->ports(), state->mainExecutor(), command);
    state->showEdgeSliderHUD(side, increase);
}

}  // namespace

void AppState::runActionNow(ActionKind action) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    track(spawn(mainExecutor_, runAction, shared_from_this(), std::move(action)));
}

void AppState::recordUsage(AnalyticsEventCategory category) {
    usageAnalyticsStore_->record(category, 1, clock_.wallNow());
}

void AppState::showHUD(const std::string& title, std::optional<std::string> subtitle,
                       std::optional<std::string> symbol) {
    hudController_->show(title, subtitle, symbol, false);
}

void AppState::companionDeckWrongCodes(std::size_t count) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    const AppLanguage language = store_.configuration().preferences.language;
    const std::string n = std::to_string(count);
    showHUD(std::string(localized(language, "Wrong deck codes", "Yanlış deck kodları")),
            language == AppLanguage::tr ? "Son dakikada " + n + " tane: yeni cihazlar bekletiliyor"
                                        : n + " in the last minute: new devices must wait",
            "exclamationmark.shield.fill");
    log("deck", n + " wrong access codes in the last minute; devices that did not use the deck within 12 hours "
                    "are held back");
}

void AppState::tileCurrentDisplayNow() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    const CVNConfiguration& configuration = store_.configuration();
    int tiled =
        autoTilingManager_->tileWindows(std::nullopt, configuration.autoTilingConfig, configuration.windowSnapConfig);
    if (tiled < 1) return;
    recordUsage(AnalyticsEventCategory::windowSnap);
    TilingLayoutMode mode = store_.configuration().autoTilingConfig.mode;
    showHUD(language_.t("v2.tiledHUD"),
            std::to_string(tiled) + " \xC2\xB7 " +
                std::string(localizedTitle(mode, store_.configuration().preferences.language)),
            std::string(tilingSymbol(mode)));
}

void AppState::pinScreenReferenceNow() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    std::weak_ptr<AppState> weak = weak_from_this();
    pinnedReferenceController_->captureAndPinInteractive([weak](bool pinned) {
        auto state = weak.lock();
        if (!state || !pinned) return;
        state->recordUsage(AnalyticsEventCategory::floatingUI);
        if (state->onConfigurationDidSync()) state->onConfigurationDidSync()();
    });
}

void AppState::toggleFocusDimmerNow(std::optional<bool> forceState) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    bool on = forceState.value_or(!store_.configuration().focusDimmerConfig.isEnabled);
    store_.modify([on](CVNConfiguration& configuration) { configuration.focusDimmerConfig.isEnabled = on; });
    focusDimmerController_->setConfig(store_.configuration().focusDimmerConfig);
    if (on) {
        focusDimmerController_->ensureOverlays();
        focusDimmerController_->refreshCutout();
        focusDimmerController_->startPolling();
    } else {
        focusDimmerController_->stopAndHide();
    }
    recordUsage(AnalyticsEventCategory::floatingUI);
    showHUD(language_.t("v3.dimmerTitle"), std::string(on ? "ON" : "OFF"), std::string(kFocusDimmerSymbol));
}

void AppState::focusDimmerRefused() {
    CVN_ASSERT_CURRENT(mainExecutor_);
    log("dimmer",
        "not started: without a compositing manager its black cannot be translucent and would cover "
        "the screens; it starts once one runs");
    // Posted, so the notice of the toggle that switched it on comes first and this one stays on the screen.
    mainExecutor_.post([weak = weak_from_this()] {
        auto state = weak.lock();
        if (!state || !state->store_.configuration().focusDimmerConfig.isEnabled) return;
        state->showHUD(state->language_.t("v3.dimmerTitle"), state->language_.t("notice.dimmerNeedsCompositor"),
                       std::string(kFocusDimmerSymbol));
    });
}

void AppState::restoreWorkspaceNamed(const std::string& name) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    const WorkspaceSnapshot* found = workspaceNamed(store_.configuration().workspaceSnapshots, name);
    if (!found) return;
    WorkspaceSnapshot workspace = *found;
    int moved = workspaceManager_->restoreWorkspace(workspace);
    showHUD(workspace.name, std::to_string(moved) + " windows", std::string("rectangle.3.group.fill"));
}

void AppState::handleIncomingURL(std::string_view url) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    std::optional<CVNExternalCommand> command = CVNURLRouter::parse(url);
    // Such links end silently for the user; the log says what they named.
    auto named = [&](const std::string& what) { log("url", std::string(url) + ": " + what); };
    if (!command) {
        named(CVNURLRouter::rejection(url));
        return;
    }
    if (auto snap = command->as<CVNExternalCommand::Snap>()) {
        if (!snapEngine_->snapFocusedWindow(snap->layout)) return;
        recordUsage(AnalyticsEventCategory::windowSnap);
        showHUD(std::string(displayName(snap->layout)), std::string("CLI / URL"), std::string(sfSymbol(snap->layout)));
    } else if (auto tile = command->as<CVNExternalCommand::Tile>()) {
        if (tile->mode)
            store_.modify(
                [mode = *tile->mode](CVNConfiguration& configuration) { configuration.autoTilingConfig.mode = mode; });
        tileCurrentDisplayNow();
    } else if (auto dimmer = command->as<CVNExternalCommand::FocusDimmer>()) {
        toggleFocusDimmerNow(dimmer->state);
    } else if (auto run = command->as<CVNExternalCommand::RunRule>()) {
        for (const TriggerRule& rule : store_.configuration().rules) {
            if (unicode::caseInsensitiveEqual(rule.name, run->name)) {
                triggerRuleNow(rule);
                return;
            }
        }
        named("no rule is named \"" + run->name + "\"");
    } else if (auto restore = command->as<CVNExternalCommand::RestoreWorkspace>()) {
        if (!workspaceNamed(store_.configuration().workspaceSnapshots, restore->name)) {
            named("no workspace is named \"" + restore->name + "\"");
            return;
        }
        track(spawn(mainExecutor_, runAction, shared_from_this(), ActionKind::restoreWorkspace(restore->name)));
    } else if (auto system = command->as<CVNExternalCommand::SystemCommand>()) {
        track(spawn(mainExecutor_, runAction, shared_from_this(), ActionKind::systemCommand(system->command)));
    }
}

// "verb:argument"; leading colons are passed over and only the first colon after the verb splits.
void AppState::handleCompanionDeckCommand(const std::string& command) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    std::string_view text = command;
    std::size_t start = text.find_first_not_of(':');
    if (start == std::string_view::npos) return;
    text.remove_prefix(start);
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view verb = text.substr(0, colon);
    std::string_view argument = text.substr(colon + 1);
    if (argument.empty()) return;
    const DeckVerb* entry = nullptr;
    for (const DeckVerb& candidate : kDeckVerbs)
        if (candidate.verb == verb) entry = &candidate;
    if (!entry) return;
    // A rule tile runs the rule its page offered, by identity, while that rule is still enabled: names may be
    // told apart by letter case only, and a URL's rule lookup takes any of them.
    if (verb == "rule") {
        const auto tile = std::find_if(deckRuleTiles_.begin(), deckRuleTiles_.end(),
                                       [&](const auto& offered) { return offered.first == argument; });
        if (tile == deckRuleTiles_.end()) return;
        for (const TriggerRule& rule : store_.configuration().rules) {
            if (rule.id != tile->second) continue;
            if (rule.isEnabled) triggerRuleNow(rule);
            return;
        }
        return;
    }
    UrlComponents components;
    components.setScheme("corvane");
    components.setHost(std::string(entry->host));
    if (entry->queryName)
        components.setQueryItems(std::vector<UrlQueryItem>{{std::string(*entry->queryName), std::string(argument)}});
    if (std::optional<std::string> url = components.string()) handleIncomingURL(*url);
}

void AppState::executeVoiceIntent(const VoiceCommandRouter::RoutedVoiceIntent& intent) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    if (auto dictation = intent.as<VoiceCommandRouter::RoutedVoiceIntent::TypeDictation>()) {
        recordUsage(AnalyticsEventCategory::clipboardOrSnippet);
        AppActions::typeText(ports_.inputTap, dictation->text);
        showHUD("\xF0\x9F\x8E\x99 Dikte", unicode::graphemePrefix(dictation->text, kDictationPreviewLength),
                std::string("text.cursor"));
        return;
    }
    const auto* action = intent.as<VoiceCommandRouter::RoutedVoiceIntent::ExecuteAction>();
    recordUsage(AnalyticsEventCategory::shortcut);
    showHUD("\xF0\x9F\x8E\x99 " + action->label, std::nullopt, std::string(action->action.sfSymbol()));
    track(spawn(mainExecutor_, runAction, shared_from_this(), action->action));
}

void AppState::handleEdgeSliderStep(EdgeSide side, bool increase) {
    CVN_ASSERT_CURRENT(mainExecutor_);
    track(spawn(mainExecutor_, stepEdgeSlider, shared_from_this(), side, increase));
}

void AppState::showEdgeSliderHUD(EdgeSide side, bool increase) {
    std::string sign = increase ? "\xEF\xBC\x8B" : "\xEF\xBC\x8D";  // full-width plus, full-width hyphen-minus
    if (side == EdgeSide::left)
        showHUD(language_.t("v2.brightnessHUD"), sign, std::string(increase ? "sun.max.fill" : "sun.min.fill"));
    else
        showHUD(language_.t("v2.volumeHUD"), sign,
                std::string(increase ? "speaker.wave.3.fill" : "speaker.wave.1.fill"));
    recordUsage(AnalyticsEventCategory::edgeSlider);
}

}  // namespace cvn
