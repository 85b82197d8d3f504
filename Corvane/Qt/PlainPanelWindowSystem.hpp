#pragma once
// The panels' window system where the program does not run on X11 (Wayland, the offscreen platform): nothing to
// set beyond Qt's own window flags, and the display composites.
#include "Corvane/App/Panels/PanelWindowSystem.hpp"

namespace cvn {

class PlainPanelWindowSystem final : public PanelWindowSystem {
public:
    void prepare(PanelWindowId, const PanelWindowHints&) override {}
    void setInputShape(PanelWindowId, const std::optional<std::vector<Rect>>&) override {}
    void raise(PanelWindowId) override {}
    bool isCompositing() const override { return true; }
    ScopedObserver observeCompositing(std::function<void(bool)> observer) override {
        return never_.addScoped(std::move(observer));
    }

private:
    ObserverList<bool> never_;
};

}  // namespace cvn
