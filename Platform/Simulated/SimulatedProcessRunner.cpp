#include "Platform/Simulated/SimulatedProcessRunner.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "Platform/Simulated/SimulatedCompletion.hpp"

namespace cvn::sim {

namespace {

using Pending = PendingCompletion<ProcessResult>;

ProcessResult exitOf(const ProcessRequest& request, const SimulatedProcess& process) {
    return ProcessExit{process.end, process.code, SimulatedProcessRunner::output(request, process)};
}

ProcessResult cancelled() {
    return fail(ProcessError{ProcessErrorKind::cancelled, "The process was cancelled."});
}

}  // namespace

SimulatedProcessRunner::SimulatedProcessRunner(Executor& mainExecutor) : executor_(mainExecutor) {}

SimulatedProcessRunner::~SimulatedProcessRunner() {
    auto running = state_->withLock([](State& s) { return std::exchange(s.running, {}); });
    for (auto& run : running) deliverLater(executor_, std::static_pointer_cast<Pending>(run.pending), cancelled());
}

std::string SimulatedProcessRunner::output(const ProcessRequest& request, const SimulatedProcess& process) {
    if (request.output == ProcessOutput::standardOutputAndError) return process.standardOutput + process.standardError;
    return process.standardOutput;
}

std::shared_ptr<ProcessRun> SimulatedProcessRunner::run(ProcessRequest request, Completion completion) {
    auto pending = std::make_shared<Pending>(std::move(completion));
    auto [program, id] = state_->withLock([&](State& s) {
        s.requests.push_back(request);
        auto it = s.programs.find(request.executable);
        return std::pair{it == s.programs.end() ? Program{} : it->second, s.nextId++};
    });
    if (!program) {
        deliverLater(executor_, pending,
                     ProcessResult(fail(ProcessError{ProcessErrorKind::startFailed,
                                                     "No such file or directory: " + request.executable})));
        return std::make_shared<CancelHandle<ProcessRun>>(nullptr);
    }
    SimulatedProcess process = program(request);  // outside the lock: the program may look at the runner
    if (!process.keepsRunning) {
        deliverLater(executor_, pending, exitOf(request, process));
    } else {
        state_->withLock([&](State& s) { s.running.push_back({id, request, pending}); });
    }
    std::weak_ptr<Guarded<State>> weak = state_;
    Executor* executor = &executor_;
    return std::make_shared<CancelHandle<ProcessRun>>([weak, id, pending, executor] {
        if (auto state = weak.lock())
            state->withLock(
                [id](State& s) { std::erase_if(s.running, [id](const Running& r) { return r.id == id; }); });
        // Killed: the result goes out as cancelled unless it went already.
        if (auto completion = pending->take())
            executor->post([completion = std::move(completion)] { completion(cancelled()); });
    });
}

void SimulatedProcessRunner::install(std::string executable, Program program) {
    state_->withLock([&](State& s) { s.programs[std::move(executable)] = std::move(program); });
}

void SimulatedProcessRunner::install(std::string executable, SimulatedProcess process) {
    install(std::move(executable), [process](const ProcessRequest&) { return process; });
}

void SimulatedProcessRunner::uninstall(const std::string& executable) {
    state_->withLock([&](State& s) { s.programs.erase(executable); });
}

std::vector<ProcessRequest> SimulatedProcessRunner::requests() const {
    return state_->withLock([](const State& s) { return s.requests; });
}

std::size_t SimulatedProcessRunner::runningCount() const {
    return state_->withLock([](const State& s) { return s.running.size(); });
}

bool SimulatedProcessRunner::finishNext(SimulatedProcess process) {
    auto run = state_->withLock([](State& s) -> std::optional<Running> {
        if (s.running.empty()) return std::nullopt;
        Running r = std::move(s.running.front());
        s.running.erase(s.running.begin());
        return r;
    });
    if (!run) return false;
    process.keepsRunning = false;
    deliverLater(executor_, std::static_pointer_cast<Pending>(run->pending), exitOf(run->request, process));
    return true;
}

}  // namespace cvn::sim
