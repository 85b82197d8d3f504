#include "CVNKit/Foundation/BackgroundPool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/ThreadName.hpp"

namespace cvn {

namespace {
thread_local const void* tlsPool = nullptr;
}

// Owned by the pool object and by each worker, so a worker may outlive a pool destroyed from inside one of its jobs.
struct BackgroundPool::Core {
    std::string label;
    std::size_t maxThreads;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<std::thread> threads;
    std::size_t idle = 0;
    bool stopping = false;

    static void work(std::shared_ptr<Core> core) {
        nameCurrentThread(core->label);
        tlsPool = core.get();
        std::unique_lock lock(core->mutex);
        while (true) {
            if (core->jobs.empty()) {
                if (core->stopping) return;
                ++core->idle;
                core->wake.wait(lock, [&] { return !core->jobs.empty() || core->stopping; });
                --core->idle;
                continue;
            }
            Job job = std::move(core->jobs.front());
            core->jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }
};

BackgroundPool::BackgroundPool(std::string label, std::size_t maxThreads) : core_(std::make_shared<Core>()) {
    core_->label = std::move(label);
    core_->maxThreads = std::max<std::size_t>(maxThreads, 1);
}

BackgroundPool::~BackgroundPool() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        threads = std::move(core_->threads);
    }
    core_->wake.notify_all();
    for (auto& t : threads) {
        if (t.get_id() == std::this_thread::get_id()) {
            // Joining ourselves would deadlock: let the shared pool wait for this thread to finish its job.
            shared().run([thread = std::move(t)]() mutable { thread.join(); });
        } else {
            t.join();
        }
    }
}

BackgroundPool& BackgroundPool::shared() {
    // Deliberately never destroyed: tasks may hand it work while the process exits.
    static BackgroundPool* pool = new BackgroundPool("cvn.background", 16);
    return *pool;
}

void BackgroundPool::run(Job job) {
    if (!job) return;
    std::unique_lock lock(core_->mutex);
    core_->jobs.push_back(std::move(job));
    if (core_->idle < core_->jobs.size() && core_->threads.size() < core_->maxThreads && !core_->stopping) {
        core_->threads.emplace_back(&Core::work, core_);
    }
    lock.unlock();
    core_->wake.notify_one();
}

const std::string& BackgroundPool::label() const { return core_->label; }

std::size_t BackgroundPool::threadCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->threads.size();
}

bool BackgroundPool::isCurrent() const { return tlsPool == core_.get(); }

}  // namespace cvn
