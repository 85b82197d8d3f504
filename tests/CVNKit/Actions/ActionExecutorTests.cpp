#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Actions/ActionExecutor.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using sim::SimulatedProcess;

struct Notice {
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> symbol;
    bool operator==(const Notice&) const = default;
};

ActionStep step(ActionKind action, bool enabled = true) {
    return {Uuid::random(), enabled, std::move(action)};
}

Task<std::optional<std::string>> answerAfter(Duration wait, std::optional<std::string> answer) {
    bool slept = co_await sleepFor(wait, ClockKind::continuous);
    static_cast<void>(slept);
    co_return answer;
}

// The simulated desktop with an executor over it; system commands go to a recorder that answers after 50 ms.
struct ExecutorStory : ::testing::Test {
    ManualExecutor main;
    sim::SimulatedDesktop desktop{main};
    MapEnvironment environment;
    std::vector<SystemCommand> systemCommands;
    std::optional<std::string> recognizedText;
    std::unique_ptr<ActionExecutor> executor = std::make_unique<ActionExecutor>(
        desktop.ports(), main, environment, [this](const Ports&, Executor&, SystemCommand command) {
            systemCommands.push_back(command);
            return answerAfter(50ms, command == SystemCommand::screenshotOCR ? recognizedText : std::nullopt);
        });
    std::vector<Notice> notices;

    void SetUp() override { fillHooks(); }

    void fillHooks() {
        auto hooks = executor->hooks();
        hooks.onShowHUD = [this](const std::string& title, const std::optional<std::string>& subtitle,
                                 const std::optional<std::string>& symbol) {
            notices.push_back({title, subtitle, symbol});
        };
        executor->setHooks(hooks);
    }

    TaskHandle start(Task<> task) { return spawn(main, std::move(task)); }
    void run(Task<> task) {
        TaskHandle handle = start(std::move(task));
        main.runUntilIdle();
        EXPECT_TRUE(handle.isFinished());
    }
    void runSteps(std::vector<ActionStep> steps, StepProgress progress = {}) {
        run(executor->executeSteps(std::move(steps), std::move(progress)));
    }

    // What the posted key downs typed, joined.
    std::string typed() {
        std::string text;
        for (const auto& event : desktop.input().postedEvents())
            if (event.type == InputEventType::keyDown) text += event.text;
        return text;
    }
    std::string variable(const std::string& name) {
        auto variables = executor->variables();
        auto found = variables.find(name);
        return found == variables.end() ? "<unset>" : found->second;
    }
    std::vector<ProcessRequest> processRequests() { return desktop.processRunner().requests(); }
};

// --- rule feedback and dispatch

TEST_F(ExecutorStory, RuleFeedbackShowsNameTriggerSummaryAndTheFirstStepsSymbolOnlyWhenBothSwitchesAreOn) {
    struct Case {
        std::vector<ActionStep> steps;
        bool showHUD;
        bool ruleFeedback;
        std::vector<Notice> expected;
    };
    const Notice boltNotice{"Tidy up", "Sequence: ;;t", "bolt.fill"};
    const std::vector<Case> cases = {
        {{}, true, true, {boltNotice}},
        {{}, false, true, {}},
        {{}, true, false, {}},
        // A disabled first step still lends its symbol.
        {{step(ActionKind::snapWindow(SnapLayout::leftHalf), false)},
         true,
         true,
         {{"Tidy up", "Sequence: ;;t", std::string(sfSymbol(SnapLayout::leftHalf))}}},
    };
    for (const auto& c : cases) {
        notices.clear();
        TriggerRule rule;
        rule.name = "Tidy up";
        rule.trigger = TriggerKind::keySequence(";;t");
        rule.steps = c.steps;
        rule.showHUDFeedback = c.ruleFeedback;
        run(executor->executeRule(rule, c.showHUD));
        EXPECT_EQ(notices, c.expected);
    }
    EXPECT_TRUE(desktop.input().postedEvents().empty());
    EXPECT_TRUE(systemCommands.empty());
    EXPECT_TRUE(processRequests().empty());
}

