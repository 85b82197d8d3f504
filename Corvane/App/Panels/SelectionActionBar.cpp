#include "Corvane/App/Panels/SelectionActionBar.hpp"

#include <algorithm>
#include <set>
#include <utility>
#include <variant>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/JsonReformat.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Services/Text/SelectedTextReader.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/FocusGiveBack.hpp"
#include "Corvane/App/Panels/BarPlacement.hpp"
#include "Corvane/App/Panels/PanelPlacement.hpp"

namespace cvn {

namespace {

constexpr std::string_view kTriggerStem = ";clip";

// 7 per character of the titles, a 16 symbol and the padding per button, and the close button.
Size estimatedSize(const std::vector<SelectionActionBar::Button>& buttons) {
    double width = 16 + 22;
    for (const SelectionActionBar::Button& button : buttons)
        width += 7.0 * static_cast<double>(unicode::graphemeCount(button.title)) + 16 + 4 + 16 + 4;
    return {width, 36};
}

}  // namespace

SelectionActionBar::SelectionActionBar(Executor& executor, const ScreenProvider& screens,
                                       std::weak_ptr<AppState> appState)
    : PanelTwin(executor, screens, PanelLevel::floating), appState_(std::move(appState)) {}

SelectionActionBar::~SelectionActionBar() = default;

bool SelectionActionBar::holds(Point eventPoint) const {
    if (!panel_.isVisible()) return false;
    const Point origin = screens_.primaryDesktopOrigin();
    const Point desktop{eventPoint.x + origin.x, eventPoint.y + origin.y};
    const Rect frame = panel_.frame();
    return desktop.x >= frame.minX() - kOwnPressMargin && desktop.x <= frame.maxX() + kOwnPressMargin &&
           desktop.y >= frame.minY() - kOwnPressMargin && desktop.y <= frame.maxY() + kOwnPressMargin;
}

void SelectionActionBar::handleMouseDown(Point point) {
    CVN_ASSERT_CURRENT(executor_);
    if (panel_.isVisible()) {
        if (holds(point)) return;
        hide();
    }
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    gestures_.press(point, state->clock().now(ClockKind::monotonic));
}

void SelectionActionBar::handleMouseUp(Point point) {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    const CVNConfiguration& configuration = state->store().configuration();
    if (!configuration.textSelectionBarConfig.isEnabled || !configuration.preferences.isEngineEnabled) return;
    if (holds(point)) return;
    if (!gestures_.endsSelection(point, state->clock().now(ClockKind::monotonic))) return;
    lookupPending_ = true;
    lookup_ = executor_.postAfter(kLookupDelay, ClockKind::continuous, [this, point] { lookUp(point); });
}

void SelectionActionBar::lookUp(Point point) {
    lookupPending_ = false;
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    const TextSelectionBarConfig& bar = state->store().configuration().textSelectionBarConfig;
    if (!bar.isEnabled || bar.enabledActions.empty()) return;
    const Ports& ports = state->ports();
    std::optional<std::string> text =
        SelectedTextReader::readFocusedSelection(ports.workspace, ports.accessibility, bar.excludedBundleIDs);
    if (!text) return;
    const std::vector<TextSelectionActionKind> actions = bar.enabledActions;
    show(std::move(*text), point, actions);
}

void SelectionActionBar::show(std::string text, Point point, const std::vector<TextSelectionActionKind>& actions) {
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    language_ = state->store().configuration().preferences.language;
    text_ = std::move(text);
    buttons_.clear();
    for (TextSelectionActionKind kind : actions)
        buttons_.push_back({kind, std::string(localizedTitle(kind, language_)), std::string(sfSymbol(kind))});
    if (!focus_) {
        const Ports& ports = state->ports();
        focus_ = std::make_unique<FocusGiveBack>(ports.accessibility, ports.workspace, executor_);
    }
    focus_->rememberActiveWindow();

    const double height = screens_.primaryScreenHeight();
    const Point pointer{point.x, height - point.y};
    const Rect usable = BarPlacement::usableFrameByPoint(
        screens_.screens(), pointer, [this] { return screens_.mainScreen(); }, BarPlacement::kFallbackScreen);
    const Size fitting = measure_ ? measure_(buttons_) : estimatedSize(buttons_);
    const Rect frame = BarPlacement::frame(pointer, BarPlacement::size(fitting, usable), usable);
    panel_.batch([&] {
        panel_.setFrame(screens_.toDesktop(frame));
        panel_.contentChanged();
        panel_.orderFront();
    });
    autoHide_ = executor_.postAfter(kAutoHide, ClockKind::continuous, [this] { hide(); });
}

void SelectionActionBar::hide() {
    lookup_ = {};
    lookupPending_ = false;
    autoHide_ = {};
    if (panel_.exists()) panel_.orderOut();
}

std::string SelectionActionBar::freeTriggerSuffix(const std::vector<SnippetItem>& snippets, std::mt19937& random) {
    std::set<std::string> taken;
    for (const SnippetItem& snippet : snippets) taken.insert(snippet.trigger);
    for (auto [low, high] : {std::pair{10, 99}, std::pair{100, 999}}) {
        std::vector<std::string> free;
        for (int n = low; n <= high; ++n)
            if (!taken.count(std::string(kTriggerStem) + std::to_string(n))) free.push_back(std::to_string(n));
        if (free.empty()) continue;
        std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
        return free[pick(random)];
    }
    int n = 1000;
    while (taken.count(std::string(kTriggerStem) + std::to_string(n))) ++n;
    return std::to_string(n);
}

std::string SelectionActionBar::countSubtitle(std::string_view text) {
    return std::to_string(unicode::graphemeCount(text)) + " ch";
}

void SelectionActionBar::perform(TextSelectionActionKind kind) {
    CVN_ASSERT_CURRENT(executor_);
    std::shared_ptr<AppState> state = appState_.lock();
    if (!state) return;
    const CVNConfiguration& configuration = state->store().configuration();
    const AppLanguage language = configuration.preferences.language;
    const LanguageManager& strings = state->language();
    const Ports& ports = state->ports();
    HUDController& hud = state->hudController();
    const std::string title(localizedTitle(kind, language));
    const std::string symbol(sfSymbol(kind));

    std::optional<std::string> suffix;
    if (kind == TextSelectionActionKind::saveSnippet) suffix = freeTriggerSuffix(configuration.snippets, random_);
    if (kind == TextSelectionActionKind::jsonFormat && !isJsonText(text_)) {
        // Told by the parse: the pasteboard keeps what it held.
        hud.show(title, strings.t("selbar.jsonInvalid"), symbol, false);
    } else {
        SelectionActionResult result = SelectedTextReader::evaluateAction(kind, text_, language, suffix);
        std::visit(
            [&](auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, SelectionActionResult::Copied>) {
                    static_cast<void>(ports.pasteboard.writeString(value.text, true));
                    hud.show(strings.t("clipboard.copied"), countSubtitle(value.text), std::string("doc.on.doc"),
                             false);
                } else if constexpr (std::is_same_v<T, SelectionActionResult::OpenURL>) {
                    static_cast<void>(ports.workspace.openURL(value.url));
                    hud.show(title, unicode::graphemePrefix(text_, 24), symbol, false);
                } else if constexpr (std::is_same_v<T, SelectionActionResult::TransformedText>) {
                    static_cast<void>(ports.pasteboard.writeString(value.text, true));
                    hud.show(title, strings.t("clipboard.copied"), symbol, false);
                } else if constexpr (std::is_same_v<T, SelectionActionResult::CreatedSnippet>) {
                    SnippetItem snippet = value.snippet;
                    const std::string trigger = snippet.trigger;
                    state->store().modify([&](CVNConfiguration& c) { c.snippets.push_back(std::move(snippet)); });
                    hud.show(strings.t("v2.snippetSavedHUD"), trigger, std::string("plus.square.on.square"), false);
                } else {
                    if (AIResultPanelController* card = state->aiResultPanelController()) {
                        // The card is placed in window-system space, by the bar's origin there.
                        std::optional<Point> origin;
                        if (panel_.exists()) {
                            const Point primary = screens_.primaryDesktopOrigin();
                            Rect event = panel_.frame();
                            event.origin = {event.minX() - primary.x, event.minY() - primary.y};
                            origin = PanelPlacement::flip(event, screens_.primaryScreenHeight()).origin;
                        }
                        card->run(value.task, value.text, origin,
                                  focus_ ? focus_->remembered() : AccessibilityElement{});
                    }
                }
            },
            result.value());
    }
    state->usageAnalyticsStore().record(AnalyticsEventCategory::clipboardOrSnippet, 1, state->clock().wallNow());
    hide();
}

std::string SelectionActionBar::closeName() const {
    std::shared_ptr<AppState> state = appState_.lock();
    return state ? state->language().t("selbar.close") : std::string();
}

}  // namespace cvn
