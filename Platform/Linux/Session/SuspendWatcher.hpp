#pragma once
// Notices that the machine slept: the continuous clock (counting through suspend) moves ahead
// of the monotonic one (which stops). Polls on an executor; no system bus needed.

#include <functional>

#include "CVNKit/Foundation/Executor.hpp"

namespace cvn::linux_backend {

class SuspendWatcher {
public:
    static constexpr Duration kDefaultInterval = std::chrono::seconds(2);
    // A gap smaller than this between the two clocks is scheduling noise, not sleep.
    static constexpr Duration kDefaultThreshold = std::chrono::seconds(3);

    // `onWake` runs on the executor with the time the machine slept.
    SuspendWatcher(Executor& executor, std::function<void(Duration slept)> onWake, Duration interval = kDefaultInterval,
                   Duration threshold = kDefaultThreshold);
    ~SuspendWatcher();
    SuspendWatcher(const SuspendWatcher&) = delete;
    SuspendWatcher& operator=(const SuspendWatcher&) = delete;

private:
    void check();

    Executor& executor_;
    std::function<void(Duration)> onWake_;
    const Duration threshold_;
    Duration lastGap_;
    ScopedCancellable timer_;
};

}  // namespace cvn::linux_backend
