#include "Platform/Linux/Common/PosixProcessRunner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"

extern char** environ;

namespace cvn {

namespace {

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// The program's environment with the request's variables put in; a name already there takes the new value.
std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [n, v] : extra) replaced = replaced || n == name;
        if (!replaced) entries.push_back(entry);
    }
    for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

// Everything about one child; touched only on the runner's queue once started.
class PosixProcessRunner::Child final : public ProcessRun, public std::enable_shared_from_this<Child> {
public:
    Child(std::weak_ptr<Shared> shared, Completion completion)
        : shared_(std::move(shared)), completion_(std::move(completion)) {}
    ~Child() override { closeAll(); }

    void cancel() override;

    // Queue-only from here on.
    void start(SerialQueue& queue, pid_t pid, int outFd, int pidFd);
    void readOutput();
    void reap();
    void finish(ProcessResult result);
    void kill();
    void closeAll();

    pid_t pid = -1;

private:
    void finishIfDone();

    std::weak_ptr<Shared> shared_;
    Completion completion_;
    int outFd_ = -1;
    int pidFd_ = -1;
    ScopedCancellable outWatch_;
    ScopedCancellable pidWatch_;
    std::string output_;
    bool outputEnded_ = false;
    bool exited_ = false;
    ProcessExit exit_;
};

struct PosixProcessRunner::Shared {
    SerialQueue queue{"com.corvane.processes"};
    // Children still to finish, so the runner can end them when it goes. Queue-only.
    std::map<Child*, std::shared_ptr<Child>> children;
};

void PosixProcessRunner::Child::start(SerialQueue& queue, pid_t childPid, int outFd, int pidFd) {
    pid = childPid;
    outFd_ = outFd;
    pidFd_ = pidFd;
    std::weak_ptr<Child> weak = weak_from_this();
    auto outWatch = queue.watchReadable(outFd_, [weak] {
        if (auto self = weak.lock()) self->readOutput();
    });
    if (outWatch) outWatch_ = std::move(*outWatch);
    if (pidFd_ >= 0) {
        auto pidWatch = queue.watchReadable(pidFd_, [weak] {
            if (auto self = weak.lock()) self->reap();
        });
        if (pidWatch) pidWatch_ = std::move(*pidWatch);
    }
}

void PosixProcessRunner::Child::readOutput() {
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(outFd_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        break;  // end of file, or an error that ends the output all the same
    }
    outWatch_ = {};
    ::close(outFd_);
    outFd_ = -1;
    outputEnded_ = true;
    // Without a pidfd the exit is collected once the output has ended.
    if (pidFd_ < 0 && !exited_) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        exit_.kind = WIFSIGNALED(status) ? ProcessExit::Kind::signalled : ProcessExit::Kind::exited;
        exit_.code = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
        exited_ = true;
    }
    finishIfDone();
}

void PosixProcessRunner::Child::reap() {
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidFd_), &info, WEXITED | WNOHANG) < 0) {
        if (errno == EINTR) return;
    } else if (info.si_pid == 0) {
        return;  // not yet
    }
    pidWatch_ = {};
    ::close(pidFd_);
    pidFd_ = -1;
    exited_ = true;
    exit_.kind = info.si_code == CLD_EXITED ? ProcessExit::Kind::exited : ProcessExit::Kind::signalled;
    exit_.code = info.si_status;
    finishIfDone();
}

void PosixProcessRunner::Child::finishIfDone() {
    if (!outputEnded_ || !exited_) return;
    exit_.output = std::move(output_);
    finish(std::move(exit_));
    if (auto shared = shared_.lock()) shared->children.erase(this);
}

void PosixProcessRunner::Child::finish(ProcessResult result) {
    if (!completion_) return;
    auto completion = std::exchange(completion_, nullptr);
    completion(std::move(result));
}

void PosixProcessRunner::Child::kill() {
    if (!exited_ && pid > 0) ::kill(pid, SIGKILL);
}

void PosixProcessRunner::Child::closeAll() {
    outWatch_ = {};
    pidWatch_ = {};
    if (outFd_ >= 0) ::close(outFd_);
    if (pidFd_ >= 0) {
        // The child was killed; collect it so it leaves no zombie.
        if (!exited_) {
            siginfo_t info{};
            while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidFd_), &info, WEXITED) < 0 && errno == EINTR) {}
        }
        ::close(pidFd_);
    }
    outFd_ = pidFd_ = -1;
}

void PosixProcessRunner::Child::cancel() {
    auto shared = shared_.lock();
    if (!shared) return;
    std::weak_ptr<Child> weak = weak_from_this();
    shared->queue.post([weak] {
        auto self = weak.lock();
        if (!self || !self->completion_) return;
        self->kill();
        self->finish(fail(ProcessError{ProcessErrorKind::cancelled, "cancelled"}));
        // The watches stay until the killed child's output ends and it is collected.
    });
}

PosixProcessRunner::PosixProcessRunner() : shared_(std::make_shared<Shared>()) {}

PosixProcessRunner::~PosixProcessRunner() {
    shared_->queue.sync([this] {
        for (auto& [raw, child] : shared_->children) {
            child->kill();
            child->finish(fail(ProcessError{ProcessErrorKind::cancelled, "the process runner was destroyed"}));
            child->closeAll();
        }
        shared_->children.clear();
    });
}

std::shared_ptr<ProcessRun> PosixProcessRunner::run(ProcessRequest request, Completion completion) {
    auto child = std::make_shared<Child>(shared_, std::move(completion));

    const auto startFailed = [&](const std::string& what, int error) {
        std::string description = what + ": " + std::strerror(error);
        shared_->queue.post([child, description] {
            child->finish(fail(ProcessError{ProcessErrorKind::startFailed, description}));
        });
        return child;
    };

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return startFailed("cannot make a pipe", errno);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (request.output == ProcessOutput::standardOutputAndError) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    }
    // Descriptors the program opened without close-on-exec do not reach the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argvStrings;
    argvStrings.push_back(request.executable);
    for (auto& a : request.arguments) argvStrings.push_back(a);
    std::vector<std::string> envStrings = childEnvironment(request.environment);
    std::vector<char*> argv = pointers(argvStrings);
    std::vector<char*> envp = pointers(envStrings);

    pid_t pid = -1;
    const int spawnError = ::posix_spawn(&pid, request.executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        return startFailed("cannot start " + request.executable, spawnError);
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    const int pidFd = openPidfd(pid);

    shared_->queue.post([shared = std::weak_ptr<Shared>(shared_), child, pid, outFd = pipeFds[0], pidFd] {
        auto s = shared.lock();
        if (!s) return;
        s->children.emplace(child.get(), child);
        child->start(s->queue, pid, outFd, pidFd);
    });
    return child;
}

}  // namespace cvn