TEST_F(ExecutorStory, TheRuleFeedbackComesBeforeTheStepsAndTheRulesOwnSwitchesAreNotLookedAt) {
    TriggerRule rule;
    rule.name = "Greet";
    rule.isEnabled = false;
    rule.trigger = TriggerKind::keySequence("hi");
    rule.steps = {step(ActionKind::typeText("a")), step(ActionKind::typeText("b"), false),
                  step(ActionKind::typeText("c"))};
    auto hooks = executor->hooks();
    hooks.onShowHUD = [this](const std::string& title, const std::optional<std::string>&,
                             const std::optional<std::string>&) {
        notices.push_back({title + "@" + typed(), std::nullopt, std::nullopt});
    };
    executor->setHooks(hooks);
    run(executor->executeRule(rule, true));
    EXPECT_EQ(typed(), "ac");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Greet@");
}

TEST_F(ExecutorStory, DirectStepsReachTheirPorts) {
    desktop.install({"org.example.editor", "Editor", "/apps/editor.desktop"},
                    {.identity = {"org.example.editor", "Editor"}});
    ProcessId front = desktop.launch({.identity = {"org.example.front", "Front"}});
    desktop.bringToFront(front);
    auto item = desktop.addMenuItem(front, {"File", "Save"});

    runSteps({
        step(ActionKind::sendShortcut({.keyCode = 1, .modifiers = CVNModifierFlags::command, .keyLabel = "S"})),
        step(ActionKind::triggerMenuItem({"file", "save"})),
        step(ActionKind::launchApp("org.example.editor", "Not used", AppActionMode::launchOrFocus)),
        step(ActionKind::triggerMenuItem({"No", "Such"})),  // not found: the pipeline goes on
        step(ActionKind::typeText("ok")),
    });
    auto events = desktop.input().postedEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEventType::keyDown);
    EXPECT_EQ(events[0].keyCode, 1);
    EXPECT_EQ(events[0].sourceUserData, EventTags::action);
    EXPECT_EQ(desktop.pressCount(item), 1);
    bool editorRuns = false;
    for (const auto& app : desktop.workspace().runningApplications())
        editorRuns = editorRuns || app.identity.bundleIdentifier == "org.example.editor";
    EXPECT_TRUE(editorRuns);
    EXPECT_EQ(typed(), "sok");
}

TEST_F(ExecutorStory, EachApplicationCommandCallsItsOwnHookAndTheOthersGoToTheSystemCommandRunner) {
    std::vector<std::string> called;
    ActionExecutionHooks hooks = executor->hooks();
    hooks.onOpenQuickPalette = [&] { called.push_back("palette"); };
    hooks.onOpenClipboardHistory = [&] { called.push_back("clipboard"); };
    hooks.onShowRadialMenu = [&] { called.push_back("radial"); };
    hooks.onTileCurrentDisplay = [&] { called.push_back("tile"); };
    hooks.onPinScreenReference = [&] { called.push_back("pin"); };
    hooks.onToggleFocusDimmer = [&] { called.push_back("dimmer"); };
    hooks.onToggleVoiceCommand = [&] { called.push_back("voice"); };
    executor->setHooks(hooks);

    constexpr auto commands = allCases<SystemCommand>();
    std::vector<ActionStep> steps;
    for (auto command : commands) steps.push_back(step(ActionKind::systemCommand(command)));
    TaskHandle handle = start(executor->executeSteps(steps));
    main.runUntilIdle();
    // Each runner command is awaited before the next step starts.
    EXPECT_EQ(systemCommands, std::vector<SystemCommand>{SystemCommand::volumeUp});
    main.advance(16 * 50ms);
    main.runUntilIdle();
    EXPECT_TRUE(handle.isFinished());
    std::vector<SystemCommand> expectedRunner(commands.begin(), commands.begin() + 16);
    EXPECT_EQ(systemCommands, expectedRunner);
    EXPECT_EQ(called, (std::vector<std::string>{"palette", "clipboard", "radial", "tile", "pin", "dimmer", "voice"}));
    EXPECT_TRUE(notices.empty());  // nothing was recognised
}

