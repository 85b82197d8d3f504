#pragma once
// The fields of the three rule pages as plain data (Corvane/Authoring/TrackpadMouseView, KeyboardRulesView and
// AutomationsView draw it): the switches and sliders each bound to one field of the live configuration, the
// automations page's picker and interval, and the page's rule list (and on the touchpad-and-mouse page the
// visualiser). Each switch and slider writes its field through the store at every change; the state's own sync
// takes it to the engines. Observers are told after the document, the language or the page's own state changed.
//
// Sliders go in whole steps: a position is a step from the slider's minimum, so the stored value is always on the
// grid while the slider moves it. A stored value off the grid or outside the range (an imported preset) shows in the
// value label as it is stored; a value that is not a finite number, or beyond the 64-bit integer range, shows "—".
//
// The interval field reads and writes a whole number as the user's locale writes it; text that is no whole number
// leaves the last one that was.
//
// Threads: the main executor, for every member.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/InputKinds.hpp"

namespace cvn {

class AppState;
class MultitouchVisualizerModel;
class RuleListModel;
enum class SidebarSection;

enum class AuthoringPage { trackpadMouse, keyboard, automations };

// The page of a sidebar section, when it is one of the three.
std::optional<AuthoringPage> authoringPage(SidebarSection section);

class PageValues {
public:
    enum class Flag {
        reverseExternalMouseScroll,
        smoothMouseScrolling,
        showLiveGestureHUD,
        leftEdgeBrightness,
        rightEdgeVolume,
        disableAcceleration,
        precisionModifier,
        hyperKey,
        tapSendsEscape,
    };
    enum class Slider { stepPixels, edgeWidth };

    struct SliderScale {
        double minimum = 0, maximum = 0, step = 1;
        // The last position; the first is 0.
        int lastPosition() const;
        // The nearest position of a stored value, within the range (the minimum's for a value that is no number).
        int position(double value) const;
        // The stored value of a position, within the range.
        double value(int position) const;
    };
    static SliderScale scale(Slider slider);
    // The value label: the value without its fraction and " px"; "—" for no whole number.
    static std::string pixelLabel(double value);
    static constexpr std::string_view kNoValue = "—";

    // The subtitle of the precision key's switch: a fixed sentence, the same in both languages.
    static constexpr std::string_view kPrecisionSubtitle =
        "Figma, Photoshop ve ince çizimlerde tuşa basılıyken imleci yavaşlatır.";
    static constexpr int kEventPickerWidth = 260, kIntervalFieldWidth = 90;

    // The state must outlive the values.
    PageValues(AppState& state, AuthoringPage page);
    ~PageValues();
    PageValues(const PageValues&) = delete;
    PageValues& operator=(const PageValues&) = delete;

    AuthoringPage page() const { return page_; }
    LanguageManager& language() const;
    std::string text(std::string_view key) const;

    bool flag(Flag flag) const;
    // Every switch but the Escape one, which waits for the Hyper key.
    bool isEditable(Flag flag) const;
    // False when nothing was written: the switch cannot change now, or the value is the stored one.
    bool setFlag(Flag flag, bool on);

    double storedValue(Slider slider) const;
    int sliderPosition(Slider slider) const;
    bool setSliderPosition(Slider slider, int position);
    std::string sliderLabel(Slider slider) const;

    // --- the automations page ---
    // The events in their order, with their names.
    static std::vector<AutomationEventType> events();
    std::vector<std::string> eventNames() const;
    AutomationEventType selectedEvent() const { return selectedEvent_; }
    void chooseEvent(AutomationEventType event);
    bool showsIntervalField() const { return selectedEvent_ == AutomationEventType::periodicTimer; }
    std::int64_t timerIntervalSeconds() const { return timerIntervalSeconds_; }
    // The interval as the locale writes it.
    std::string intervalText() const;
    // What the field shows given what it shows now: that text while it means the interval, else intervalText().
    std::string intervalText(std::string_view current) const;
    void editIntervalText(std::string_view text);
    // Appends the automation of the selection; its id. The selection and the interval stay.
    Uuid addAutomation();

    RuleListModel& rules() const { return *rules_; }
    // The touchpad-and-mouse page's; none on the other two.
    MultitouchVisualizerModel* visualizer() const { return visualizer_.get(); }

    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    AppState& state_;
    AuthoringPage page_;
    std::string numberLocale_;
    AutomationEventType selectedEvent_;
    std::int64_t timerIntervalSeconds_;
    std::unique_ptr<RuleListModel> rules_;
    std::unique_ptr<MultitouchVisualizerModel> visualizer_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
    ScopedObserver languageObserver_;
};

}  // namespace cvn
