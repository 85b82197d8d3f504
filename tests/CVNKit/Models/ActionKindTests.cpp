#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "CVNKit/Models/ActionKind.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::canonical;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;

const Uuid kStepId = *Uuid::parse("6F1C2B0A-3D4E-4F5A-8B9C-0D1E2F3A4B5C");

ActionStep step(ActionKind action, bool enabled = true) { return ActionStep{kStepId, enabled, std::move(action)}; }

std::vector<ActionStep> only(ActionStep single) {
    std::vector<ActionStep> steps;
    steps.push_back(std::move(single));  // moved, not copied from an initializer list
    return steps;
}

// An if/else action with `depth` if/else actions inside one another (depth >= 1), the inner
// ones alternating between the then and the else branch.
ActionKind nestedConditional(int depth) {
    ActionKind inner = ActionKind::conditional(ConditionKind::isDarkMode(true), only(step(ActionKind::delay(1))), {});
    for (int level = 1; level < depth; ++level) {
        auto condition = ConditionKind::displayCountAtLeast(level);
        if (level % 2)
            inner = ActionKind::conditional(std::move(condition), {}, only(step(std::move(inner))));
        else
            inner = ActionKind::conditional(std::move(condition), only(step(std::move(inner))), {});
    }
    return inner;
}

nlohmann::json nestedConditionalJson(int depth) {
    nlohmann::json action = nlohmann::json::parse(R"({"delay": {"milliseconds": 1}})");
    for (int level = 0; level < depth; ++level) {
        nlohmann::json wrapped = nlohmann::json::parse(R"({"id": "6f1c2b0a-3d4e-4f5a-8b9c-0d1e2f3a4b5c"})");
        wrapped["isEnabled"] = true;
        wrapped["action"] = std::move(action);
        nlohmann::json conditional = nlohmann::json::parse(
            R"({"conditional": {"condition": {"isOnBattery": {"_0": false}}, "elseSteps": [], "thenSteps": []}})");
        conditional["conditional"]["thenSteps"].push_back(std::move(wrapped));
        action = std::move(conditional);
    }
    return action;
}

TEST(ActionKind, SummaryAndSymbolOfEveryCase) {
    struct Row {
        ActionKind action;
        std::string summary;
        std::string_view symbol;
    };
    const std::vector<Row> rows = {
        {ActionKind::sendShortcut({0, CVNModifierFlags::command, "A", KeyPressMode::singlePress}), "Shortcut: Ctrl+A",
         "keyboard"},
        {ActionKind::typeText("hello"), "Type \"hello\"", "text.cursor"},
        {ActionKind::systemCommand(SystemCommand::toggleDarkMode), "Toggle Dark Mode", "circle.lefthalf.filled"},
        {ActionKind::systemCommand(SystemCommand::toggleFocusDimmer), "Toggle Focus Dimmer",
         "circle.lefthalf.filled.righthalf.striped.horizontal"},
        {ActionKind::snapWindow(SnapLayout::center70), "Snap: Center Focus (70%)", "rectangle.center.inset.filled"},
        {ActionKind::snapWindow(SnapLayout::rightThird), "Snap: Right Third", "rectangle.split.3x1"},
        {ActionKind::restoreWorkspace("Coding"), "Workspace: Coding", "rectangle.3.group.fill"},
        {ActionKind::launchApp("firefox", "Firefox", AppActionMode::launchOrFocus), "Open Firefox", "app.badge"},
        {ActionKind::launchApp("firefox", "Firefox", AppActionMode::toggleVisibility), "Toggle Firefox", "app.badge"},
        {ActionKind::launchApp("com.apple.Safari", "Safari", AppActionMode::quit), "Quit Safari", "app.badge"},
        {ActionKind::triggerMenuItem({"File", "Export", "PDF"}), "Menu: File → Export → PDF", "menubar.rectangle"},
        {ActionKind::triggerMenuItem({}), "Menu: ", "menubar.rectangle"},
        {ActionKind::shellScript("ls", "/bin/zsh"), "Shell: ls", "terminal"},
        {ActionKind::appleScript("beep"), "AppleScript", "applescript"},
        {ActionKind::jxaScript("1"), "JXA Script", "applescript"},
        {ActionKind::openURL("https://example.org/a?b=c"), "Open URL: https://example.org/a?b=c", "safari"},
        {ActionKind::httpWebhook("https://h.example/x", "POST", "{}"), "POST https://h.example/x", "network"},
        {ActionKind::runShortcut("Log Water"), "Shortcut: Log Water", "square.stack.3d.up"},
        {ActionKind::delay(500), "Wait 500 ms", "clock"},
        {ActionKind::delay(0), "Wait 0 ms", "clock"},
        {ActionKind::delay(-20), "Wait -20 ms", "clock"},
        {ActionKind::showHUD("Done", std::nullopt, "star.fill"), "HUD: Done", "sparkles.rectangle.stack"},
        {ActionKind::setVariable("mode", "work"), "Set $mode = work", "curlybraces"},
        {ActionKind::conditional(ConditionKind::isDarkMode(true), {step(ActionKind::delay(1))}, {}), "If / Else Branch",
         "arrow.triangle.branch"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.action.summaryTitle(), row.summary);
        EXPECT_EQ(row.action.sfSymbol(), row.symbol) << row.summary;
    }
}