TEST_F(ExecutorStory, RecognisedTextShowsItsCharacterCountAndNothingRecognisedShowsNothing) {
    struct Case {
        std::optional<std::string> recognized;
        std::vector<Notice> expected;
    };
    for (const auto& c : {
             Case{"héllo 👍🏽", {{"OCR Copied", "7 chars", "text.viewfinder"}}},
             Case{"", {}},
             Case{std::nullopt, {}},
         }) {
        notices.clear();
        recognizedText = c.recognized;
        TaskHandle handle = start(executor->executeAction(ActionKind::systemCommand(SystemCommand::screenshotOCR)));
        main.advance(50ms);
        EXPECT_TRUE(handle.isFinished());
        EXPECT_EQ(notices, c.expected);
    }
}

TEST_F(ExecutorStory, AbsentHooksAndAnAbsentCommandRunnerMakeTheirStepsDoNothing) {
    executor = std::make_unique<ActionExecutor>(desktop.ports(), main, environment, SystemCommandRunner{});
    runSteps({
        step(ActionKind::snapWindow(SnapLayout::maximize)),
        step(ActionKind::restoreWorkspace("Desk")),
        step(ActionKind::systemCommand(SystemCommand::openQuickPalette)),
        step(ActionKind::systemCommand(SystemCommand::volumeUp)),
        step(ActionKind::showHUD("Hi")),
        step(ActionKind::typeText("next")),
    });
    EXPECT_EQ(typed(), "next");
}

TEST_F(ExecutorStory, SnapAndWorkspaceHooksGetTheirPayloadAsStored) {
    std::vector<std::string> calls;
    auto hooks = executor->hooks();
    hooks.onSnapWindow = [&](SnapLayout layout) { calls.push_back(std::string(rawValue(layout))); };
    hooks.onRestoreWorkspace = [&](const std::string& name) { calls.push_back(name); };
    executor->setHooks(hooks);
    runSteps({step(ActionKind::setVariable("w", "x")), step(ActionKind::snapWindow(SnapLayout::almostMaximize)),
              step(ActionKind::restoreWorkspace("Desk {{var:w}}"))});
    EXPECT_EQ(calls, (std::vector<std::string>{"almostMaximize", "Desk {{var:w}}"}));
}

TEST_F(ExecutorStory, AHookThatReplacesTheHooksWhileItRunsFinishesSafely) {
    int snaps = 0;
    auto hooks = executor->hooks();
    hooks.onSnapWindow = [this, &snaps](SnapLayout) {
        executor->setHooks({});  // destroys the stored callback while this one runs
        ++snaps;
    };
    executor->setHooks(hooks);
    runSteps({step(ActionKind::snapWindow(SnapLayout::leftHalf)), step(ActionKind::snapWindow(SnapLayout::leftHalf)),
              step(ActionKind::typeText("z"))});
    EXPECT_EQ(snaps, 1);
    EXPECT_EQ(typed(), "z");
}

TEST_F(ExecutorStory, ShowHUDInterpolatesTitleAndSubtitleButNotTheSymbol) {
    runSteps({step(ActionKind::setVariable("n", "3")),
              step(ActionKind::showHUD("{{var:n}} done", "of {{var:n}}", "{{var:n}}")),
              step(ActionKind::showHUD("plain"))});
    EXPECT_EQ(notices, (std::vector<Notice>{{"3 done", "of 3", "{{var:n}}"}, {"plain", std::nullopt, std::nullopt}}));
}

TEST_F(ExecutorStory, OnActionExecutedSeesEachActionBeforeInterpolationNestedOnesIncluded) {
    std::vector<ActionKind> seen;
    auto hooks = executor->hooks();
    hooks.onActionExecuted = [&](const ActionKind& action) { seen.push_back(action); };
    executor->setHooks(hooks);
    auto conditional =
        ActionKind::conditional(ConditionKind::variableEquals("x", ""), {step(ActionKind::typeText("{{var:y}}"))},
                                {step(ActionKind::typeText("no"))});
    runSteps({step(ActionKind::setVariable("y", "1")), step(conditional)});
    EXPECT_EQ(seen, (std::vector<ActionKind>{ActionKind::setVariable("y", "1"), conditional,
                                             ActionKind::typeText("{{var:y}}")}));
    EXPECT_EQ(typed(), "1");
}

// --- variables

