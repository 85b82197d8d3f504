#pragma once
// Child processes through posix_spawn: the output pipe and the child's exit (a pidfd) are watched on one serial
// queue, so any number of children run at once without holding a thread each.

#include <memory>

#include "CVNKit/Platform/ProcessRunner.hpp"

namespace cvn {

class SerialQueue;

class PosixProcessRunner final : public ProcessRunner {
public:
    PosixProcessRunner();
    ~PosixProcessRunner() override;
    PosixProcessRunner(const PosixProcessRunner&) = delete;
    PosixProcessRunner& operator=(const PosixProcessRunner&) = delete;

    std::shared_ptr<ProcessRun> run(ProcessRequest request, Completion completion) override;

    class Child;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace cvn
