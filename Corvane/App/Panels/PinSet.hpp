#pragma once
// The pinned screen references' controller and twin: any number of pins, each a picture the user picked from the
// screen floating above ordinary windows at the floating level, on every desktop, until closed. A pin is moved by
// dragging its picture or the free part of its control row and resized from its edges (never below 220 × 140). Its
// slider starts at 0.95 while the pin stays opaque: the first change makes the window that translucent (0.2 to 1;
// without a compositor nothing can be translucent, so the slider is disabled and says why). Its lock switches ghost
// mode, in which clicks pass through the pin to the windows below; unlockAll() ends the click-through of every pin
// while their locks still show ghost mode, as the lock's own state is the user's. Nothing of the pins is kept
// after the program ends.
//
// Threads: the main executor.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/FloatingPanelModel.hpp"
#include "Corvane/App/Panels/PanelView.hpp"
#include "Corvane/App/Panels/PanelWindowSystem.hpp"
#include "Corvane/App/Panels/PinPicture.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn {

class PinCapture;
class PinSet;

// One pin: its panel, its picture and the state of its controls.
class PinPanel {
public:
    static constexpr double kInitialOpacity = 0.95;
    static constexpr double kMinimumOpacity = 0.2;
    static constexpr double kMaximumOpacity = 1.0;

    PinPanel(PinSet& set, Uuid id, std::shared_ptr<const PinPicture> picture);
    PinPanel(const PinPanel&) = delete;
    PinPanel& operator=(const PinPanel&) = delete;

    const Uuid& id() const { return id_; }
    FloatingPanelModel& panel() { return panel_; }
    const FloatingPanelModel& panel() const { return panel_; }
    const std::shared_ptr<const PinPicture>& picture() const { return picture_; }

    // The slider's value and its percentage ("95%").
    double opacity() const { return opacity_; }
    std::string percentText() const;
    // The slider moved: the window takes the value (kept within 0.2 to 1).
    void setOpacity(double value);
    // Whether the slider can change anything: only a compositor makes a window translucent.
    bool canBeTranslucent() const;

    // What the lock shows.
    bool ghostMode() const { return ghostMode_; }
    // Whether clicks pass through the pin.
    bool isClickThrough() const { return clickThrough_; }
    // The lock: ghost mode on or off, and the click-through with it.
    void toggleGhost();
    // Clicks reach the pin again; the lock is left as it shows.
    void unlock();
    // Closes the pin once the current event is over (the close button's own click must end first).
    void close();
    // The user moved or resized the window to that frame (desktop space).
    void placedByUser(const Rect& desktopFrame);

    // Texts in the current language.
    std::string opacityLabel() const;
    std::string ghostLabel() const;
    std::string closeLabel() const;
    std::string translucencyUnavailable() const;

private:
    friend class PinSet;
    void changed();

    PinSet& set_;
    Uuid id_;
    std::shared_ptr<const PinPicture> picture_;
    FloatingPanelModel panel_;
    double opacity_ = kInitialOpacity;
    bool ghostMode_ = false;
    bool clickThrough_ = false;
    std::unique_ptr<PanelView> view_;  // last: it observes the panel, so it goes first
};

class PinSet final : public PinnedReferenceController {
public:
    // All of them must outlive the set.
    PinSet(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem,
           const LanguageManager& language, std::unique_ptr<PinCapture> capture);
    ~PinSet() override;

    // The widget of each pin, before the first opens.
    void setViewMaker(PanelViewMaker<PinPanel> maker) { maker_ = std::move(maker); }

    int activeCount() const override { return static_cast<int>(pins_.size()); }
    ScopedObserver observeActiveCount(std::function<void(int)> observer) override;
    // The completion runs with true once the region the user picked is pinned; false when the capture was
    // cancelled, failed or its picture does not decode.
    void captureAndPinInteractive(std::function<void(bool)> onComplete) override;
    void closeAll() override;
    void unlockAll() override;

    // Opens a pin for a picture, placed by the number open; the pin.
    PinPanel& open(std::shared_ptr<const PinPicture> picture);
    // Nothing when no pin has the id.
    void close(Uuid id);
    // The open pins, oldest first.
    const std::vector<std::unique_ptr<PinPanel>>& pins() const { return pins_; }
    PinCapture& capture() { return *capture_; }

private:
    friend class PinPanel;
    void countChanged(int before);

    Executor& executor_;
    const ScreenProvider& screens_;
    PanelWindowSystem& windowSystem_;
    const LanguageManager& language_;
    std::unique_ptr<PinCapture> capture_;
    PanelViewMaker<PinPanel> maker_;
    std::vector<std::unique_ptr<PinPanel>> pins_;
    ObserverList<int> counts_;
    ScopedObserver compositing_;
    // Captures and closes that end later hold it weakly.
    std::shared_ptr<PinSet*> self_ = std::make_shared<PinSet*>(this);
};

}  // namespace cvn