TEST_F(ExecutorStory, ShellOutputIsTrimmedIntoLastOutputAndAnEmptyOutputKeepsTheOldValue) {
    desktop.processRunner().install("/bin/zsh", [](const ProcessRequest& request) {
        const std::string& command = request.arguments.at(1);
        if (command == "say") return SimulatedProcess::exits(0, "  word \n");
        if (command == "only-errors") return SimulatedProcess::exits(2, "", "\toops\n");
        if (command == "not-utf8") return SimulatedProcess::exits(0, "\xFF\xFE");
        return SimulatedProcess::exits(0, "");
    });
    runSteps({
        step(ActionKind::shellScript("say", "")),
        step(ActionKind::setVariable("v", "{{var:lastOutput}}!")),
        step(ActionKind::shellScript("quiet", "")),
        step(ActionKind::typeText("{{var:v}}")),
        step(ActionKind::shellScript("not-utf8", "")),
        step(ActionKind::typeText("/{{var:lastOutput}}/")),
        step(ActionKind::shellScript("only-errors", "")),
        step(ActionKind::typeText("{{var:lastOutput}}")),
    });
    EXPECT_EQ(typed(), "word!/word/oops");
    auto requests = processRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"-c", "say"}));
    EXPECT_EQ(requests[0].output, ProcessOutput::standardOutputAndError);
}

TEST_F(ExecutorStory, ShellStepsSeeTheVariablesAsEnvironmentVariablesAndTheirCommandInterpolated) {
    desktop.processRunner().install("/bin/zsh", SimulatedProcess::exits(0, ""));
    runSteps({
        step(ActionKind::setVariable("v", "word!")),
        step(ActionKind::setVariable("my-name", "skipped")),
        step(ActionKind::setVariable("", "skipped")),
        step(ActionKind::setVariable("nul", std::string("a\0b", 3))),
        step(ActionKind::shellScript("echo {{var:v}} {{var:unset}}", "")),
    });
    auto requests = processRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"-c", "echo word! {{var:unset}}"}));
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(requests[0].environment, (Pairs{{"CVN_VAR_v", "word!"}}));
}

