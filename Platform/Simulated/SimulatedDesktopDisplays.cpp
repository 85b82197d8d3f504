#include "Platform/Simulated/SimulatedDesktopImpl.hpp"

namespace cvn::sim {

std::vector<DisplayScreen> SimulatedDesktop::DisplaysPort::screens() {
    return d_.update([&](State& s, Outbox&) {
        d_.record(s, {.port = "Displays", .operation = "screens", .succeeded = true});
        return s.screens;
    });
}

std::optional<double> SimulatedDesktop::DisplaysPort::primaryScreenHeight() {
    return d_.update([&](State& s, Outbox&) -> std::optional<double> {
        d_.record(s, {.port = "Displays", .operation = "primaryScreenHeight", .succeeded = !s.screens.empty()});
        for (const auto& screen : s.screens)
            if (screen.frame.origin == Point{0, 0}) return screen.frame.height();
        if (s.screens.empty()) return std::nullopt;
        return s.screens.front().frame.height();
    });
}

std::optional<Point> SimulatedDesktop::DisplaysPort::primaryScreenDesktopOrigin() {
    // The model's own coordinates are event space.
    return d_.update([&](State& s, Outbox&) -> std::optional<Point> {
        d_.record(s,
                  {.port = "Displays", .operation = "primaryScreenDesktopOrigin", .succeeded = !s.screens.empty()});
        if (s.screens.empty()) return std::nullopt;
        return Point{0, 0};
    });
}

ObserverToken SimulatedDesktop::DisplaysPort::addReconfigurationObserver(ReconfigurationHandler handler) {
    if (!handler) return {};
    return observers->add(std::move(handler));
}

}  // namespace cvn::sim
