#include "Corvane/App/Authoring/MultitouchVisualizerModel.hpp"

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Input/GestureRecognizer.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

MultitouchVisualizerModel::MultitouchVisualizerModel(AppState& state) : state_(state) {
    stateObserver_ = state_.observe([this](AppStateField field) {
        if (field == AppStateField::liveTouchContacts || field == AppStateField::lastRecognizedGestureLabel)
            observers_.notify();
    });
    languageObserver_ = state_.language().addScopedObserver([this](AppLanguage) { observers_.notify(); });
}

MultitouchVisualizerModel::~MultitouchVisualizerModel() = default;

std::string MultitouchVisualizerModel::title() const {
    return state_.language().t("viz.title");
}

std::string MultitouchVisualizerModel::simulateText() const {
    return state_.language().t("viz.simulate");
}

MultitouchVisualizerModel::Status MultitouchVisualizerModel::status() const {
    if (const auto& label = state_.lastRecognizedGestureLabel()) return {StatusKind::gesture, *label};
    if (state_.isMultitouchAvailable()) return {StatusKind::sensorReady, state_.language().t("viz.sensorReady")};
    return {StatusKind::simulatorMode, state_.language().t("viz.simulatorMode")};
}

bool MultitouchVisualizerModel::isHighlighted() const {
    return !state_.liveTouchContacts().empty();
}

std::vector<ContactSample> MultitouchVisualizerModel::contacts() const {
    std::vector<ContactSample> samples;
    for (const TouchContact& c : state_.liveTouchContacts())
        samples.push_back({c.id, c.x, c.y, c.velocityX, c.velocityY, c.size});
    return samples;
}

std::vector<ContactGlyph> MultitouchVisualizerModel::glyphs(Size canvas) const {
    std::vector<ContactGlyph> drawn;
    for (const ContactSample& sample : contacts())
        if (auto glyph = ContactGlyph::of(sample, canvas)) drawn.push_back(std::move(*glyph));
    return drawn;
}

void MultitouchVisualizerModel::simulate(std::size_t button) {
    if (button >= kSimulateButtons.size()) return;
    const TrackpadGestureType gesture = kSimulateButtons[button].gesture;
    state_.setLastRecognizedGestureLabel(std::string(displayName(gesture)));
    state_.dispatchRecognizedGesture(RecognizedGesture::trackpad(gesture), true);
}

ScopedObserver MultitouchVisualizerModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