TEST_F(ExecutorStory, AStepWithoutAShellTriesZshThenTheLoginShellThenSh) {
    struct Case {
        const char* name;
        std::vector<std::string> installed;
        std::optional<std::string> loginShell;
        std::string stepShell;
        std::vector<std::string> tried;
        std::string lastOutput;
    };
    const std::vector<Case> cases = {
        {"zsh installed", {"/bin/zsh", "/bin/sh"}, "/bin/bash", "", {"/bin/zsh"}, "/bin/zsh"},
        {"login shell", {"/bin/bash", "/bin/sh"}, "/bin/bash", "", {"/bin/zsh", "/bin/bash"}, "/bin/bash"},
        {"relative login shell", {"/bin/sh"}, "bash", "", {"/bin/zsh", "/bin/sh"}, "/bin/sh"},
        {"no login shell", {"/bin/sh"}, std::nullopt, "", {"/bin/zsh", "/bin/sh"}, "/bin/sh"},
        {"login shell is sh", {}, "/bin/sh", "", {"/bin/zsh", "/bin/sh"}, "<unset>"},
        {"the step's own shell",
         {"/bin/zsh", "/usr/bin/fish"},
         "/bin/bash",
         "/usr/bin/fish",
         {"/usr/bin/fish"},
         "/usr/bin/fish"},
        {"the step's own shell missing", {"/bin/zsh", "/bin/sh"}, std::nullopt, "/bin/dash", {"/bin/dash"}, "<unset>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimulatedDesktop story(main);
        MapEnvironment env;
        if (c.loginShell) env.set("SHELL", *c.loginShell);
        for (const auto& path : c.installed)
            story.processRunner().install(path,
                                          [path](const ProcessRequest&) { return SimulatedProcess::exits(0, path); });
        ActionExecutor runner(story.ports(), main, env, {});
        TaskHandle handle = spawn(main, runner.executeAction(ActionKind::shellScript("echo $0", c.stepShell)));
        main.runUntilIdle();
        EXPECT_TRUE(handle.isFinished());
        std::vector<std::string> tried;
        for (const auto& request : story.processRunner().requests()) tried.push_back(request.executable);
        EXPECT_EQ(tried, c.tried);
        auto variables = runner.variables();
        EXPECT_EQ(variables.count("lastOutput") ? variables["lastOutput"] : "<unset>", c.lastOutput);
    }
}

TEST_F(ExecutorStory, InterpolationReplacesEveryOccurrenceLiterallyAndLeavesUnknownTokens) {
    executor->setVariables({{"a", "{{var:b}}"}, {"b", "B"}, {"x", "1"}, {"X", "2"}});
    // Names are visited in order here: a before b, so a's value is replaced again.
    EXPECT_EQ(executor->interpolateVariables("{{var:a}}"), "B");
    EXPECT_EQ(executor->interpolateVariables("{{var:x}}{{var:X}}{{var:x}} {{var:y}} {{var:x"), "121 {{var:y}} {{var:x");
    EXPECT_EQ(executor->interpolateVariables("{{VAR:x}} { {var:x}}"), "{{VAR:x}} { {var:x}}");
    EXPECT_EQ(executor->interpolateVariables(""), "");
}

TEST_F(ExecutorStory, PipelinesInterleaveAtTheirWaitsAndShareVariables) {
    desktop.processRunner().install("/bin/zsh", SimulatedProcess::running());
    TaskHandle first = start(executor->executeSteps(
        {step(ActionKind::shellScript("slow", "")), step(ActionKind::typeText("[{{var:who}}]"))}));
    TaskHandle second = start(
        executor->executeSteps({step(ActionKind::setVariable("who", "second")), step(ActionKind::typeText("2"))}));
    main.runUntilIdle();
    EXPECT_TRUE(second.isFinished());
    EXPECT_FALSE(first.isFinished());
    EXPECT_EQ(typed(), "2");
    ASSERT_TRUE(desktop.processRunner().finishNext(SimulatedProcess::exits(0, "")));
    main.runUntilIdle();
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(typed(), "2[second]");
}

// --- scripts and processes

TEST_F(ExecutorStory, JxaRunsOsascriptWithItsSourceAndKeepsOnlyStandardOutput) {
    runSteps({step(ActionKind::setVariable("lastOutput", "before")), step(ActionKind::jxaScript("1+1"))});
    EXPECT_EQ(variable("lastOutput"), "before");  // osascript is not there: the step fails quietly
    desktop.processRunner().install("/usr/bin/osascript", [](const ProcessRequest& request) {
        if (request.arguments.back() == "throw") return SimulatedProcess::exits(1, "", "Error: thrown\n");
        return SimulatedProcess::exits(0, " 2\n", "warning\n");
    });
    runSteps({step(ActionKind::setVariable("n", "1")), step(ActionKind::jxaScript("{{var:n}}+1"))});
    EXPECT_EQ(variable("lastOutput"), "2");
    runSteps({step(ActionKind::jxaScript("throw"))});
    EXPECT_EQ(variable("lastOutput"), "2");
    auto requests = processRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].executable, "/usr/bin/osascript");
    EXPECT_EQ(requests[1].arguments, (std::vector<std::string>{"-l", "JavaScript", "-e", "1+1"}));
    EXPECT_EQ(requests[1].output, ProcessOutput::standardOutput);
    EXPECT_TRUE(requests[1].environment.empty());
}

TEST_F(ExecutorStory, RunShortcutQuotesTheNameForZshAndDiscardsTheOutput) {
    desktop.processRunner().install("/bin/zsh", SimulatedProcess::exits(1, "no such shortcut"));
    runSteps({step(ActionKind::setVariable("lastOutput", "kept")), step(ActionKind::runShortcut("a'b {{var:x}}"))});
    auto requests = processRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].executable, "/bin/zsh");
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"-c", "/usr/bin/shortcuts run 'a'\\''b {{var:x}}'"}));
    EXPECT_EQ(variable("lastOutput"), "kept");
}

