#pragma once
// Waiting on other threads in tests: always for a condition, with a real deadline, never a fixed sleep.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace cvn::test {

// Generous, so a loaded sanitizer run does not fail; a passing test never waits this long.
inline constexpr std::chrono::seconds kRealTimeout{20};

// Values recorded from any thread, in arrival order.
template <class T>
class Recorder {
public:
    // Notifies under the lock: a waiter that returns may destroy the recorder at once.
    void add(T value) {
        std::lock_guard lock(mutex_);
        values_.push_back(std::move(value));
        changed_.notify_all();
    }
    bool waitForCount(std::size_t n, std::chrono::nanoseconds timeout = kRealTimeout) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return values_.size() >= n; });
    }
    std::vector<T> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<T> values_;
};

// Opens once; waiters pass from then on.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    bool wait(std::chrono::nanoseconds timeout = kRealTimeout) const {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, timeout, [&] { return open_; });
    }
    bool isOpen() const {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace cvn::test