TEST(ActionKind, SummaryCutsCountUserPerceivedCharacters) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const std::string forty = "echo 0123456789abcdefghijklmnopqrstuvwxyz";
    auto repeat = [](std::string_view unit, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += unit;
        return text;
    };
    struct Case {
        const char* name;
        ActionKind action;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"typed text of 30", ActionKind::typeText(thirty), "Type \"" + thirty.substr(0, 24) + "\""},
        {"typed text of 24", ActionKind::typeText(thirty.substr(0, 24)), "Type \"" + thirty.substr(0, 24) + "\""},
        {"empty typed text", ActionKind::typeText(""), "Type \"\""},
        {"30 thumbs with skin tone", ActionKind::typeText(repeat("👍🏽", 30)),
         "Type \"" + repeat("👍🏽", 24) + "\""},
        {"combining marks", ActionKind::typeText(repeat("e\u0301", 25)), "Type \"" + repeat("e\u0301", 24) + "\""},
        {"family emoji", ActionKind::typeText(repeat("👨‍👩‍👧", 26)),
         "Type \"" + repeat("👨‍👩‍👧", 24) + "\""},
        {"shell command of 40", ActionKind::shellScript(forty.substr(0, 40), "/bin/sh"),
         "Shell: " + forty.substr(0, 28)},
        {"shell command of 28", ActionKind::shellScript(forty.substr(0, 28), "/bin/sh"),
         "Shell: " + forty.substr(0, 28)},
        {"shell command of Turkish letters", ActionKind::shellScript(repeat("ş", 30), "/bin/sh"),
         "Shell: " + repeat("ş", 28)},
        {"long URLs are whole", ActionKind::openURL(repeat("u", 80)), "Open URL: " + repeat("u", 80)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.action.summaryTitle(), c.summary) << c.name;
    ASSERT_EQ(forty.size(), 41u);  // the 40-character command is its first 40
}

