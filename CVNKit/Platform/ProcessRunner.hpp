#pragma once
// Port: child processes. A program is started from its path and an argument vector, never through a shell (a
// step that wants a shell names it as the program). Its standard input is empty (/dev/null); its standard
// output, or standard output and standard error together on one pipe, is read whole, however large, without
// blocking the caller.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

enum class ProcessOutput {
    standardOutput,             // standard error stays the program's own
    standardOutputAndError,     // both on one pipe, interleaved as the child wrote them
};

struct ProcessRequest {
    std::string executable;              // a path; no search of PATH
    std::vector<std::string> arguments;  // after the program's name, which is the executable
    ProcessOutput output = ProcessOutput::standardOutput;
    // Added to the environment the child inherits from the program; a name already there takes the new value.
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ProcessExit {
    enum class Kind { exited, signalled };
    Kind kind = Kind::exited;
    int code = 0;        // the exit status, or the number of the signal that ended the child
    std::string output;  // every byte read from the pipe
};

enum class ProcessErrorKind {
    startFailed,  // no such file, not executable, out of resources: the child never ran
    cancelled,
};

struct ProcessError {
    ProcessErrorKind kind = ProcessErrorKind::startFailed;
    std::string description;
    bool operator==(const ProcessError&) const = default;
};

// A non-zero exit is an exit, not an error: only a start failure or a cancellation is one.
using ProcessResult = Result<ProcessExit, ProcessError>;

// A child being run. Cancelling kills it (SIGKILL) and delivers `cancelled` unless the result was delivered.
class ProcessRun {
public:
    virtual ~ProcessRun() = default;
    virtual void cancel() = 0;
};

class ProcessRunner {
public:
    using Completion = std::function<void(ProcessResult)>;

    virtual ~ProcessRunner() = default;
    // Any thread may call. `completion` runs exactly once, on a thread of the runner's own (never inside run()).
    // Destroying the runner kills the children still running and delivers `cancelled` for them.
    virtual std::shared_ptr<ProcessRun> run(ProcessRequest request, Completion completion) = 0;
};

}  // namespace cvn
