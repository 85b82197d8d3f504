#pragma once
// What one step of a rule's pipeline does (ActionKind, a tagged union of 17 cases) and the
// step itself (ActionStep). The two are defined together because an if/else action holds
// arrays of steps: the recursion goes through std::vector, so values still copy, compare
// and hash deeply.
//
// Nesting of if/else actions is limited to kMaxConditionalNesting levels: a deeper document
// fails to read and a deeper value refuses to be written, so whatever is saved can be loaded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/ConditionKind.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"

namespace cvn {

// What the application action does with its application.
enum class AppActionMode { launchOrFocus, toggleVisibility, quit };

template <>
struct RawValues<AppActionMode> {
    static constexpr std::string_view typeName = "AppActionMode";
    static constexpr std::array table = {
        std::pair{AppActionMode::launchOrFocus, std::string_view("launchOrFocus")},
        std::pair{AppActionMode::toggleVisibility, std::string_view("toggleVisibility")},
        std::pair{AppActionMode::quit, std::string_view("quit")},
    };
};

struct ActionStep;

class ActionKind : public TaggedUnion<ActionKind> {
    friend class TaggedUnion<ActionKind>;

public:
    // How many if/else actions may stand inside one another.
    static constexpr int kMaxConditionalNesting = 32;

    struct SendShortcut {
        KeyboardShortcutSpec shortcut;  // "_0"
        bool operator==(const SendShortcut&) const = default;
    };
    struct TypeText {
        std::string text;  // "_0"
        bool operator==(const TypeText&) const = default;
    };
    // Inside ActionKind the name SystemCommand means this case; the enumeration is cvn::SystemCommand.
    struct SystemCommand {
        cvn::SystemCommand command = cvn::SystemCommand::volumeUp;  // "_0"
        bool operator==(const SystemCommand&) const = default;
    };
    struct SnapWindow {
        SnapLayout layout = SnapLayout::leftHalf;  // "_0"
        bool operator==(const SnapWindow&) const = default;
    };
    struct RestoreWorkspace {
        std::string name;
        bool operator==(const RestoreWorkspace&) const = default;
    };
    struct LaunchApp {
        std::string bundleID;
        std::string appName;
        AppActionMode mode = AppActionMode::launchOrFocus;
        bool operator==(const LaunchApp&) const = default;
    };
    struct TriggerMenuItem {
        std::vector<std::string> path;  // menu titles, outermost first
        bool operator==(const TriggerMenuItem&) const = default;
    };
    struct ShellScript {
        std::string command;
        std::string shell;
        bool operator==(const ShellScript&) const = default;
    };
    struct AppleScript {
        std::string source;
        bool operator==(const AppleScript&) const = default;
    };
    struct JxaScript {
        std::string source;
        bool operator==(const JxaScript&) const = default;
    };
    struct OpenURL {
        std::string url;  // "_0"
        bool operator==(const OpenURL&) const = default;
    };
    struct HttpWebhook {
        std::string url;
        std::string method;
        std::optional<std::string> body;
        bool operator==(const HttpWebhook&) const = default;
    };
    struct RunShortcut {
        std::string name;
        bool operator==(const RunShortcut&) const = default;
    };
    struct Delay {
        std::int64_t milliseconds = 0;
        bool operator==(const Delay&) const = default;
    };
    struct ShowHUD {
        std::string title;
        std::optional<std::string> subtitle;
        std::optional<std::string> sfSymbol;
        bool operator==(const ShowHUD&) const = default;
    };
    struct SetVariable {
        std::string name;
        std::string value;
        bool operator==(const SetVariable&) const = default;
    };
    struct Conditional {
        ConditionKind condition;
        std::vector<ActionStep> thenSteps;
        std::vector<ActionStep> elseSteps;
        bool operator==(const Conditional& other) const;  // needs ActionStep complete
    };

    // Alternatives in case order: index() is the case's position.
    using Value = std::variant<SendShortcut, TypeText, SystemCommand, SnapWindow, RestoreWorkspace, LaunchApp,
                               TriggerMenuItem, ShellScript, AppleScript, JxaScript, OpenURL, HttpWebhook, RunShortcut,
                               Delay, ShowHUD, SetVariable, Conditional>;

    static constexpr std::array<std::string_view, 17> caseNames = {
        "sendShortcut",    "typeText",    "systemCommand", "snapWindow",  "restoreWorkspace", "launchApp",
        "triggerMenuItem", "shellScript", "appleScript",   "jxaScript",   "openURL",          "httpWebhook",
        "runShortcut",     "delay",       "showHUD",       "setVariable", "conditional",
    };

    // The first case with its default payload (readers start from a default value).
    ActionKind();
    template <CaseOf<Value> Case>
    ActionKind(Case&& value) : value_(std::forward<Case>(value)) {}

    static ActionKind sendShortcut(KeyboardShortcutSpec shortcut);
    static ActionKind typeText(std::string text);
    static ActionKind systemCommand(cvn::SystemCommand command);
    static ActionKind snapWindow(SnapLayout layout);
    static ActionKind restoreWorkspace(std::string name);
    static ActionKind launchApp(std::string bundleID, std::string appName, AppActionMode mode);
    static ActionKind triggerMenuItem(std::vector<std::string> path);
    static ActionKind shellScript(std::string command, std::string shell);
    static ActionKind appleScript(std::string source);
    static ActionKind jxaScript(std::string source);
    static ActionKind openURL(std::string url);
    static ActionKind httpWebhook(std::string url, std::string method, std::optional<std::string> body = {});
    static ActionKind runShortcut(std::string name);
    static ActionKind delay(std::int64_t milliseconds);
    static ActionKind showHUD(std::string title, std::optional<std::string> subtitle = {},
                              std::optional<std::string> symbol = {});
    static ActionKind setVariable(std::string name, std::string value);
    static ActionKind conditional(ConditionKind condition, std::vector<ActionStep> thenSteps,
                                  std::vector<ActionStep> elseSteps);

    // The symbol drawn beside the action and shown in heads-up feedback.
    std::string_view sfSymbol() const;
    // The one-line English summary; never translated.
    std::string summaryTitle() const;
    // How many if/else actions stand inside one another here: 0 for any other case, 1 for an
    // if/else whose branches hold none, and so on.
    int conditionalDepth() const;

    std::size_t hashValue() const;

    bool operator==(const ActionKind&) const = default;

private:
    Value value_;
};

struct ActionStep {
    Uuid id;
    bool isEnabled = true;  // false: kept in the pipeline but skipped
    ActionKind action;

    bool operator==(const ActionStep&) const = default;
};

// Strict: exactly one case key; only "body" of httpWebhook and "subtitle" and "sfSymbol" of
// showHUD may be absent or null.
template <>
struct JsonCoder<ActionKind> {
    static void encode(Encoder& e, const ActionKind& v);
    static ActionKind decode(Decoder& d);
};

// Strict: "id", "isEnabled" and "action" are required.
template <>
struct JsonCoder<ActionStep> {
    static void encode(Encoder& e, const ActionStep& v);
    static ActionStep decode(Decoder& d);
};

}  // namespace cvn

template <>
struct std::hash<cvn::ActionKind> {
    std::size_t operator()(const cvn::ActionKind& action) const { return action.hashValue(); }
};

template <>
struct std::hash<cvn::ActionStep> {
    std::size_t operator()(const cvn::ActionStep& step) const;
};
