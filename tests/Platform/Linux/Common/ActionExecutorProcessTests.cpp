#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Linux/Common/PosixProcessRunner.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/PortOverrides.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

ActionStep step(ActionKind action) {
    return {Uuid::random(), true, std::move(action)};
}

// Shell steps through real child processes on the simulated desktop; the children finish on the runner's thread,
// so the test waits with a real deadline.
struct ExecutorWithProcesses : ::testing::Test {
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    PosixProcessRunner runner;
    MapEnvironment environment;
    Ports ports = test::withOverrides(desktop.ports(), {.processRunner = &runner});
    ActionExecutor executor{ports, main, environment, {}};

    void run(std::vector<ActionStep> steps) {
        TaskHandle handle = spawn(main, executor.executeSteps(std::move(steps)));
        ASSERT_TRUE(main.runUntil([&] { return handle.isFinished(); }, 30s));
    }
    std::string lastOutput() {
        auto variables = executor.variables();
        return variables.count("lastOutput") ? variables["lastOutput"] : "<unset>";
    }
    std::string typed() {
        std::string text;
        for (const auto& event : desktop.input().postedEvents())
            if (event.type == InputEventType::keyDown) text += event.text;
        return text;
    }
};

TEST_F(ExecutorWithProcesses, AMebibyteOfOutputComesBackWhole) {
    run({step(ActionKind::shellScript("head -c 1048576 /dev/zero | tr '\\0' x; echo", "/bin/sh"))});
    std::string output = lastOutput();
    EXPECT_EQ(output.size(), 1048576u);
    EXPECT_EQ(output.find_first_not_of('x'), std::string::npos);
}

TEST_F(ExecutorWithProcesses, OutputIsTrimmedAndStandardErrorCounts) {
    run({step(ActionKind::shellScript("printf '  word \\n'", "/bin/sh")),
         step(ActionKind::setVariable("v", "{{var:lastOutput}}!")), step(ActionKind::shellScript("true", "/bin/sh")),
         step(ActionKind::typeText("{{var:v}}"))});
    EXPECT_EQ(typed(), "word!");
    run({step(ActionKind::shellScript("echo ' to stderr ' >&2; exit 3", "/bin/sh"))});
    EXPECT_EQ(lastOutput(), "to stderr");
    run({step(ActionKind::shellScript("printf '\\377'", "/bin/sh"))});
    EXPECT_EQ(lastOutput(), "to stderr");  // not UTF-8
}

TEST_F(ExecutorWithProcesses, VariablesReachALaterShellStepThroughItsEnvironment) {
    run({step(ActionKind::setVariable("v", "it's \"quoted\"; $(not run)")),
         step(ActionKind::shellScript("printf '%s' \"$CVN_VAR_v\"", "/bin/sh"))});
    EXPECT_EQ(lastOutput(), "it's \"quoted\"; $(not run)");
}

TEST_F(ExecutorWithProcesses, WithoutAShellTheStepRunsZshWhereInstalledElseSh) {
    run({step(ActionKind::shellScript("echo $0", ""))});
    EXPECT_EQ(lastOutput(), std::filesystem::exists("/bin/zsh") ? "/bin/zsh" : "/bin/sh");
}

TEST_F(ExecutorWithProcesses, ToolsThatAreNotThereFailQuietlyAndThePipelineGoesOn) {
    run({step(ActionKind::setVariable("lastOutput", "kept")),
         step(ActionKind::shellScript("echo hi", "/nonexistent/shell")), step(ActionKind::jxaScript("1+1")),
         step(ActionKind::runShortcut("Daily")), step(ActionKind::typeText("on"))});
    EXPECT_EQ(lastOutput(), "kept");
    EXPECT_EQ(typed(), "on");
}

}  // namespace
}  // namespace cvn
