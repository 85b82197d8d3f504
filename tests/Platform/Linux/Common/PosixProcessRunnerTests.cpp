#include "Platform/Linux/Common/PosixProcessRunner.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Platform/ProcessTask.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

ProcessResult runToEnd(ProcessRunner& runner, ProcessRequest request) {
    std::promise<ProcessResult> promise;
    auto future = promise.get_future();
    auto run = runner.run(std::move(request), [&promise](ProcessResult r) { promise.set_value(std::move(r)); });
    if (future.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the process did not finish";
        run->cancel();
        future.wait();
    }
    return future.get();
}

ProcessRequest shell(std::string script, ProcessOutput output = ProcessOutput::standardOutput) {
    return {"/bin/sh", {"-c", std::move(script)}, output, {}};
}

int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST(PosixProcessRunner, LargeOutputsArriveWholeInBothModes) {
    PosixProcessRunner runner;
    // 6 MiB on standard output, and in the merged mode a line on standard error after it.
    const std::string script = "head -c 6291456 /dev/zero | tr '\\0' a; echo tail >&2";
    const ProcessResult alone = runToEnd(runner, shell(script));
    ASSERT_TRUE(alone.ok()) << alone.error().description;
    EXPECT_EQ(alone->output, std::string(6291456, 'a'));
    const ProcessResult merged = runToEnd(runner, shell(script, ProcessOutput::standardOutputAndError));
    ASSERT_TRUE(merged.ok());
    EXPECT_EQ(merged->output, std::string(6291456, 'a') + "tail\n");
}

TEST(PosixProcessRunner, ExitsSignalsAndStartFailures) {
    PosixProcessRunner runner;
    const ProcessResult three = runToEnd(runner, shell("echo done; exit 3"));
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(three->kind, ProcessExit::Kind::exited);
    EXPECT_EQ(three->code, 3);
    EXPECT_EQ(three->output, "done\n");

    const ProcessResult killed = runToEnd(runner, shell("kill -TERM $$"));
    ASSERT_TRUE(killed.ok());
    EXPECT_EQ(killed->kind, ProcessExit::Kind::signalled);
    EXPECT_EQ(killed->code, SIGTERM);

    const ProcessResult missing = runToEnd(runner, {"/nonexistent/tool", {"-c", "true"}, ProcessOutput::standardOutput, {}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ProcessErrorKind::startFailed);
    EXPECT_NE(missing.error().description.find("/nonexistent/tool"), std::string::npos);

    test::TemporaryFolder folder;
    const auto notExecutable = folder / "script";
    { std::FILE* f = std::fopen(notExecutable.c_str(), "w"); std::fputs("echo hi\n", f); std::fclose(f); }
    const ProcessResult denied = runToEnd(runner, {notExecutable.string(), {}, ProcessOutput::standardOutput, {}});
    ASSERT_FALSE(denied.ok());
    EXPECT_EQ(denied.error().kind, ProcessErrorKind::startFailed);
}

TEST(PosixProcessRunner, StandardInputIsEmptyAndVariablesAreAdded) {
    PosixProcessRunner runner;
    // A child that reads its input gets end of file at once instead of waiting for the terminal.
    const ProcessResult cat = runToEnd(runner, {"/bin/cat", {}, ProcessOutput::standardOutput, {}});
    ASSERT_TRUE(cat.ok());
    EXPECT_EQ(cat->output, "");
    EXPECT_EQ(cat->code, 0);

    ProcessRequest request = shell("printf '%s|%s' \"$CVN_VAR_v\" \"$HOME\"");
    request.environment = {{"CVN_VAR_v", "a b\nc"}, {"HOME", "/elsewhere"}};
    const ProcessResult env = runToEnd(runner, request);
    ASSERT_TRUE(env.ok());
    EXPECT_EQ(env->output, "a b\nc|/elsewhere");
}

TEST(PosixProcessRunner, ChildrenGetOnlyTheirThreeStandardDescriptors) {
    PosixProcessRunner runner;
    // A descriptor the program holds without close-on-exec.
    const int leaky = ::dup(STDIN_FILENO);
    const ProcessResult listing = runToEnd(runner, shell("ls /proc/$$/fd"));
    ::close(leaky);
    ASSERT_TRUE(listing.ok());
    EXPECT_EQ(listing->output, "0\n1\n2\n");
}

TEST(PosixProcessRunner, AThousandRunsLeaveNoDescriptorOrChildBehind) {
    const int before = openDescriptors();
    {
        PosixProcessRunner runner;
        for (int batch = 0; batch < 50; ++batch) {
            std::vector<std::future<ProcessResult>> results;
            std::vector<std::shared_ptr<std::promise<ProcessResult>>> promises;
            for (int i = 0; i < 20; ++i) {
                auto promise = std::make_shared<std::promise<ProcessResult>>();
                results.push_back(promise->get_future());
                (void)runner.run({"/bin/true", {}, ProcessOutput::standardOutputAndError, {}},
                                 [promise](ProcessResult r) { promise->set_value(std::move(r)); });
            }
            for (auto& r : results) {
                ASSERT_EQ(r.wait_for(30s), std::future_status::ready);
                ASSERT_TRUE(r.get().ok());
            }
        }
    }
    EXPECT_EQ(openDescriptors(), before);
    // Every child was collected: none is left to wait for.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(PosixProcessRunner, CancellingKillsTheChild) {
    PosixProcessRunner runner;
    std::promise<ProcessResult> promise;
    auto future = promise.get_future();
    auto run = runner.run(shell("echo started; exec sleep 30"), [&](ProcessResult r) { promise.set_value(std::move(r)); });
    run->cancel();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    const ProcessResult result = future.get();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ProcessErrorKind::cancelled);
    // The killed child is collected, not left as a zombie.
    EXPECT_TRUE(test::eventually([] { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }));
}

TEST(PosixProcessRunner, DestroyingTheRunnerEndsItsChildren) {
    std::promise<ProcessResult> promise;
    auto future = promise.get_future();
    {
        PosixProcessRunner runner;
        (void)runner.run(shell("exec sleep 30"), [&](ProcessResult r) { promise.set_value(std::move(r)); });
    }
    ASSERT_EQ(future.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(future.get().error().kind, ProcessErrorKind::cancelled);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

Task<> collect(ProcessRunner* runner, ProcessRequest request, std::optional<ProcessResult>* out) {
    ProcessResult result = co_await awaitProcess(*runner, std::move(request));
    out->emplace(std::move(result));
}

TEST(PosixProcessRunner, ATaskResumesOnItsExecutorWithTheResult) {
    VirtualClock clock;
    ManualExecutor executor(clock);
    PosixProcessRunner runner;
    std::optional<ProcessResult> result;
    ProcessRequest request{"/bin/echo", {"from", "a task"}, ProcessOutput::standardOutput, {}};
    TaskHandle task = spawn(executor, collect, &runner, request, &result);
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }, 10s));
    ASSERT_TRUE(result->ok());
    EXPECT_EQ((*result)->output, "from a task\n");
}

}  // namespace
}  // namespace cvn
