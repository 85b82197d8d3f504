#pragma once
// The panels' window system as the ui tier sees it: every request recorded, and the compositor switched on and
// off by the test.
#include <optional>
#include <string>
#include <vector>

#include "Corvane/App/Panels/PanelWindowSystem.hpp"

namespace cvn::test {

class FakePanelWindowSystem final : public PanelWindowSystem {
public:
    struct Prepared {
        PanelWindowId window;
        PanelWindowHints hints;
    };
    std::vector<Prepared> prepared;
    std::vector<PanelWindowId> raised;
    std::vector<std::pair<PanelWindowId, std::optional<std::vector<Rect>>>> inputShapes;
    bool compositing = true;

    void prepare(PanelWindowId window, const PanelWindowHints& hints) override { prepared.push_back({window, hints}); }
    void setInputShape(PanelWindowId window, const std::optional<std::vector<Rect>>& area) override {
        inputShapes.push_back({window, area});
    }
    void raise(PanelWindowId window) override { raised.push_back(window); }
    bool isCompositing() const override { return compositing; }
    ScopedObserver observeCompositing(std::function<void(bool)> observer) override {
        return observers_.addScoped(std::move(observer));
    }

    void setCompositing(bool on) {
        compositing = on;
        observers_.notify(on);
    }

private:
    ObserverList<bool> observers_;
};

}  // namespace cvn::test