TEST(ActionKind, JsonOfEveryCase) {
    struct Row {
        ActionKind action;
        const char* json;
    };
    const std::vector<Row> rows = {
        {ActionKind::sendShortcut({0, CVNModifierFlags::command, "A", KeyPressMode::singlePress}),
         R"({"sendShortcut": {"_0": {"keyCode": 0, "keyLabel": "A", "modifiers": 1, "pressMode": "singlePress"}}})"},
        {ActionKind::typeText("hi"), R"({"typeText": {"_0": "hi"}})"},
        {ActionKind::systemCommand(SystemCommand::toggleDarkMode), R"({"systemCommand": {"_0": "toggleDarkMode"}})"},
        {ActionKind::snapWindow(SnapLayout::leftHalf), R"({"snapWindow": {"_0": "leftHalf"}})"},
        {ActionKind::restoreWorkspace("Desk"), R"({"restoreWorkspace": {"name": "Desk"}})"},
        {ActionKind::launchApp("firefox", "Firefox", AppActionMode::launchOrFocus),
         R"({"launchApp": {"appName": "Firefox", "bundleID": "firefox", "mode": "launchOrFocus"}})"},
        {ActionKind::triggerMenuItem({"File", "Export"}), R"({"triggerMenuItem": {"path": ["File", "Export"]}})"},
        {ActionKind::shellScript("ls", "/bin/zsh"), R"({"shellScript": {"command": "ls", "shell": "/bin/zsh"}})"},
        {ActionKind::appleScript("beep"), R"({"appleScript": {"source": "beep"}})"},
        {ActionKind::jxaScript("1+1"), R"({"jxaScript": {"source": "1+1"}})"},
        {ActionKind::openURL("https://example.org"), R"({"openURL": {"_0": "https://example.org"}})"},
        {ActionKind::httpWebhook("https://h", "POST", "x=1"),
         R"({"httpWebhook": {"body": "x=1", "method": "POST", "url": "https://h"}})"},
        {ActionKind::httpWebhook("https://h", "GET"), R"({"httpWebhook": {"method": "GET", "url": "https://h"}})"},
        {ActionKind::runShortcut("Log"), R"({"runShortcut": {"name": "Log"}})"},
        {ActionKind::delay(500), R"({"delay": {"milliseconds": 500}})"},
        {ActionKind::showHUD("Hi", "there", "star"),
         R"({"showHUD": {"sfSymbol": "star", "subtitle": "there", "title": "Hi"}})"},
        {ActionKind::showHUD("Hi"), R"({"showHUD": {"title": "Hi"}})"},
        {ActionKind::setVariable("mode", "work"), R"({"setVariable": {"name": "mode", "value": "work"}})"},
        {ActionKind::conditional(ConditionKind::isDarkMode(true), {step(ActionKind::delay(500), false)}, {}),
         R"({"conditional": {"condition": {"isDarkMode": {"_0": true}}, "elseSteps": [], "thenSteps": [
             {"action": {"delay": {"milliseconds": 500}}, "id": "6F1C2B0A-3D4E-4F5A-8B9C-0D1E2F3A4B5C", "isEnabled": false}]}})"},
    };
    ASSERT_EQ(ActionKind::caseNames.size(), 17u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(writeText(row.action), canonical(row.json));
        auto back = readText<ActionKind>(row.json);
        ASSERT_TRUE(back.ok()) << back.error().message();
        EXPECT_EQ(*back, row.action);
        EXPECT_EQ(std::hash<ActionKind>{}(*back), std::hash<ActionKind>{}(row.action));
    }
}

TEST(ActionKind, ReadingTolerance) {
    struct Case {
        const char* name;
        const char* text;
        ActionKind expected;
    };
    const std::vector<Case> cases = {
        {"extra key beside the case", R"({"launchApp":{"appName":"A","bundleID":"a","mode":"quit"},"comment":"x"})",
         ActionKind::launchApp("a", "A", AppActionMode::quit)},
        {"extra key in the payload", R"({"launchApp":{"appName":"A","bundleID":"a","mode":"quit","icon":"big"}})",
         ActionKind::launchApp("a", "A", AppActionMode::quit)},
        {"null body", R"({"httpWebhook":{"url":"u","method":"PUT","body":null}})", ActionKind::httpWebhook("u", "PUT")},
        {"null subtitle and symbol", R"({"showHUD":{"title":"t","subtitle":null,"sfSymbol":null}})",
         ActionKind::showHUD("t")},
        {"negative delay", R"({"delay":{"milliseconds":-3}})", ActionKind::delay(-3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto action = readText<ActionKind>(c.text);
        ASSERT_TRUE(action.ok()) << action.error().message();
        EXPECT_EQ(*action, c.expected);
        expectRoundTrip(*action);
    }
}

TEST(ActionKind, ReadFailures) {
    struct Failure {
        const char* name;
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {"unknown case", R"({"launchApplication":{"appName":"A","bundleID":"a","mode":"quit"}})",
         DecodingErrorKind::typeMismatch, "(root)"},
        {"two cases", R"({"delay":{"milliseconds":1},"typeText":{"_0":"x"}})", DecodingErrorKind::typeMismatch,
         "(root)"},
        {"unknown mode", R"({"launchApp":{"appName":"A","bundleID":"a","mode":"hide"}})",
         DecodingErrorKind::unknownRawValue, "launchApp.mode"},
        {"missing shell", R"({"shellScript":{"command":"ls"}})", DecodingErrorKind::missingKey, "shellScript.shell"},
        {"fractional delay", R"({"delay":{"milliseconds":1.5}})", DecodingErrorKind::invalidNumber,
         "delay.milliseconds"},
        {"null text", R"({"typeText":{"_0":null}})", DecodingErrorKind::valueMissing, "typeText._0"},
        {"menu path of numbers", R"({"triggerMenuItem":{"path":["File",2]}})", DecodingErrorKind::wrongKind,
         "triggerMenuItem.path[1]"},
        {"unknown layout", R"({"snapWindow":{"_0":"leftQuarter"}})", DecodingErrorKind::unknownRawValue,
         "snapWindow._0"},
        {"missing else steps", R"({"conditional":{"condition":{"isDarkMode":{"_0":true}},"thenSteps":[]}})",
         DecodingErrorKind::missingKey, "conditional.elseSteps"},
        {"null then steps",
         R"({"conditional":{"condition":{"isDarkMode":{"_0":true}},"thenSteps":null,"elseSteps":[]}})",
         DecodingErrorKind::valueMissing, "conditional.thenSteps"},
        {"steps not an array",
         R"({"conditional":{"condition":{"isDarkMode":{"_0":true}},"thenSteps":{},"elseSteps":[]}})",
         DecodingErrorKind::wrongKind, "conditional.thenSteps"},
        {"bad condition", R"({"conditional":{"condition":{"isDarkMode":{}},"thenSteps":[],"elseSteps":[]}})",
         DecodingErrorKind::missingKey, "conditional.condition.isDarkMode._0"},
        {"bad nested step",
         R"({"conditional":{"condition":{"isDarkMode":{"_0":true}},"thenSteps":[],"elseSteps":[
             {"id":"6F1C2B0A-3D4E-4F5A-8B9C-0D1E2F3A4B5C","isEnabled":true,"action":{"delay":{"milliseconds":1},"openURL":{"_0":"u"}}}]}})",
         DecodingErrorKind::typeMismatch, "conditional.elseSteps[0].action"},
        {"nested step without action",
         R"({"conditional":{"condition":{"isDarkMode":{"_0":true}},"thenSteps":[
             {"id":"6F1C2B0A-3D4E-4F5A-8B9C-0D1E2F3A4B5C","isEnabled":true}],"elseSteps":[]}})",
         DecodingErrorKind::missingKey, "conditional.thenSteps[0].action"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        expectReadFailure<ActionKind>(f.text, f.kind, f.path);
    }
}

