#include "CVNKit/Models/ActionKind.hpp"

#include <algorithm>

#include "CVNKit/Foundation/Hashing.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

bool ActionKind::Conditional::operator==(const Conditional& other) const {
    return condition == other.condition && thenSteps == other.thenSteps && elseSteps == other.elseSteps;
}

ActionKind::ActionKind() : value_(SendShortcut{}) {}

ActionKind ActionKind::sendShortcut(KeyboardShortcutSpec shortcut) { return SendShortcut{std::move(shortcut)}; }
ActionKind ActionKind::typeText(std::string text) { return TypeText{std::move(text)}; }
ActionKind ActionKind::systemCommand(cvn::SystemCommand command) { return SystemCommand{command}; }
ActionKind ActionKind::snapWindow(SnapLayout layout) { return SnapWindow{layout}; }
ActionKind ActionKind::restoreWorkspace(std::string name) { return RestoreWorkspace{std::move(name)}; }
ActionKind ActionKind::launchApp(std::string bundleID, std::string appName, AppActionMode mode) {
    return LaunchApp{std::move(bundleID), std::move(appName), mode};
}
ActionKind ActionKind::triggerMenuItem(std::vector<std::string> path) { return TriggerMenuItem{std::move(path)}; }
ActionKind ActionKind::shellScript(std::string command, std::string shell) {
    return ShellScript{std::move(command), std::move(shell)};
}
ActionKind ActionKind::appleScript(std::string source) { return AppleScript{std::move(source)}; }
ActionKind ActionKind::jxaScript(std::string source) { return JxaScript{std::move(source)}; }
ActionKind ActionKind::openURL(std::string url) { return OpenURL{std::move(url)}; }
ActionKind ActionKind::httpWebhook(std::string url, std::string method, std::optional<std::string> body) {
    return HttpWebhook{std::move(url), std::move(method), std::move(body)};
}
ActionKind ActionKind::runShortcut(std::string name) { return RunShortcut{std::move(name)}; }
ActionKind ActionKind::delay(std::int64_t milliseconds) { return Delay{milliseconds}; }
ActionKind ActionKind::showHUD(std::string title, std::optional<std::string> subtitle,
                               std::optional<std::string> symbol) {
    return ShowHUD{std::move(title), std::move(subtitle), std::move(symbol)};
}
ActionKind ActionKind::setVariable(std::string name, std::string value) {
    return SetVariable{std::move(name), std::move(value)};
}
ActionKind ActionKind::conditional(ConditionKind condition, std::vector<ActionStep> thenSteps,
                                   std::vector<ActionStep> elseSteps) {
    return Conditional{std::move(condition), std::move(thenSteps), std::move(elseSteps)};
}

// ---- Display ---------------------------------------------------------------------------

std::string_view ActionKind::sfSymbol() const {
    return std::visit(Overloaded{
                          [](const SendShortcut&) -> std::string_view { return "keyboard"; },
                          [](const TypeText&) -> std::string_view { return "text.cursor"; },
                          [](const SystemCommand& c) { return cvn::sfSymbol(c.command); },
                          [](const SnapWindow& c) { return cvn::sfSymbol(c.layout); },
                          [](const RestoreWorkspace&) -> std::string_view { return "rectangle.3.group.fill"; },
                          [](const LaunchApp&) -> std::string_view { return "app.badge"; },
                          [](const TriggerMenuItem&) -> std::string_view { return "menubar.rectangle"; },
                          [](const ShellScript&) -> std::string_view { return "terminal"; },
                          [](const AppleScript&) -> std::string_view { return "applescript"; },
                          [](const JxaScript&) -> std::string_view { return "applescript"; },
                          [](const OpenURL&) -> std::string_view { return "safari"; },
                          [](const HttpWebhook&) -> std::string_view { return "network"; },
                          [](const RunShortcut&) -> std::string_view { return "square.stack.3d.up"; },
                          [](const Delay&) -> std::string_view { return "clock"; },
                          // The action's own symbol, not the one the message carries.
                          [](const ShowHUD&) -> std::string_view { return "sparkles.rectangle.stack"; },
                          [](const SetVariable&) -> std::string_view { return "curlybraces"; },
                          [](const Conditional&) -> std::string_view { return "arrow.triangle.branch"; },
                      },
                      value_);
}

