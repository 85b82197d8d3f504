#pragma once
// Runs what a fired rule asks for: the steps of a rule, a list of steps or one action, each awaited before the next
// starts. Keystrokes, text, menu items and applications go through the ports; scripts, processes and web requests
// are awaited without holding the main executor; what belongs to the program (snapping, workspaces, panels, the
// notice) goes through the hooks it installs, and an absent hook makes its step do nothing. No step reports an
// error and a failing step never stops its pipeline.
//
// Variables are text shared by every pipeline for the executor's life and never saved. "{{var:name}}" in a step's
// text fields is replaced by the variable's value when the step runs; shell steps also see every variable whose
// name is made of letters, digits and "_" as the environment variable CVN_VAR_<name>, so a script can read data
// without it being pasted into its source.
//
// Threads: the main executor. The execute operations hop there first, and pipelines interleave only at their
// waits (a process, a request, a delay, a system command), where they see each other's variables. Cancelling the
// task that runs a pipeline ends a delay early and the pipeline goes on with its next step; a process or request it
// waits on then ends at once (the child is killed). A pipeline whose executor is gone stops at its next wait.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Task.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/ConditionKind.hpp"
#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "CVNKit/Models/TriggerRule.hpp"
#include "CVNKit/Platform/Ports.hpp"

namespace cvn {

class Environment;
class Executor;

// The program's callbacks, in this order; each runs on the main executor.
struct ActionExecutionHooks {
    std::function<void(SnapLayout layout)> onSnapWindow;
    std::function<void(const std::string& workspaceName)> onRestoreWorkspace;
    std::function<void()> onOpenQuickPalette;
    std::function<void()> onOpenClipboardHistory;
    std::function<void()> onShowRadialMenu;
    std::function<void()> onTileCurrentDisplay;
    std::function<void()> onPinScreenReference;
    std::function<void()> onToggleFocusDimmer;
    std::function<void()> onToggleVoiceCommand;
    std::function<void(const std::string& title, const std::optional<std::string>& subtitle,
                       const std::optional<std::string>& symbol)>
        onShowHUD;
    // Every action as it starts, nested ones included, before any interpolation.
    std::function<void(const ActionKind& action)> onActionExecuted;
};

// Performs one system command (volumeUp through screenshotOCR) on the main executor; gives the text screenshotOCR
// recognised (already on the pasteboard), nothing for the other commands or when nothing was recognised. The ports
// it is handed live until its task ends.
using SystemCommandRunner =
    std::function<Task<std::optional<std::string>>(const Ports& ports, Executor& mainExecutor, SystemCommand command)>;

// Receives the id of each step as it starts.
using StepProgress = std::function<void(const Uuid& stepID)>;

using ActionVariables = std::map<std::string, std::string>;

class ActionExecutor {
public:
    // The variable a shell or JXA step's non-empty output is kept in.
    static constexpr std::string_view kLastOutputVariable = "lastOutput";
    // What a webhook request may take before it fails.
    static constexpr std::chrono::seconds kWebhookTimeout{10};
    // A shell step that names no shell runs this where it is installed, else $SHELL, else kFallbackShell.
    static constexpr std::string_view kPreferredShell = "/bin/zsh";
    static constexpr std::string_view kFallbackShell = "/bin/sh";
    // What environment variables carrying the variables are called: this, then the variable's name.
    static constexpr std::string_view kVariableEnvironmentPrefix = "CVN_VAR_";

    // `runSystemCommand` performs system commands 0 to 15; when empty, those steps do nothing. The ports, the main
    // executor and the environment outlive the executor.
    ActionExecutor(const Ports& ports, Executor& mainExecutor, const Environment& environment,
                   SystemCommandRunner runSystemCommand);
    ~ActionExecutor();
    ActionExecutor(const ActionExecutor&) = delete;
    ActionExecutor& operator=(const ActionExecutor&) = delete;

    // Copies; a step reads the hook it needs when it runs.
    ActionExecutionHooks hooks() const;
    void setHooks(ActionExecutionHooks hooks);
    ActionVariables variables() const;
    void setVariables(ActionVariables variables);

    // The rule's feedback notice (when `showHUD` and the rule's own switch are on), then its enabled steps in
    // order. The rule's isEnabled and context are not looked at.
    Task<> executeRule(TriggerRule rule, bool showHUD);
    // Each enabled step in order: its id to `onStepProgress`, then its action. Disabled steps are skipped unreported.
    Task<> executeSteps(std::vector<ActionStep> steps, StepProgress onStepProgress = {});
    // One action; `onStepProgress` reaches only the steps of a conditional's branch.
    Task<> executeAction(ActionKind action, StepProgress onStepProgress = {});

    // Every "{{var:name}}" of a set variable replaced by its value, variable by variable in name order; a token of
    // an unset variable stays.
    std::string interpolateVariables(std::string_view text) const;
    bool evaluateCondition(const ConditionKind& condition) const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace cvn