TEST(ActionKind, ConditionalIsADeepValue) {
    const ActionKind original = nestedConditional(3);
    ActionKind copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(std::hash<ActionKind>{}(copy), std::hash<ActionKind>{}(original));

    // Change the innermost step of the copy: the original keeps its own.
    ActionKind* cursor = &copy;
    while (auto* branch = cursor->as<ActionKind::Conditional>()) {
        auto& steps = branch->thenSteps.empty() ? branch->elseSteps : branch->thenSteps;
        cursor = &steps.front().action;
    }
    ASSERT_TRUE(cursor->is<ActionKind::Delay>());
    cursor->as<ActionKind::Delay>()->milliseconds = 2;
    EXPECT_NE(copy, original);
    EXPECT_EQ(nestedConditional(3), original);

    expectRoundTrip(original);
}

TEST(ActionKind, ConditionalNestingIsLimited) {
    EXPECT_EQ(ActionKind::delay(1).conditionalDepth(), 0);
    EXPECT_EQ(nestedConditional(1).conditionalDepth(), 1);
    EXPECT_EQ(nestedConditional(32).conditionalDepth(), 32);

    struct Case {
        int depth;
        bool readable;
    };
    for (const Case c : {Case{1, true}, Case{31, true}, Case{32, true}, Case{33, false}, Case{64, false}}) {
        SCOPED_TRACE(c.depth);
        auto read = decodeJson<ActionKind>(nestedConditionalJson(c.depth));
        auto written = encodeJsonText(nestedConditional(c.depth));
        EXPECT_EQ(read.ok(), c.readable);
        EXPECT_EQ(written.ok(), c.readable);
        if (read.ok()) {
            EXPECT_EQ(read->conditionalDepth(), c.depth);
        } else {
            EXPECT_EQ(read.error().kind, DecodingErrorKind::tooDeep);
        }
        if (written.ok()) {
            auto back = readText<ActionKind>(*written);
            ASSERT_TRUE(back.ok()) << back.error().message();
            EXPECT_EQ(*back, nestedConditional(c.depth));
        }
    }

    // The failure points at the 33rd if/else action.
    auto read = decodeJson<ActionKind>(nestedConditionalJson(33));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().path.size(), 32u * 4u);
    EXPECT_EQ(std::get<std::string>(read.error().path.back()), "action");
}

TEST(AppActionMode, CasesInOrder) {
    const auto cases = allCases<AppActionMode>();
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(rawValue(cases[0]), "launchOrFocus");
    EXPECT_EQ(rawValue(cases[1]), "toggleVisibility");
    EXPECT_EQ(rawValue(cases[2]), "quit");
    EXPECT_FALSE(fromRawValue<AppActionMode>(std::string_view("hide")));
}

}  // namespace
}  // namespace cvn
