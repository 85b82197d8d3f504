#pragma once
// A Displays port that answers what the test set: the screens (window-system space) and where the primary's
// corner lies on the desktop. No reconfigurations.
#include <optional>
#include <vector>

#include "CVNKit/Platform/Displays.hpp"

namespace cvn::test {

class FixedDisplays final : public Displays {
public:
    std::vector<DisplayScreen> list;
    std::optional<Point> desktopOrigin = Point{0, 0};

    DisplaysCapabilities capabilities() const override { return {.stableIdentifiers = false, .reconfigurations = false}; }
    std::vector<DisplayScreen> screens() override { return list; }
    std::optional<double> primaryScreenHeight() override {
        if (list.empty()) return std::nullopt;
        return list.front().frame.height();
    }
    std::optional<Point> primaryScreenDesktopOrigin() override { return desktopOrigin; }
    ObserverToken addReconfigurationObserver(ReconfigurationHandler handler) override {
        return observers_.add(std::move(handler));
    }
    bool removeReconfigurationObserver(ObserverToken token) override { return observers_.remove(token); }

private:
    ObserverList<DisplayReconfiguration> observers_;
};

}  // namespace cvn::test
