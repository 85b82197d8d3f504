#pragma once
// The live touch card as plain data (Corvane/Authoring/MultitouchVisualizerView draws it): the fingers of the latest
// touch frame as glyphs, the status at the header's end — the last recognised gesture's name, else whether the
// touchpad's sensor is there — and five buttons that simulate trackpad gestures through the state's own dispatch,
// so rules can be tried without a touchpad. It keeps nothing of its own; observers are told after the contacts,
// the gesture's name or the language changed.
//
// Threads: the main executor, for every member.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/InputKinds.hpp"
#include "Corvane/App/Authoring/ContactGlyph.hpp"

namespace cvn {

class AppState;

class MultitouchVisualizerModel {
public:
    static constexpr std::string_view kTitleSymbol = "hand.draw.fill";

    struct SimulateButton {
        std::string_view label;  // shown as it stands, in every language
        TrackpadGestureType gesture;
    };
    static constexpr std::array<SimulateButton, 5> kSimulateButtons = {{
        {"3F Swipe Left", TrackpadGestureType::threeFingerSwipeLeft},
        {"3F Swipe Right", TrackpadGestureType::threeFingerSwipeRight},
        {"TipTap Right", TrackpadGestureType::tipTapRight},
        {"Pinch In", TrackpadGestureType::pinchIn},
        {"3F Tap", TrackpadGestureType::threeFingerTap},
    }};

    enum class StatusKind { gesture, sensorReady, simulatorMode };
    struct Status {
        StatusKind kind = StatusKind::simulatorMode;
        std::string text;
        bool operator==(const Status&) const = default;
    };

    // The state must outlive the model.
    explicit MultitouchVisualizerModel(AppState& state);
    ~MultitouchVisualizerModel();
    MultitouchVisualizerModel(const MultitouchVisualizerModel&) = delete;
    MultitouchVisualizerModel& operator=(const MultitouchVisualizerModel&) = delete;

    std::string title() const;
    std::string simulateText() const;
    // A gesture's name shows whenever there is one, even an empty one.
    Status status() const;
    // The card's outline stands out while a finger touches.
    bool isHighlighted() const;
    std::vector<ContactSample> contacts() const;
    std::vector<ContactGlyph> glyphs(Size canvas) const;

    // The button's gesture: its English name shows, then it goes out as a simulated gesture.
    void simulate(std::size_t button);

    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    ObserverList<> observers_;
    ScopedObserver stateObserver_;
    ScopedObserver languageObserver_;
};

}  // namespace cvn
