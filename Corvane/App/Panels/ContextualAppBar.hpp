#pragma once
// The contextual app bar's controller and twin: a pill near the bottom centre of the main screen with the name of
// the application the user works in and its profile's buttons. The application is the state's last external
// context (the program's own windows never replace it). The bar is rebuilt and measured again at every change of
// the front application while it is on; the first show centres it 14 above the bottom of the main screen's usable
// frame, later ones keep the centre and bottom edge it has (where the user dragged it). A profile wider than the
// usable frame is cut to it. A button brings the remembered application forward, waits 0.04 s, runs its action
// and counts one floating-panel use; the close button switches the bar off. Its widget is
// Corvane/Panels/ContextualAppBarView.
//
// Threads: the main executor.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Models/ContextualBarConfig.hpp"
#include "Corvane/App/PanelControllers.hpp"
#include "Corvane/App/Panels/PanelTwin.hpp"

namespace cvn {

class AppState;

class ContextualAppBar final : public ContextualAppBarController, public PanelTwin {
public:
    static constexpr Duration kActivationWait = std::chrono::milliseconds(40);
    static constexpr double kBottomMargin = 14;
    static constexpr Size kMinimumSize{280, 44};
    static constexpr Size kFallbackScreen{1440, 900};

    struct Button {
        ContextualBarButton button;
        std::string title;  // in the current language
    };
    // The content's size for the name and the buttons (the widget's metrics); an estimate until the widget sets it.
    using Measure = std::function<Size(const std::string& name, const std::vector<Button>& buttons)>;

    // The executor and the screens must outlive the bar.
    ContextualAppBar(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> appState);
    ~ContextualAppBar() override;

    void update(const ContextSnapshot& context, const ContextualBarConfig& config) override;
    void togglePreview() override;

    void setMeasure(Measure measure) { measure_ = std::move(measure); }
    // A button of the widget, by its place in the row.
    void trigger(std::size_t index);
    // The close button.
    void close();
    // The user dragged the bar (desktop space).
    void userMoved(const Rect& desktopFrame);

    const std::string& appName() const { return appName_; }
    const std::vector<Button>& buttons() const { return buttons_; }
    std::string closeName() const;

    // At least 280 × 44: the content with 12 and 6 to spare, no larger than the usable frame.
    static Size size(Size fitting, const Rect& usableFrame);

private:
    void renderAndShow(const ContextualBarConfig& config);
    Rect usableOfMain() const;

    std::weak_ptr<AppState> appState_;
    Measure measure_;
    std::string appName_;
    std::vector<Button> buttons_;
    std::vector<ScopedCancellable> presses_;
};

}  // namespace cvn
