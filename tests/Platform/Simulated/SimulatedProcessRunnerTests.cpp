#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

using sim::SimulatedProcess;

ProcessRequest request(std::string executable, std::vector<std::string> arguments = {},
                       ProcessOutput output = ProcessOutput::standardOutput,
                       std::vector<std::pair<std::string, std::string>> environment = {}) {
    return {std::move(executable), std::move(arguments), output, std::move(environment)};
}

struct ProcessStory : ::testing::Test {
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    ProcessRunner& runner = desktop.ports().processRunner;

    // Runs to the end on the main executor; the result and whether it came inside run().
    ProcessResult runToEnd(ProcessRequest command, bool* insideRun = nullptr) {
        std::optional<ProcessResult> result;
        bool running = true;
        bool inside = false;
        auto run = runner.run(std::move(command), [&](ProcessResult r) {
            inside = running;
            result = std::move(r);
        });
        running = false;
        main.runUntilIdle();
        if (insideRun) *insideRun = inside;
        EXPECT_TRUE(result.has_value());
        return result ? std::move(*result) : ProcessResult(fail(ProcessError{}));
    }
};

TEST_F(ProcessStory, AScriptedProcessGivesItsOutputAndStatus) {
    desktop.processRunner().install("/bin/zsh", [](const ProcessRequest& request) {
        // The command decides what the shell does, as a real one would.
        const std::string& command = request.arguments.at(1);
        if (command == "hello") return SimulatedProcess::exits(0, "hello\n");
        if (command == "both") return SimulatedProcess::exits(3, "out\n", "err\n");
        if (command == "warn") return SimulatedProcess::exits(1, "", "warning\n");
        return SimulatedProcess::killedBy(9, "partial");
    });
    struct Case {
        const char* command;
        ProcessOutput mode;
        ProcessExit::Kind kind;
        int code;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"hello", ProcessOutput::standardOutput, ProcessExit::Kind::exited, 0, "hello\n"},
        {"both", ProcessOutput::standardOutput, ProcessExit::Kind::exited, 3, "out\n"},
        {"both", ProcessOutput::standardOutputAndError, ProcessExit::Kind::exited, 3, "out\nerr\n"},
        {"warn", ProcessOutput::standardOutput, ProcessExit::Kind::exited, 1, ""},
        {"warn", ProcessOutput::standardOutputAndError, ProcessExit::Kind::exited, 1, "warning\n"},
        {"kill", ProcessOutput::standardOutput, ProcessExit::Kind::signalled, 9, "partial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.mode == ProcessOutput::standardOutput ? " stdout" : " merged"));
        bool insideRun = true;
        auto result = runToEnd(request("/bin/zsh", {"-c", c.command}, c.mode), &insideRun);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, c.kind);
        EXPECT_EQ(result->code, c.code);
        EXPECT_EQ(result->output, c.output);
        EXPECT_FALSE(insideRun) << "the completion never runs inside run()";
    }
    auto requests = desktop.processRunner().requests();
    ASSERT_EQ(requests.size(), cases.size());
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"-c", "hello"}));
}

TEST_F(ProcessStory, AMissingExecutableFailsToStartUnlikeANonZeroExit) {
    auto missing = runToEnd(request("/usr/bin/osascript", {"-e", "1"}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ProcessErrorKind::startFailed);

    desktop.processRunner().install("/bin/false", SimulatedProcess::exits(1));
    auto failing = runToEnd(request("/bin/false"));
    ASSERT_TRUE(failing) << "a non-zero exit is an exit";
    EXPECT_EQ(failing->code, 1);

    desktop.processRunner().uninstall("/bin/false");
    EXPECT_FALSE(runToEnd(request("/bin/false")));
}

TEST_F(ProcessStory, TheEnvironmentGivenIsWhatTheProgramSees) {
    desktop.processRunner().install("/usr/bin/env", [](const ProcessRequest& request) {
        std::string out;
        for (const auto& [name, value] : request.environment) out += name + "=" + value + "\n";
        return SimulatedProcess::exits(0, out);
    });
    auto result =
        runToEnd(request("/usr/bin/env", {}, ProcessOutput::standardOutput, {{"LANG", "tr_TR.UTF-8"}, {"A", "1"}}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->output, "LANG=tr_TR.UTF-8\nA=1\n");
}

TEST_F(ProcessStory, ARunningProcessEndsWhenTheTestSaysOrAsCancelled) {
    desktop.processRunner().install("/usr/bin/sleep", SimulatedProcess::running());
    std::vector<ProcessResult> results;
    auto first = runner.run(request("/usr/bin/sleep"), [&](ProcessResult r) { results.push_back(r); });
    auto second = runner.run(request("/usr/bin/sleep"), [&](ProcessResult r) { results.push_back(r); });
    main.runUntilIdle();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(desktop.processRunner().runningCount(), 2u);

    ASSERT_TRUE(desktop.processRunner().finishNext(SimulatedProcess::exits(0, "woke")));
    main.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->output, "woke");
    first->cancel();  // delivered already: nothing more
    main.runUntilIdle();
    EXPECT_EQ(results.size(), 1u);

    second->cancel();
    second->cancel();
    main.runUntilIdle();
    ASSERT_EQ(results.size(), 2u);
    ASSERT_FALSE(results[1]);
    EXPECT_EQ(results[1].error().kind, ProcessErrorKind::cancelled);
    EXPECT_EQ(desktop.processRunner().runningCount(), 0u);
    EXPECT_FALSE(desktop.processRunner().finishNext(SimulatedProcess::exits(0)));
}

TEST(SimulatedProcessRunner, ADesktopThatGoesCancelsWhatStillRuns) {
    ManualExecutor main;
    std::optional<ProcessResult> result;
    {
        sim::SimulatedDesktop desktop(main);
        desktop.processRunner().install("/usr/bin/sleep", SimulatedProcess::running());
        auto run = desktop.ports().processRunner.run(request("/usr/bin/sleep"),
                                                     [&](ProcessResult r) { result = std::move(r); });
    }
    main.runUntilIdle();
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind, ProcessErrorKind::cancelled);
}

}  // namespace
}  // namespace cvn