std::string ActionKind::summaryTitle() const {
    // Cuts count user-perceived characters: an emoji with its modifier is one.
    constexpr std::size_t kTypedTextLength = 24;
    constexpr std::size_t kShellCommandLength = 28;
    return std::visit(
        Overloaded{
            [](const SendShortcut& c) { return "Shortcut: " + c.shortcut.displayString(); },
            [&](const TypeText& c) { return "Type \"" + unicode::graphemePrefix(c.text, kTypedTextLength) + "\""; },
            [](const SystemCommand& c) { return std::string(displayName(c.command)); },
            [](const SnapWindow& c) { return "Snap: " + std::string(displayName(c.layout)); },
            [](const RestoreWorkspace& c) { return "Workspace: " + c.name; },
            [](const LaunchApp& c) {
                switch (c.mode) {
                    case AppActionMode::launchOrFocus: return "Open " + c.appName;
                    case AppActionMode::toggleVisibility: return "Toggle " + c.appName;
                    case AppActionMode::quit: return "Quit " + c.appName;
                }
                return "Open " + c.appName;
            },
            [](const TriggerMenuItem& c) {
                std::string text = "Menu: ";
                for (std::size_t i = 0; i < c.path.size(); ++i) {
                    if (i > 0) text += " → ";
                    text += c.path[i];
                }
                return text;
            },
            [&](const ShellScript& c) { return "Shell: " + unicode::graphemePrefix(c.command, kShellCommandLength); },
            [](const AppleScript&) { return std::string("AppleScript"); },
            [](const JxaScript&) { return std::string("JXA Script"); },
            [](const OpenURL& c) { return "Open URL: " + c.url; },
            [](const HttpWebhook& c) { return c.method + " " + c.url; },
            [](const RunShortcut& c) { return "Shortcut: " + c.name; },
            [](const Delay& c) { return "Wait " + std::to_string(c.milliseconds) + " ms"; },
            [](const ShowHUD& c) { return "HUD: " + c.title; },
            [](const SetVariable& c) { return "Set $" + c.name + " = " + c.value; },
            [](const Conditional&) { return std::string("If / Else Branch"); },
        },
        value_);
}

int ActionKind::conditionalDepth() const {
    const auto* branch = as<Conditional>();
    if (!branch) return 0;
    int deepest = 0;
    for (const auto* steps : {&branch->thenSteps, &branch->elseSteps})
        for (const auto& step : *steps) deepest = std::max(deepest, step.action.conditionalDepth());
    return deepest + 1;
}

// ---- Hashing ---------------------------------------------------------------------------

std::size_t ActionKind::hashValue() const {
    std::size_t payload =
        std::visit(Overloaded{
                       [](const SendShortcut& c) { return hashValues(c.shortcut); },
                       [](const TypeText& c) { return hashValues(c.text); },
                       [](const SystemCommand& c) { return hashValues(c.command); },
                       [](const SnapWindow& c) { return hashValues(c.layout); },
                       [](const RestoreWorkspace& c) { return hashValues(c.name); },
                       [](const LaunchApp& c) { return hashValues(c.bundleID, c.appName, c.mode); },
                       [](const TriggerMenuItem& c) { return hashValues(c.path); },
                       [](const ShellScript& c) { return hashValues(c.command, c.shell); },
                       [](const AppleScript& c) { return hashValues(c.source); },
                       [](const JxaScript& c) { return hashValues(c.source); },
                       [](const OpenURL& c) { return hashValues(c.url); },
                       [](const HttpWebhook& c) { return hashValues(c.url, c.method, c.body); },
                       [](const RunShortcut& c) { return hashValues(c.name); },
                       [](const Delay& c) { return hashValues(c.milliseconds); },
                       [](const ShowHUD& c) { return hashValues(c.title, c.subtitle, c.sfSymbol); },
                       [](const SetVariable& c) { return hashValues(c.name, c.value); },
                       [](const Conditional& c) { return hashValues(c.condition, c.thenSteps, c.elseSteps); },
                   },
                   value_);
    return hashValues(value_.index(), payload);
}

