#pragma once
// Awaiting a child process inside a Task: the task resumes on its executor with the result, and cancelling the
// task kills the child.

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Platform/ProcessRunner.hpp"

namespace cvn {

// `co_await awaitProcess(runner, request)` gives the ProcessResult.
inline auto awaitProcess(ProcessRunner& runner, ProcessRequest request) {
    return awaitCallback<ProcessResult>([&runner, request = std::move(request)](Completion<ProcessResult> done) mutable {
        return cancellableOperation(runner.run(std::move(request), [done](ProcessResult result) { done(std::move(result)); }));
    });
}

}  // namespace cvn
