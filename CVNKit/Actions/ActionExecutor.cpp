#include "CVNKit/Actions/ActionExecutor.hpp"

#include <algorithm>
#include <utility>

#include "CVNKit/Actions/AXMenuActions.hpp"
#include "CVNKit/Actions/AppActions.hpp"
#include "CVNKit/Actions/PowerStateHelper.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Platform/HttpTask.hpp"
#include "CVNKit/Platform/ProcessTask.hpp"

namespace cvn {

struct ActionExecutor::Core {
    Core(const Ports& p, Executor& e, const Environment& env, SystemCommandRunner runner)
        : ports(p), mainExecutor(e), environment(env), runSystemCommand(std::move(runner)) {}

    Ports ports;
    Executor& mainExecutor;
    const Environment& environment;
    SystemCommandRunner runSystemCommand;
    ActionExecutionHooks hooks;
    ActionVariables variables;
};

namespace {

using Core = ActionExecutor::Core;
using WeakCore = std::weak_ptr<Core>;
using EnvironmentAdditions = std::vector<std::pair<std::string, std::string>>;

// Called through a copy, so a hook that replaces the hooks does not destroy itself while it runs.
template <class Hook, class... Args>
void callHook(const Hook& hook, Args&&... args) {
    if (!hook) return;
    Hook copy = hook;
    copy(std::forward<Args>(args)...);
}

std::string interpolate(std::string_view text, const ActionVariables& variables) {
    std::string result(text);
    if (result.find("{{var:") == std::string::npos) return result;
    for (const auto& [name, value] : variables) {
        const std::string token = "{{var:" + name + "}}";
        std::size_t found = result.find(token);
        if (found == std::string::npos) continue;
        std::string replaced;
        std::size_t from = 0;
        for (; found != std::string::npos; found = result.find(token, from)) {
            replaced.append(result, from, found - from);
            replaced += value;
            from = found + token.size();
        }
        replaced.append(result, from);
        result = std::move(replaced);
    }
    return result;
}

std::string variableValue(const ActionVariables& variables, const std::string& name) {
    auto found = variables.find(name);
    return found == variables.end() ? std::string() : found->second;
}

bool evaluate(Core& core, const ConditionKind& condition) {
    if (const auto* c = condition.as<ConditionKind::FrontmostAppEquals>()) {
        auto front = core.ports.workspace.frontmostApplication();
        std::string frontID = front ? front->identity.bundleIdentifier.value_or("") : "";
        return unicode::caseInsensitiveEqual(frontID, c->bundleID);
    }
    if (const auto* c = condition.as<ConditionKind::DisplayCountAtLeast>())
        return static_cast<std::int64_t>(core.ports.displays.screens().size()) >= c->count;
    if (const auto* c = condition.as<ConditionKind::IsDarkMode>())
        return core.ports.workspace.isDarkAppearance().value_or(false) == c->dark;
    if (const auto* c = condition.as<ConditionKind::IsOnBattery>())
        return PowerStateHelper::isOnBattery(core.ports.powerSource) == c->onBattery;
    if (const auto* c = condition.as<ConditionKind::VariableEquals>())
        return variableValue(core.variables, c->name) == c->expected;
    if (const auto* c = condition.as<ConditionKind::VariableContains>())
        return variableValue(core.variables, c->name).find(c->substring) != std::string::npos;
    return false;
}

// --- processes

// The variables a shell step sees in its environment. Names that are not portable environment names, and values
// no environment can carry, are left out.
EnvironmentAdditions variableEnvironment(const ActionVariables& variables) {
    EnvironmentAdditions additions;
    for (const auto& [name, value] : variables) {
        bool portableName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (!portableName || value.find('\0') != std::string::npos) continue;
        additions.emplace_back(std::string(ActionExecutor::kVariableEnvironmentPrefix) + name, value);
    }
    return additions;
}

// The shells a step tries, in order: its own alone, or the preferred one, the login shell and the fallback.
std::vector<std::string> shellCandidates(const std::string& shell, const Environment& environment) {
    if (!shell.empty()) return {shell};
    std::vector<std::string> candidates{std::string(ActionExecutor::kPreferredShell)};
    if (auto login = environment.get("SHELL"); login && login->front() == '/') candidates.push_back(*login);
    candidates.emplace_back(ActionExecutor::kFallbackShell);
    std::vector<std::string> unique;
    for (auto& candidate : candidates)
        if (std::find(unique.begin(), unique.end(), candidate) == unique.end()) unique.push_back(std::move(candidate));
    return unique;
}

std::optional<std::string> decodedOutput(const std::string& bytes) {
    if (!unicode::isValidUtf8(bytes)) return std::nullopt;
    return unicode::trimmedWhiteSpace(bytes);
}

// What a step runs: the first of `executables` that starts, with the same arguments.
struct ProcessPlan {
    std::vector<std::string> executables;
    std::vector<std::string> arguments;
    ProcessOutput output = ProcessOutput::standardOutputAndError;
    EnvironmentAdditions environment;
};

// The trimmed output, or nothing when no executable started, the run was cancelled or the output is not UTF-8.
// The exit status does not matter.
Task<std::optional<std::string>> runForOutput(ProcessRunner* runner, ProcessPlan plan) {
    for (auto& executable : plan.executables) {
        ProcessRequest request{std::move(executable), plan.arguments, plan.output, plan.environment};
        ProcessResult result = co_await awaitProcess(*runner, std::move(request));
        if (result) co_return decodedOutput(result->output);
        if (result.error().kind != ProcessErrorKind::startFailed) co_return std::nullopt;
    }
    co_return std::nullopt;
}

// Quoted for a POSIX shell: a single-quoted word whose quotes are closed, escaped and reopened.
std::string shortcutCommand(std::string_view name) {
    std::string command = "/usr/bin/shortcuts run '";
    for (char c : name) {
        if (c == '\'')
            command += "'\\''";
        else
            command += c;
    }
    return command + "'";
}

// --- web

bool isTokenCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Upper-cased; POST when empty, and when it is not an HTTP token, which would break the request line.
std::string webhookMethod(std::string_view method) {
    if (method.empty() || !std::all_of(method.begin(), method.end(), isTokenCharacter)) return "POST";
    std::string upper(method);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

// The URL as the desktop and the HTTP client take it; nothing when the text is not one.
std::optional<std::string> parsedURL(std::string_view text) {
    auto components = UrlComponents::parse(text);
    if (!components) return std::nullopt;
    auto url = components->string();
    if (!url || url->empty()) return std::nullopt;
    return url;
}

std::optional<HttpRequest> webhookRequest(std::string_view urlText, std::string_view method,
                                          std::optional<std::string> body) {
    auto url = parsedURL(urlText);
    if (!url) return std::nullopt;
    HttpRequest request;
    request.url = std::move(*url);
    request.method = webhookMethod(method);
    request.timeout = ActionExecutor::kWebhookTimeout;
    if (body && !body->empty()) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(body);
    }
    return request;
}

// --- pipelines

// A value no delay passes, so its deadline cannot overflow.
constexpr std::int64_t kLongestDelayMilliseconds =
    std::chrono::duration_cast<std::chrono::milliseconds>(Duration::max() / 4).count();

Task<> runAction(WeakCore weak, ActionKind action, StepProgress progress, int enclosingConditionals);

Task<> runSteps(WeakCore weak, std::vector<ActionStep> steps, StepProgress progress, int enclosingConditionals) {
    for (auto& step : steps) {
        if (weak.expired()) co_return;
        if (!step.isEnabled) continue;
        callHook(progress, step.id);
        co_await runAction(weak, std::move(step.action), progress, enclosingConditionals);
    }
}

void runApplicationCommand(Core& core, SystemCommand command) {
    const ActionExecutionHooks& h = core.hooks;
    switch (command) {
        case SystemCommand::openQuickPalette:
            return callHook(h.onOpenQuickPalette);
        case SystemCommand::openClipboardHistory:
            return callHook(h.onOpenClipboardHistory);
        case SystemCommand::showRadialMenu:
            return callHook(h.onShowRadialMenu);
        case SystemCommand::tileCurrentDisplay:
            return callHook(h.onTileCurrentDisplay);
        case SystemCommand::pinScreenReference:
            return callHook(h.onPinScreenReference);
        case SystemCommand::toggleFocusDimmer:
            return callHook(h.onToggleFocusDimmer);
        case SystemCommand::toggleVoiceCommand:
            return callHook(h.onToggleVoiceCommand);
        default:
            return;
    }
}

void showRecognizedText(Core& core, const std::string& text) {
    callHook(core.hooks.onShowHUD, std::string("OCR Copied"),
             std::optional<std::string>(std::to_string(unicode::graphemeCount(text)) + " chars"),
             std::optional<std::string>("text.viewfinder"));
}

void showRuleFeedback(Core& core, const TriggerRule& rule) {
    std::string symbol = rule.steps.empty() ? "bolt.fill" : std::string(rule.steps.front().action.sfSymbol());
    callHook(core.hooks.onShowHUD, rule.name, std::optional<std::string>(rule.trigger.summaryTitle()),
             std::optional<std::string>(std::move(symbol)));
}

void storeOutput(Core& core, const std::optional<std::string>& output) {
    if (output && !output->empty()) core.variables[std::string(ActionExecutor::kLastOutputVariable)] = *output;
}

ProcessPlan shellPlan(const Core& core, const ActionKind::ShellScript& step) {
    return {shellCandidates(step.shell, core.environment),
            {"-c", interpolate(step.command, core.variables)},
            ProcessOutput::standardOutputAndError,
            variableEnvironment(core.variables)};
}

ProcessPlan jxaPlan(const Core& core, const ActionKind::JxaScript& step) {
    return {{"/usr/bin/osascript"},
            {"-l", "JavaScript", "-e", interpolate(step.source, core.variables)},
            ProcessOutput::standardOutput,
            {}};
}

ProcessPlan shortcutPlan(const ActionKind::RunShortcut& step) {
    return {{std::string(ActionExecutor::kPreferredShell)},
            {"-c", shortcutCommand(step.name)},
            ProcessOutput::standardOutputAndError,
            {}};
}

std::optional<HttpRequest> webhookRequest(const Core& core, const ActionKind::HttpWebhook& step) {
    std::optional<std::string> body;
    if (step.body) body = interpolate(*step.body, core.variables);
    return webhookRequest(interpolate(step.url, core.variables), step.method, std::move(body));
}

// A script may wait or ask the user for as long as it likes: never on the main executor. Built outside the coroutine,
// which would mislay the closure's captured text.
auto runScriptInBackground(ScriptHost* host, std::string source) {
    return runBlocking([host, source = std::move(source)] { static_cast<void>(host->runAppleScript(source)); });
}

// The steps that end without waiting; false for the others.
bool performAtOnce(Core& core, const ActionKind& action) {
    const ActionVariables& variables = core.variables;
    if (const auto* a = action.as<ActionKind::SendShortcut>()) {
        AppActions::postShortcut(core.ports.inputTap, a->shortcut);
    } else if (const auto* a = action.as<ActionKind::TypeText>()) {
        AppActions::typeText(core.ports.inputTap, interpolate(a->text, variables));
    } else if (const auto* a = action.as<ActionKind::SystemCommand>()) {
        if (!isHandledByApplication(a->command)) return false;
        runApplicationCommand(core, a->command);
    } else if (const auto* a = action.as<ActionKind::SnapWindow>()) {
        callHook(core.hooks.onSnapWindow, a->layout);
    } else if (const auto* a = action.as<ActionKind::RestoreWorkspace>()) {
        callHook(core.hooks.onRestoreWorkspace, a->name);
    } else if (const auto* a = action.as<ActionKind::LaunchApp>()) {
        AppActions::handleAppAction(core.ports.workspace, a->bundleID, a->appName, a->mode);
    } else if (const auto* a = action.as<ActionKind::TriggerMenuItem>()) {
        static_cast<void>(AXMenuActions::triggerMenuItem(core.ports.accessibility, core.ports.workspace, a->path));
    } else if (const auto* a = action.as<ActionKind::OpenURL>()) {
        if (auto url = parsedURL(interpolate(a->url, variables))) static_cast<void>(core.ports.workspace.openURL(*url));
    } else if (const auto* a = action.as<ActionKind::ShowHUD>()) {
        std::optional<std::string> subtitle;
        if (a->subtitle) subtitle = interpolate(*a->subtitle, variables);
        callHook(core.hooks.onShowHUD, interpolate(a->title, variables), subtitle, a->sfSymbol);
    } else if (const auto* a = action.as<ActionKind::SetVariable>()) {
        std::string value = interpolate(a->value, variables);
        core.variables[a->name] = std::move(value);
    } else if (const auto* a = action.as<ActionKind::Delay>()) {
        if (a->milliseconds >= 1) return false;
    } else if (action.is<ActionKind::AppleScript>()) {
        if (core.ports.scriptHost.capabilities().runsScripts) return false;
    } else {
        return false;
    }
    return true;
}

// `core` is held only between waits: a pipeline whose executor went away while it waited stops there.
Task<> runAction(WeakCore weak, ActionKind action, StepProgress progress, int enclosingConditionals) {
    std::shared_ptr<Core> core = weak.lock();
    if (!core) co_return;
    callHook(core->hooks.onActionExecuted, action);
    if (performAtOnce(*core, action)) co_return;

    if (const auto* a = action.as<ActionKind::SystemCommand>()) {
        const SystemCommand command = a->command;
        SystemCommandRunner runner = core->runSystemCommand;
        if (!runner) co_return;
        Ports ports = core->ports;  // in this frame: the command's task may hold on to it
        Executor* mainExecutor = &core->mainExecutor;
        core.reset();
        std::optional<std::string> recognized = co_await runner(ports, *mainExecutor, command);
        core = weak.lock();
        if (core && command == SystemCommand::screenshotOCR && recognized && !recognized->empty())
            showRecognizedText(*core, *recognized);
    } else if (const auto* a = action.as<ActionKind::ShellScript>()) {
        ProcessPlan plan = shellPlan(*core, *a);
        ProcessRunner* runner = &core->ports.processRunner;
        core.reset();
        std::optional<std::string> output = co_await runForOutput(runner, std::move(plan));
        core = weak.lock();
        if (core) storeOutput(*core, output);
    } else if (const auto* a = action.as<ActionKind::JxaScript>()) {
        ProcessPlan plan = jxaPlan(*core, *a);
        ProcessRunner* runner = &core->ports.processRunner;
        core.reset();
        std::optional<std::string> output = co_await runForOutput(runner, std::move(plan));
        core = weak.lock();
        if (core) storeOutput(*core, output);
    } else if (const auto* a = action.as<ActionKind::RunShortcut>()) {
        ProcessPlan plan = shortcutPlan(*a);
        ProcessRunner* runner = &core->ports.processRunner;
        core.reset();
        std::optional<std::string> ignored = co_await runForOutput(runner, std::move(plan));
        static_cast<void>(ignored);
    } else if (const auto* a = action.as<ActionKind::AppleScript>()) {
        ScriptHost* host = &core->ports.scriptHost;
        std::string source = interpolate(a->source, core->variables);
        core.reset();
        co_await runScriptInBackground(host, std::move(source));
    } else if (const auto* a = action.as<ActionKind::HttpWebhook>()) {
        std::optional<HttpRequest> request = webhookRequest(*core, *a);
        if (!request) co_return;
        HttpClient* client = &core->ports.httpClient;
        core.reset();
        // The reply, its status and any failure are not looked at.
        HttpResult reply = co_await awaitHttp(*client, std::move(*request));
        static_cast<void>(reply);
    } else if (const auto* a = action.as<ActionKind::Delay>()) {
        const auto wait = std::chrono::milliseconds(std::min(a->milliseconds, kLongestDelayMilliseconds));
        core.reset();
        // Cancelled, the wait ends early and the pipeline goes on.
        bool slept = co_await sleepFor(wait, ClockKind::continuous);
        static_cast<void>(slept);
    } else if (auto* a = action.as<ActionKind::Conditional>()) {
        bool holds = evaluate(*core, a->condition);
        core.reset();
        // Deeper than any stored document can be: such a value was built in code, and is not run.
        if (enclosingConditionals >= ActionKind::kMaxConditionalNesting) co_return;
        std::vector<ActionStep> branch = holds ? std::move(a->thenSteps) : std::move(a->elseSteps);
        co_await runSteps(weak, std::move(branch), std::move(progress), enclosingConditionals + 1);
    }
}

// The execute operations begin on the main executor, whichever executor runs the task that awaits them.
Task<bool> arriveOnMain(WeakCore weak) {
    Executor* mainExecutor = nullptr;
    if (auto core = weak.lock()) mainExecutor = &core->mainExecutor;
    if (!mainExecutor) co_return false;
    if (mainExecutor->isCurrent()) co_return true;
    bool arrived = co_await switchTo(*mainExecutor);
    co_return arrived && !weak.expired();
}

Task<> runRule(WeakCore weak, TriggerRule rule, bool showHUD) {
    bool arrived = co_await arriveOnMain(weak);
    if (!arrived) co_return;
    if (auto core = weak.lock(); core && showHUD && rule.showHUDFeedback) showRuleFeedback(*core, rule);
    co_await runSteps(weak, std::move(rule.steps), {}, 0);
}

Task<> runStepList(WeakCore weak, std::vector<ActionStep> steps, StepProgress progress) {
    bool arrived = co_await arriveOnMain(weak);
    if (!arrived) co_return;
    co_await runSteps(weak, std::move(steps), std::move(progress), 0);
}

Task<> runOneAction(WeakCore weak, ActionKind action, StepProgress progress) {
    bool arrived = co_await arriveOnMain(weak);
    if (!arrived) co_return;
    co_await runAction(weak, std::move(action), std::move(progress), 0);
}

}  // namespace

ActionExecutor::ActionExecutor(const Ports& ports, Executor& mainExecutor, const Environment& environment,
                               SystemCommandRunner runSystemCommand)
    : core_(std::make_shared<Core>(ports, mainExecutor, environment, std::move(runSystemCommand))) {}

ActionExecutor::~ActionExecutor() = default;

ActionExecutionHooks ActionExecutor::hooks() const {
    CVN_ASSERT_CURRENT(core_->mainExecutor);
    return core_->hooks;
}

void ActionExecutor::setHooks(ActionExecutionHooks hooks) {
    CVN_ASSERT_CURRENT(core_->mainExecutor);
    core_->hooks = std::move(hooks);
}

ActionVariables ActionExecutor::variables() const {
    CVN_ASSERT_CURRENT(core_->mainExecutor);
    return core_->variables;
}

void ActionExecutor::setVariables(ActionVariables variables) {
    CVN_ASSERT_CURRENT(core_->mainExecutor);
    core_->variables = std::move(variables);
}

Task<> ActionExecutor::executeRule(TriggerRule rule, bool showHUD) {
    return runRule(core_, std::move(rule), showHUD);
}

Task<> ActionExecutor::executeSteps(std::vector<ActionStep> steps, StepProgress onStepProgress) {
    return runStepList(core_, std::move(steps), std::move(onStepProgress));
}

Task<> ActionExecutor::executeAction(ActionKind action, StepProgress onStepProgress) {
    return runOneAction(core_, std::move(action), std::move(onStepProgress));
}

std::string ActionExecutor::interpolateVariables(std::string_view text) const {
    CVN_ASSERT_CURRENT(core_->mainExecutor);
    return interpolate(text, core_->variables);
}

bool ActionExecutor::evaluateCondition(const ConditionKind& condition) const {
    CVN_ASSERT_CURRENT(core_->mainExecutor);
    return evaluate(*core_, condition);
}

}  // namespace cvn
