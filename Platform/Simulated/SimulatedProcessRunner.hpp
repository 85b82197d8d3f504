#pragma once
// Simulated child processes: the test installs programs at paths and says what each run of them does (what it
// writes to standard output and standard error, how it ends), or leaves a run going until the test ends it. A path
// with no program installed fails to start, as a missing file does. Every request is recorded.
//
// Outputs follow the request: standard output alone, or standard output followed by standard error on the merged
// pipe. Completions run on the main executor, never inside run().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/ProcessRunner.hpp"

namespace cvn::sim {

// What one run of a simulated program does.
struct SimulatedProcess {
    std::string standardOutput{};
    std::string standardError{};
    ProcessExit::Kind end = ProcessExit::Kind::exited;
    int code = 0;               // exit status, or the signal's number
    bool keepsRunning = false;  // runs until finishNext() (or a cancel) ends it

    static SimulatedProcess exits(int status, std::string out = {}, std::string err = {}) {
        return {std::move(out), std::move(err), ProcessExit::Kind::exited, status, false};
    }
    static SimulatedProcess killedBy(int signal, std::string out = {}) {
        return {std::move(out), {}, ProcessExit::Kind::signalled, signal, false};
    }
    static SimulatedProcess running() { return {{}, {}, ProcessExit::Kind::exited, 0, true}; }
};

class SimulatedProcessRunner final : public ProcessRunner {
public:
    using Program = std::function<SimulatedProcess(const ProcessRequest&)>;

    // Completions go through `mainExecutor`, which must outlive the runner and what it posts.
    explicit SimulatedProcessRunner(Executor& mainExecutor);
    // Runs still going end as cancelled.
    ~SimulatedProcessRunner() override;
    SimulatedProcessRunner(const SimulatedProcessRunner&) = delete;
    SimulatedProcessRunner& operator=(const SimulatedProcessRunner&) = delete;

    std::shared_ptr<ProcessRun> run(ProcessRequest request, Completion completion) override;

    // A program at that path, replacing any there.
    void install(std::string executable, Program program);
    // One that does the same every run.
    void install(std::string executable, SimulatedProcess process);
    void uninstall(const std::string& executable);

    std::vector<ProcessRequest> requests() const;
    std::size_t runningCount() const;
    // Ends the oldest run still going as `process` says; false when none is going.
    bool finishNext(SimulatedProcess process);

    // What the run's pipe carries for that request.
    static std::string output(const ProcessRequest& request, const SimulatedProcess& process);

private:
    struct Running {
        std::uint64_t id = 0;
        ProcessRequest request;
        std::shared_ptr<void> pending;  // PendingCompletion<ProcessResult>
    };
    struct State {
        std::map<std::string, Program, std::less<>> programs;
        std::vector<ProcessRequest> requests;
        std::vector<Running> running;
        std::uint64_t nextId = 1;
    };

    Executor& executor_;
    std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
};

}  // namespace cvn::sim
