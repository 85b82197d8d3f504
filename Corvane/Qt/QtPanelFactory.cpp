#include "Corvane/Qt/QtPanelFactory.hpp"

#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "Corvane/App/Panels/DrawingTrail.hpp"
#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/App/Panels/PanelStack.hpp"
#include "Corvane/App/Panels/SnapPreview.hpp"
#include "Corvane/Panels/DrawingTrailView.hpp"
#include "Corvane/Panels/HudPillView.hpp"
#include "Corvane/Panels/SnapPreviewOverlayView.hpp"
#include "Corvane/Qt/PlainPanelWindowSystem.hpp"
#include "Corvane/Qt/QtScreenProvider.hpp"
#include "Corvane/Qt/X11PanelWindowSystem.hpp"

namespace cvn {

struct QtPanelFactory::Shared {
    std::unique_ptr<PanelWindowSystem> windowSystem;
    std::unique_ptr<QtScreenProvider> screens;
    PanelStack stack;
};

namespace {

class Notice final : public HUDController {
public:
    Notice(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem, PanelStack& stack)
        : notice_(executor, screens), view_(notice_, windowSystem, stack) {}
    void show(const std::string& title, const std::optional<std::string>& subtitle,
              const std::optional<std::string>& symbol, bool centered) override {
        notice_.show(title, subtitle, symbol, centered);
    }
    void dismissNow() override { notice_.dismissNow(); }

private:
    HudNotice notice_;
    HudPillView view_;
};

class Preview final : public SnapOverlayPresenting {
public:
    Preview(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem, PanelStack& stack)
        : preview_(executor, screens), view_(preview_, windowSystem, stack) {}
    void showPreview(const Rect& appKitRect, const std::string& title) override {
        preview_.showPreview(appKitRect, title);
    }
    void hidePreview() override { preview_.hidePreview(); }

private:
    SnapPreview preview_;
    SnapPreviewOverlayView view_;
};

class Trail final : public DrawingOverlayController {
public:
    Trail(Executor& executor, const ScreenProvider& screens, PanelWindowSystem& windowSystem, PanelStack& stack)
        : trail_(executor, screens), view_(trail_, windowSystem, stack) {}
    void beginStroke(Point point) override { trail_.beginStroke(point); }
    void appendPoint(Point point) override { trail_.appendPoint(point); }
    const std::vector<Point>& points() const override { return trail_.points(); }
    std::vector<Point> endStroke() override { return trail_.endStroke(); }

private:
    DrawingTrail trail_;
    DrawingTrailView view_;
};

}  // namespace

QtPanelFactory::QtPanelFactory(Executor& mainExecutor, Displays& displays, const Environment& environment)
    : mainExecutor_(mainExecutor), shared_(std::make_unique<Shared>()) {
    std::unique_ptr<X11PanelWindowSystem> x11 = X11PanelWindowSystem::create(environment);
    QtScreenProvider::ActiveWindowCentre activeWindow;
    if (x11) activeWindow = [x = x11.get()] { return x->activeWindowCentre(); };
    shared_->windowSystem = x11 ? std::unique_ptr<PanelWindowSystem>(std::move(x11))
                                : std::make_unique<PlainPanelWindowSystem>();
    shared_->screens = std::make_unique<QtScreenProvider>(displays, std::move(activeWindow));
}

QtPanelFactory::~QtPanelFactory() = default;

std::unique_ptr<HUDController> QtPanelFactory::makeHUD() {
    return std::make_unique<Notice>(mainExecutor_, *shared_->screens, *shared_->windowSystem, shared_->stack);
}

std::unique_ptr<SnapOverlayPresenting> QtPanelFactory::makeSnapOverlay() {
    return std::make_unique<Preview>(mainExecutor_, *shared_->screens, *shared_->windowSystem, shared_->stack);
}

std::unique_ptr<DrawingOverlayController> QtPanelFactory::makeDrawingOverlay() {
    return std::make_unique<Trail>(mainExecutor_, *shared_->screens, *shared_->windowSystem, shared_->stack);
}

ScreenProvider& QtPanelFactory::screens() const {
    return *shared_->screens;
}

PanelWindowSystem& QtPanelFactory::windowSystem() const {
    return *shared_->windowSystem;
}

PanelStack& QtPanelFactory::stack() const {
    return shared_->stack;
}

}  // namespace cvn