TEST_F(ExecutorStory, AppleScriptRunsOffTheMainExecutorAndItsResultIsDiscarded) {
    // Without a script host that runs scripts (as on Linux), the step ends at once.
    runSteps({step(ActionKind::appleScript("beep")), step(ActionKind::typeText("a"))});
    EXPECT_EQ(typed(), "a");
    std::atomic<bool> ranOnMain{true};
    desktop.scriptHost().setHandler([&](std::string_view) -> Result<std::optional<std::string>> {
        ranOnMain = main.isCurrent();
        return std::optional<std::string>("result");
    });
    TaskHandle handle = start(
        executor->executeSteps({step(ActionKind::setVariable("s", "hello")),
                                step(ActionKind::appleScript("say \"{{var:s}}\"")), step(ActionKind::typeText("b"))}));
    EXPECT_TRUE(main.runUntil([&] { return handle.isFinished(); }, 10s));
    EXPECT_FALSE(ranOnMain);
    EXPECT_EQ(desktop.scriptHost().sources(), std::vector<std::string>{"say \"hello\""});
    EXPECT_EQ(typed(), "ab");
    EXPECT_EQ(variable("lastOutput"), "<unset>");
}

TEST_F(ExecutorStory, OpenURLOpensTheInterpolatedURLWhenItParses) {
    runSteps({step(ActionKind::setVariable("q", "cats")),
              step(ActionKind::openURL("https://example.com/search?q={{var:q}}")),
              step(ActionKind::openURL("https://example.com/a b")), step(ActionKind::openURL("https://exa\nmple.com/")),
              step(ActionKind::openURL("")), step(ActionKind::typeText("next"))});
    EXPECT_EQ(desktop.openedURLs(),
              (std::vector<std::string>{"https://example.com/search?q=cats", "https://example.com/a%20b"}));
    EXPECT_EQ(typed(), "next");
}

// --- web requests on the simulated client

TEST_F(ExecutorStory, WebhookMethodsAreUpperCasedAndAnythingButATokenIsSentAsPost) {
    desktop.httpClient().setHandler([](const HttpRequest&) { return sim::SimulatedHttpClient::ok(200, ""); });
    struct Case {
        std::string method;
        std::string sent;
    };
    const std::vector<Case> cases = {
        {"get", "GET"},       {"", "POST"},    {"GE T", "POST"},           {"patch", "PATCH"},
        {"PO\r\nST", "POST"}, {"Dél", "POST"}, {"x-Custom!", "X-CUSTOM!"},
    };
    std::vector<ActionStep> steps;
    for (const auto& c : cases) steps.push_back(step(ActionKind::httpWebhook("http://127.0.0.1:9/hook", c.method)));
    runSteps(steps);
    auto requests = desktop.httpClient().requests();
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(requests[i].method, cases[i].sent) << cases[i].method;
        EXPECT_EQ(requests[i].timeout, 10s);
    }
}

TEST_F(ExecutorStory, AWebhookBodyIsJsonOnlyWhenNotEmptyAndItAndTheURLAreInterpolated) {
    desktop.httpClient().setHandler([](const HttpRequest&) { return sim::SimulatedHttpClient::ok(500, "no"); });
    runSteps({step(ActionKind::setVariable("id", "42")),
              step(ActionKind::httpWebhook("http://127.0.0.1:9/item/{{var:id}}", "put", R"({"id":{{var:id}}})")),
              step(ActionKind::httpWebhook("http://127.0.0.1:9/empty", "post", "")),
              step(ActionKind::httpWebhook("http://127.0.0.1:9/none", "post")),
              step(ActionKind::httpWebhook("http://exa mple\n.com/", "post", "x")),
              step(ActionKind::typeText("done"))});
    auto requests = desktop.httpClient().requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].url, "http://127.0.0.1:9/item/42");
    EXPECT_EQ(requests[0].body, std::optional<std::string>(R"({"id":42})"));
    EXPECT_EQ(requests[0].headers, (HttpHeaders{{"Content-Type", "application/json"}}));
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(requests[i].body, std::nullopt);
        EXPECT_TRUE(requests[i].headers.empty());
    }
    EXPECT_EQ(typed(), "done");
}

TEST_F(ExecutorStory, AWebhookThatTimesOutEndsItsStepWhileTheMainExecutorStaysFree) {
    TaskHandle hook = start(executor->executeSteps(
        {step(ActionKind::httpWebhook("http://127.0.0.1:9/slow", "")), step(ActionKind::typeText("after"))}));
    main.runUntilIdle();
    ASSERT_EQ(desktop.httpClient().pendingCount(), 1u);
    EXPECT_EQ(desktop.httpClient().requests().at(0).timeout, 10s);
    run(executor->executeAction(ActionKind::typeText("free ")));
    EXPECT_FALSE(hook.isFinished());
    ASSERT_TRUE(desktop.httpClient().completeNext(fail(HttpError{HttpErrorKind::timedOut, "Timed out."})));
    main.runUntilIdle();
    EXPECT_TRUE(hook.isFinished());
    EXPECT_EQ(typed(), "free after");
}

