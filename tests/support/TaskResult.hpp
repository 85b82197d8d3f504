#pragma once
// Runs one Task<T> on a ManualExecutor until it gives its value, for tasks whose work crosses threads (the
// background pool, an HTTP client's worker).

#include <chrono>
#include <memory>
#include <optional>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/Task.hpp"

namespace cvn::test {

namespace detail {
template <class T>
Task<> storeTaskResult(Task<T> task, std::shared_ptr<std::optional<T>> out) {
    T value = co_await std::move(task);
    *out = std::move(value);
}
}  // namespace detail

// The task's value, or nothing when it has not finished within the real deadline.
template <class T>
std::optional<T> runToCompletion(ManualExecutor& executor, Task<T> task,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto out = std::make_shared<std::optional<T>>();
    spawn(executor, detail::storeTaskResult<T>(std::move(task), out));
    executor.runUntil([&] { return out->has_value(); }, deadline);
    return *out;
}

}  // namespace cvn::test
