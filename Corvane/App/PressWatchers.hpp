#pragma once
// The input tap's mouse presses, handed to whoever watches them: the panels that close at a press anywhere else
// (Corvane/App/Panels/DismissWatch). The tap sees every press, in every window. Left presses reach the main
// executor as they always have; a right press is handed over only while someone watches, which the tap thread
// learns from one flag, as it learns of drawing rules, so an unwatched right press costs one atomic read.
//
// Threads: the main executor, except the flag, which the tap thread reads.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

enum class PressButton { left, right };

class PressWatchers {
public:
    // Event space (origin at the primary screen's top left, y down).
    using Handler = std::function<void(Point point, PressButton button)>;

    PressWatchers();
    PressWatchers(const PressWatchers&) = delete;
    PressWatchers& operator=(const PressWatchers&) = delete;

    // Watches until the result goes; the registry may go first.
    [[nodiscard]] ScopedObserver add(Handler handler);
    std::size_t count() const;
    // Every watcher, in the order they came.
    void deliver(Point point, PressButton button) const;

    // True while someone watches; what the tap thread reads before it hands a right press over.
    std::shared_ptr<const std::atomic<bool>> watching() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace cvn