// ---- JSON ------------------------------------------------------------------------------
//
// The coders carry the number of if/else actions around the value (`level`), so that a
// document nested deeper than the limit fails before it can exhaust the stack.

namespace {

void encodeAction(Encoder& e, const ActionKind& v, int level);
void encodeStep(Encoder& e, const ActionStep& v, int level);
ActionKind decodeAction(Decoder& d, int level);
ActionStep decodeStep(Decoder& d, int level);

// A step of a branch, written with the level of its branch.
struct NestedStep {
    const ActionStep* step;
    int level;
};

}  // namespace

template <>
struct JsonCoder<NestedStep> {
    static void encode(Encoder& e, const NestedStep& v) { encodeStep(e, *v.step, v.level); }
};

namespace {

std::string tooDeepDescription() {
    return "If/else actions nest deeper than " + std::to_string(ActionKind::kMaxConditionalNesting) + " levels.";
}

std::vector<NestedStep> nested(const std::vector<ActionStep>& steps, int level) {
    std::vector<NestedStep> result;
    result.reserve(steps.size());
    for (const auto& step : steps) result.push_back({&step, level});
    return result;
}

void encodeAction(Encoder& e, const ActionKind& v, int level) {
    if (v.is<ActionKind::Conditional>() && level >= ActionKind::kMaxConditionalNesting) {
        e.fail(tooDeepDescription() + " Such a document could not be read back.");
        return;
    }
    auto o = e.unionCase(v.caseName());
    std::visit(Overloaded{
                   [&](const ActionKind::SendShortcut& c) { o.field("_0", c.shortcut); },
                   [&](const ActionKind::TypeText& c) { o.field("_0", c.text); },
                   [&](const ActionKind::SystemCommand& c) { o.field("_0", c.command); },
                   [&](const ActionKind::SnapWindow& c) { o.field("_0", c.layout); },
                   [&](const ActionKind::RestoreWorkspace& c) { o.field("name", c.name); },
                   [&](const ActionKind::LaunchApp& c) {
                       o.field("bundleID", c.bundleID);
                       o.field("appName", c.appName);
                       o.field("mode", c.mode);
                   },
                   [&](const ActionKind::TriggerMenuItem& c) { o.field("path", c.path); },
                   [&](const ActionKind::ShellScript& c) {
                       o.field("command", c.command);
                       o.field("shell", c.shell);
                   },
                   [&](const ActionKind::AppleScript& c) { o.field("source", c.source); },
                   [&](const ActionKind::JxaScript& c) { o.field("source", c.source); },
                   [&](const ActionKind::OpenURL& c) { o.field("_0", c.url); },
                   [&](const ActionKind::HttpWebhook& c) {
                       o.field("url", c.url);
                       o.field("method", c.method);
                       o.optionalField("body", c.body);
                   },
                   [&](const ActionKind::RunShortcut& c) { o.field("name", c.name); },
                   [&](const ActionKind::Delay& c) { o.field("milliseconds", c.milliseconds); },
                   [&](const ActionKind::ShowHUD& c) {
                       o.field("title", c.title);
                       o.optionalField("subtitle", c.subtitle);
                       o.optionalField("sfSymbol", c.sfSymbol);
                   },
                   [&](const ActionKind::SetVariable& c) {
                       o.field("name", c.name);
                       o.field("value", c.value);
                   },
                   [&](const ActionKind::Conditional& c) {
                       o.field("condition", c.condition);
                       o.field("thenSteps", nested(c.thenSteps, level + 1));
                       o.field("elseSteps", nested(c.elseSteps, level + 1));
                   },
               },
               v.value());
}

void encodeStep(Encoder& e, const ActionStep& v, int level) {
    auto o = e.object();
    o.field("id", v.id);
    o.field("isEnabled", v.isEnabled);
    Encoder action = o.encoder().child("action");
    encodeAction(action, v.action, level);
}

// A required array of steps one level further in.
std::vector<ActionStep> decodeSteps(ObjectReader& o, std::string_view key, int level) {
    if (o.failed()) return {};
    if (!o.has(key)) {
        (void)o.required<bool>(key);  // reports the missing key or the null as any required field does
        return {};
    }
    Decoder array = o.at(key);
    std::size_t count = array.arraySize();
    std::vector<ActionStep> steps;
    for (std::size_t i = 0; i < count && !array.failed(); ++i) {
        Decoder element = array.elementAt(i);
        steps.push_back(decodeStep(element, level));
    }
    if (array.failed()) steps.clear();
    return steps;
}

ActionKind decodeAction(Decoder& d, int level) {
    auto found = d.unionCase(ActionKind::caseNames, "ActionKind");
    if (!found) return {};
    auto& [index, o] = *found;
    switch (index) {
        case 0: return ActionKind::SendShortcut{o.required<KeyboardShortcutSpec>("_0")};
        case 1: return ActionKind::TypeText{o.required<std::string>("_0")};
        case 2: return ActionKind::SystemCommand{o.required<cvn::SystemCommand>("_0")};
        case 3: return ActionKind::SnapWindow{o.required<SnapLayout>("_0")};
        case 4: return ActionKind::RestoreWorkspace{o.required<std::string>("name")};
        case 5: {
            ActionKind::LaunchApp c;
            o.required("bundleID", c.bundleID);
            o.required("appName", c.appName);
            o.required("mode", c.mode);
            return c;
        }
        case 6: return ActionKind::TriggerMenuItem{o.required<std::vector<std::string>>("path")};
        case 7: {
            ActionKind::ShellScript c;
            o.required("command", c.command);
            o.required("shell", c.shell);
            return c;
        }
        case 8: return ActionKind::AppleScript{o.required<std::string>("source")};
        case 9: return ActionKind::JxaScript{o.required<std::string>("source")};
        case 10: return ActionKind::OpenURL{o.required<std::string>("_0")};
        case 11: {
            ActionKind::HttpWebhook c;
            o.required("url", c.url);
            o.required("method", c.method);
            o.optional("body", c.body);
            return c;
        }
        case 12: return ActionKind::RunShortcut{o.required<std::string>("name")};
        case 13: return ActionKind::Delay{o.required<std::int64_t>("milliseconds")};
        case 14: {
            ActionKind::ShowHUD c;
            o.required("title", c.title);
            o.optional("subtitle", c.subtitle);
            o.optional("sfSymbol", c.sfSymbol);
            return c;
        }
        case 15: {
            ActionKind::SetVariable c;
            o.required("name", c.name);
            o.required("value", c.value);
            return c;
        }
        case 16: {
            if (level >= ActionKind::kMaxConditionalNesting) {
                d.fail(DecodingErrorKind::tooDeep, tooDeepDescription());
                return {};
            }
            ActionKind::Conditional c;
            o.required("condition", c.condition);
            c.thenSteps = decodeSteps(o, "thenSteps", level + 1);
            c.elseSteps = decodeSteps(o, "elseSteps", level + 1);
            return c;
        }
        default: return {};
    }
}

ActionStep decodeStep(Decoder& d, int level) {
    auto o = d.object();
    ActionStep v;
    o.required("id", v.id);
    o.required("isEnabled", v.isEnabled);
    if (o.failed()) return v;
    if (!o.has("action")) {
        (void)o.required<bool>("action");  // the usual missing-key or null failure
        return v;
    }
    Decoder action = o.at("action");
    v.action = decodeAction(action, level);
    return v;
}

}  // namespace

void JsonCoder<ActionKind>::encode(Encoder& e, const ActionKind& v) { encodeAction(e, v, 0); }
ActionKind JsonCoder<ActionKind>::decode(Decoder& d) { return decodeAction(d, 0); }

void JsonCoder<ActionStep>::encode(Encoder& e, const ActionStep& v) { encodeStep(e, v, 0); }
ActionStep JsonCoder<ActionStep>::decode(Decoder& d) { return decodeStep(d, 0); }

}  // namespace cvn

std::size_t std::hash<cvn::ActionStep>::operator()(const cvn::ActionStep& step) const {
    return cvn::hashValues(step.id, step.isEnabled, step.action);
}
