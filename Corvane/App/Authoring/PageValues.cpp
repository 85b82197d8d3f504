#include "Corvane/App/Authoring/PageValues.hpp"

#include <algorithm>
#include <cmath>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/WholeNumbers.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Authoring/MultitouchVisualizerModel.hpp"
#include "Corvane/App/Authoring/QuickRules.hpp"
#include "Corvane/App/Authoring/RuleEdits.hpp"
#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/App/SidebarSection.hpp"

namespace cvn {
namespace {

// The field a switch is bound to, for reading (a const document) and writing alike.
template <class Document>
auto& field(Document& c, PageValues::Flag flag) {
    using Flag = PageValues::Flag;
    switch (flag) {
        case Flag::reverseExternalMouseScroll: return c.scrollConfig.reverseExternalMouseScroll;
        case Flag::smoothMouseScrolling: return c.scrollConfig.smoothMouseScrolling;
        case Flag::showLiveGestureHUD: return c.preferences.showLiveGestureHUD;
        case Flag::leftEdgeBrightness: return c.edgeSlidersConfig.leftEdgeBrightnessEnabled;
        case Flag::rightEdgeVolume: return c.edgeSlidersConfig.rightEdgeVolumeEnabled;
        case Flag::disableAcceleration: return c.linearMouseConfig.disableAcceleration;
        case Flag::precisionModifier: return c.linearMouseConfig.precisionModifierEnabled;
        case Flag::hyperKey: return c.hyperKeyConfig.isEnabled;
        case Flag::tapSendsEscape: return c.hyperKeyConfig.tapSendsEscape;
    }
    return c.scrollConfig.reverseExternalMouseScroll;
}

template <class Document>
auto& field(Document& c, PageValues::Slider slider) {
    return slider == PageValues::Slider::stepPixels ? c.scrollConfig.smoothScrollStepPixels
                                                    : c.edgeSlidersConfig.edgeWidthPixels;
}

// The rule list of each page: its title and categories.
std::unique_ptr<RuleListModel> rulesOf(AppState& state, AuthoringPage page) {
    switch (page) {
        case AuthoringPage::trackpadMouse:
            return std::make_unique<RuleListModel>(
                state, "triggers.mouseRulesTitle",
                std::vector{TriggerCategory::mouse, TriggerCategory::trackpad, TriggerCategory::magicMouse,
                            TriggerCategory::drawing});
        case AuthoringPage::keyboard:
            return std::make_unique<RuleListModel>(
                state, "triggers.keyboardRulesTitle",
                std::vector{TriggerCategory::keyboard, TriggerCategory::keySequence});
        case AuthoringPage::automations:
            return std::make_unique<RuleListModel>(state, "auto.configuredTitle",
                                                   std::vector{TriggerCategory::automation});
    }
    return nullptr;
}

// 2^63: the first double beyond the 64-bit integers.
constexpr double kInt64Bound = 9223372036854775808.0;

}  // namespace

std::optional<AuthoringPage> authoringPage(SidebarSection section) {
    switch (section) {
        case SidebarSection::trackpadMouse: return AuthoringPage::trackpadMouse;
        case SidebarSection::keyboard: return AuthoringPage::keyboard;
        case SidebarSection::automations: return AuthoringPage::automations;
        default: return std::nullopt;
    }
}

int PageValues::SliderScale::lastPosition() const {
    return static_cast<int>(std::lround((maximum - minimum) / step));
}

int PageValues::SliderScale::position(double value) const {
    if (std::isnan(value)) return 0;
    const double clamped = std::clamp(value, minimum, maximum);
    return std::clamp(static_cast<int>(std::lround((clamped - minimum) / step)), 0, lastPosition());
}

double PageValues::SliderScale::value(int position) const {
    return minimum + std::clamp(position, 0, lastPosition()) * step;
}

PageValues::SliderScale PageValues::scale(Slider slider) {
    if (slider == Slider::stepPixels) return {12, 80, 2};
    return {2, 16, 1};
}

std::string PageValues::pixelLabel(double value) {
    if (!std::isfinite(value)) return std::string(kNoValue);
    const double whole = std::trunc(value);
    if (whole < -kInt64Bound || whole >= kInt64Bound) return std::string(kNoValue);
    return std::to_string(static_cast<std::int64_t>(whole)) + " px";
}

PageValues::PageValues(AppState& state, AuthoringPage page)
    : state_(state),
      page_(page),
      numberLocale_(state.environment().numberLocale().value_or(std::string())),
      selectedEvent_(QuickRules::kInitialEvent),
      timerIntervalSeconds_(QuickRules::kInitialIntervalSeconds),
      rules_(rulesOf(state, page)) {
    if (page_ == AuthoringPage::trackpadMouse) visualizer_ = std::make_unique<MultitouchVisualizerModel>(state_);
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
    languageObserver_ = state_.language().addScopedObserver([this](AppLanguage) { observers_.notify(); });
}

PageValues::~PageValues() = default;

LanguageManager& PageValues::language() const {
    return state_.language();
}

std::string PageValues::text(std::string_view key) const {
    return state_.language().t(key);
}

bool PageValues::flag(Flag flag) const {
    return field(state_.store().configuration(), flag);
}

bool PageValues::isEditable(Flag flag) const {
    return flag != Flag::tapSendsEscape || state_.store().configuration().hyperKeyConfig.isEnabled;
}

bool PageValues::setFlag(Flag flag, bool on) {
    if (!isEditable(flag) || this->flag(flag) == on) return false;
    state_.store().modify([&](CVNConfiguration& c) { field(c, flag) = on; });
    return true;
}

double PageValues::storedValue(Slider slider) const {
    return field(state_.store().configuration(), slider);
}

int PageValues::sliderPosition(Slider slider) const {
    return scale(slider).position(storedValue(slider));
}

bool PageValues::setSliderPosition(Slider slider, int position) {
    const double value = scale(slider).value(position);
    if (storedValue(slider) == value) return false;
    state_.store().modify([&](CVNConfiguration& c) { field(c, slider) = value; });
    return true;
}

std::string PageValues::sliderLabel(Slider slider) const {
    return pixelLabel(storedValue(slider));
}

std::vector<AutomationEventType> PageValues::events() {
    const auto cases = allCases<AutomationEventType>();
    return {cases.begin(), cases.end()};
}

std::vector<std::string> PageValues::eventNames() const {
    std::vector<std::string> names;
    for (AutomationEventType event : events()) names.emplace_back(displayName(event));
    return names;
}

void PageValues::chooseEvent(AutomationEventType event) {
    if (event == selectedEvent_) return;
    selectedEvent_ = event;
    observers_.notify();
}

std::string PageValues::intervalText() const {
    return WholeNumbers::format(timerIntervalSeconds_, numberLocale_);
}

std::string PageValues::intervalText(std::string_view current) const {
    if (WholeNumbers::parse(current, numberLocale_) == timerIntervalSeconds_) return std::string(current);
    return intervalText();
}

void PageValues::editIntervalText(std::string_view text) {
    const std::optional<std::int64_t> value = WholeNumbers::parse(text, numberLocale_);
    if (!value || *value == timerIntervalSeconds_) return;
    timerIntervalSeconds_ = *value;
    observers_.notify();
}

Uuid PageValues::addAutomation() {
    return RuleEdits::appendRule(state_.store(), QuickRules::automationRule(selectedEvent_, timerIntervalSeconds_));
}

ScopedObserver PageValues::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
