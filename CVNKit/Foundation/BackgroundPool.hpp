#pragma once
// Threads for blocking work (child processes, file scans, recognition) so executors never block on it.
// Threads start on demand, up to a cap, and stay for the pool's life; jobs beyond the cap wait in FIFO order.

#include <cstddef>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Executor.hpp"

namespace cvn {

class BackgroundPool {
public:
    explicit BackgroundPool(std::string label = "cvn.background", std::size_t maxThreads = 8);
    // Finishes every job already given to it, then ends its threads. Destroyed on one of its own threads, it does not
    // wait for that thread (which ends once its current job returns); the shared pool joins it instead.
    ~BackgroundPool();
    BackgroundPool(const BackgroundPool&) = delete;
    BackgroundPool& operator=(const BackgroundPool&) = delete;

    // The process's pool (16 threads at most). It is never destroyed, so work may use it until exit.
    static BackgroundPool& shared();

    // Any thread may call. Jobs given to a pool that is being destroyed still run.
    void run(Job job);

    const std::string& label() const;
    std::size_t threadCount() const;
    // Whether the calling code runs on one of this pool's threads.
    bool isCurrent() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace cvn
