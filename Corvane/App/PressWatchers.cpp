#include "Corvane/App/PressWatchers.hpp"

#include <utility>

namespace cvn {

struct PressWatchers::Shared {
    ObserverList<Point, PressButton> handlers;
    // Held by the tap thread's callback too, so it is kept apart from the list.
    std::shared_ptr<std::atomic<bool>> watching = std::make_shared<std::atomic<bool>>(false);

    void refresh() { watching->store(handlers.size() > 0, std::memory_order_release); }
};

PressWatchers::PressWatchers() : shared_(std::make_shared<Shared>()) {}

ScopedObserver PressWatchers::add(Handler handler) {
    ScopedObserver inner = shared_->handlers.addScoped(std::move(handler));
    if (!inner) return {};
    shared_->refresh();
    return ScopedObserver([weak = std::weak_ptr<Shared>(shared_), inner = std::make_shared<ScopedObserver>(
                                                                      std::move(inner))]() mutable {
        inner->reset();
        if (auto shared = weak.lock()) shared->refresh();
    });
}

std::size_t PressWatchers::count() const {
    return shared_->handlers.size();
}

void PressWatchers::deliver(Point point, PressButton button) const {
    shared_->handlers.notify(point, button);
}

std::shared_ptr<const std::atomic<bool>> PressWatchers::watching() const {
    return shared_->watching;
}

}  // namespace cvn