// --- delays

TEST_F(ExecutorStory, ADelayHoldsItsPipelineOnTheContinuousClockAndNotTheMainExecutor) {
    TaskHandle handle =
        start(executor->executeSteps({step(ActionKind::delay(1500)), step(ActionKind::typeText("late"))}));
    main.runUntilIdle();
    run(executor->executeAction(ActionKind::typeText("free ")));
    main.advance(1499ms);
    EXPECT_EQ(typed(), "free ");
    // A machine sleep counts towards it.
    main.suspend(1ms);
    EXPECT_TRUE(handle.isFinished());
    EXPECT_EQ(typed(), "free late");
}

TEST_F(ExecutorStory, ADelaySpansAMachineSleep) {
    TaskHandle handle =
        start(executor->executeSteps({step(ActionKind::delay(60'000)), step(ActionKind::typeText("x"))}));
    main.runUntilIdle();
    main.virtualClock().suspend(90s);
    main.runUntilIdle();
    EXPECT_TRUE(handle.isFinished());
    EXPECT_EQ(typed(), "x");
}

TEST_F(ExecutorStory, ZeroAndNegativeDelaysContinueAtOnce) {
    runSteps({step(ActionKind::delay(0)), step(ActionKind::delay(-5)), step(ActionKind::typeText("now"))});
    EXPECT_EQ(typed(), "now");
    EXPECT_EQ(main.activeTimerCount(), 0u);
}

TEST_F(ExecutorStory, ACancelledDelayEndsEarlyWithoutErrorAndTheNextStepRuns) {
    const Duration started = main.clock().now(ClockKind::continuous);
    TaskHandle handle = start(executor->executeSteps(
        {step(ActionKind::delay(std::numeric_limits<std::int64_t>::max())), step(ActionKind::typeText("next"))}));
    main.advance(2s);
    EXPECT_EQ(typed(), "");
    handle.cancel();
    main.runUntilIdle();
    EXPECT_TRUE(handle.isFinished());
    EXPECT_EQ(typed(), "next");
    EXPECT_EQ(main.clock().now(ClockKind::continuous) - started, 2s);
}

// --- conditions and branches

TEST_F(ExecutorStory, ConditionsAnswerFromTheDesktopAndTheVariables) {
    executor->setVariables({{"mode", "Work"}, {"empty", ""}});
    ProcessId app = desktop.launch({.identity = {"com.Example.Mail", "Mail"}});
    struct Case {
        const char* name;
        ConditionKind condition;
        bool expected;
    };
    const std::vector<Case> before = {
        {"no app in front compares the empty text", ConditionKind::frontmostAppEquals(""), true},
        {"no app in front", ConditionKind::frontmostAppEquals("com.example.mail"), false},
        {"zero screens needed", ConditionKind::displayCountAtLeast(0), true},
        {"negative", ConditionKind::displayCountAtLeast(-3), true},
        {"one screen", ConditionKind::displayCountAtLeast(1), true},
        {"two screens", ConditionKind::displayCountAtLeast(2), false},
        {"light", ConditionKind::isDarkMode(false), true},
        {"not dark", ConditionKind::isDarkMode(true), false},
        {"unknown power is not battery", ConditionKind::isOnBattery(false), true},
        {"unset equals empty", ConditionKind::variableEquals("never", ""), true},
        {"unset is not text", ConditionKind::variableEquals("never", "x"), false},
        {"equal", ConditionKind::variableEquals("mode", "Work"), true},
        {"case matters", ConditionKind::variableEquals("mode", "work"), false},
        {"contains", ConditionKind::variableContains("mode", "or"), true},
        {"contains is case-sensitive", ConditionKind::variableContains("mode", "OR"), false},
        {"unset contains the empty text", ConditionKind::variableContains("never", ""), true},
        {"name is not interpolated", ConditionKind::variableEquals("{{var:mode}}", ""), true},
    };
    for (const auto& c : before) EXPECT_EQ(executor->evaluateCondition(c.condition), c.expected) << c.name;

    desktop.bringToFront(app);
    desktop.addScreen({.number = std::nullopt,
                       .stableIdentifier = std::nullopt,
                       .frame = {{1440, 0}, {1920, 1080}},
                       .visibleFrame = {{1440, 0}, {1920, 1050}}});
    desktop.setDarkAppearance(true);
    desktop.powerSource().setOnBattery(true);
    main.runUntilIdle();
    const std::vector<Case> after = {
        {"other case", ConditionKind::frontmostAppEquals("com.example.MAIL"), true},
        {"other app", ConditionKind::frontmostAppEquals("com.example.mai"), false},
        {"two screens now", ConditionKind::displayCountAtLeast(2), true},
        {"dark", ConditionKind::isDarkMode(true), true},
        {"battery", ConditionKind::isOnBattery(true), true},
        {"not on power", ConditionKind::isOnBattery(false), false},
    };
    for (const auto& c : after) EXPECT_EQ(executor->evaluateCondition(c.condition), c.expected) << c.name;
}

TEST_F(ExecutorStory, AConditionalReportsTheNestedStepsFromExecuteStepsAndTakesTheChosenBranch) {
    auto a = step(ActionKind::typeText("a"));
    auto b = step(ActionKind::typeText("b"));
    auto skipped = step(ActionKind::typeText("!"), false);
    auto c = step(ActionKind::typeText("c"));
    auto otherwise = step(ActionKind::typeText("e"));
    auto branch =
        step(ActionKind::conditional(ConditionKind::variableContains("flag", "on"), {b, skipped, c}, {otherwise}));
    std::vector<Uuid> progress;
    runSteps({a, branch}, [&](const Uuid& id) { progress.push_back(id); });
    EXPECT_EQ(progress, (std::vector<Uuid>{a.id, branch.id, otherwise.id}));
    progress.clear();
    executor->setVariables({{"flag", "turned on"}});
    run(executor->executeAction(branch.action, [&](const Uuid& id) { progress.push_back(id); }));
    EXPECT_EQ(progress, (std::vector<Uuid>{b.id, c.id}));
    EXPECT_EQ(typed(), "aebc");

    // From a rule there is no progress to report; the branch still runs.
    TriggerRule rule;
    rule.steps = {branch};
    rule.showHUDFeedback = false;
    run(executor->executeRule(rule, true));
    EXPECT_EQ(typed(), "aebcbc");
}

TEST_F(ExecutorStory, ConditionalsRunToTheDeepestNestingADocumentCanHoldAndNoDeeper) {
    auto nested = [](int levels) {
        ActionKind action = ActionKind::typeText("deep");
        for (int i = 0; i < levels; ++i)
            action = ActionKind::conditional(ConditionKind::displayCountAtLeast(0), {step(action)}, {});
        return action;
    };
    run(executor->executeAction(nested(ActionKind::kMaxConditionalNesting)));
    EXPECT_EQ(typed(), "deep");
    run(executor->executeAction(nested(ActionKind::kMaxConditionalNesting + 1)));
    EXPECT_EQ(typed(), "deep");
}

// --- threads and lifetime

TEST_F(ExecutorStory, AnExecutionAwaitedOnAnotherExecutorRunsOnTheMainOne) {
    ManualExecutor other;
    bool onMain = false;
    auto hooks = executor->hooks();
    hooks.onSnapWindow = [&](SnapLayout) { onMain = main.isCurrent(); };
    executor->setHooks(hooks);
    TaskHandle handle = spawn(other, executor->executeAction(ActionKind::snapWindow(SnapLayout::leftHalf)));
    other.runUntilIdle();
    main.runUntilIdle();
    EXPECT_TRUE(handle.isFinished());
    EXPECT_TRUE(onMain);
}

TEST_F(ExecutorStory, APipelineWhoseExecutorIsGoneStopsAtItsWait) {
    TaskHandle handle =
        start(executor->executeSteps({step(ActionKind::delay(100)), step(ActionKind::typeText("orphan"))}));
    main.runUntilIdle();
    executor.reset();
    main.advance(100ms);
    EXPECT_TRUE(handle.isFinished());
    EXPECT_EQ(typed(), "");
}

}  // namespace
}  // namespace cvn
