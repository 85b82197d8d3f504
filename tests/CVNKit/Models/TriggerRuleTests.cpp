#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "CVNKit/Models/TriggerRule.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using nlohmann::json;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;

const Uuid kRuleId = *Uuid::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const Uuid kStepA = *Uuid::parse("11111111-2222-4333-8444-555555555555");
const Uuid kStepB = *Uuid::parse("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE");

// A rule whose else branch holds another if/else.
TriggerRule nestedRule() {
    ActionKind inner = ActionKind::conditional(ConditionKind::variableEquals("mode", "work"),
                                               {ActionStep{kStepA, true, ActionKind::typeText("at work 👍🏽")}},
                                               {ActionStep{kStepB, false, ActionKind::delay(250)}});
    ActionKind outer = ActionKind::conditional(ConditionKind::frontmostAppEquals("firefox"),
                                               {ActionStep{kStepA, true, ActionKind::snapWindow(SnapLayout::leftHalf)}},
                                               {ActionStep{kStepB, true, std::move(inner)}});
    return TriggerRule{
        kRuleId,
        "Nested",
        true,
        TriggerKind::keyboardShortcut(
            {15, CVNModifierFlags::option | CVNModifierFlags::shift, "R", KeyPressMode::longPress}),
        AppContext{AppContext::Scope::specificApps, {"firefox"}, {"com.corvane.app"}, "Inbox", std::nullopt},
        {ActionStep{kStepA, true, std::move(outer)}, ActionStep{kStepB, true, ActionKind::showHUD("Done")}},
        false,
        "focus-pack",
        "written by hand",
    };
}

// The smallest complete rule object, to be changed by each case.
json minimalRuleJson() {
    return json::parse(R"({
        "id": "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",
        "name": "Wake",
        "isEnabled": true,
        "trigger": {"automationEvent": {"_0": "systemWake"}},
        "context": {"scope": "global", "bundleIdentifiers": [], "excludedBundleIdentifiers": []},
        "steps": [],
        "showHUDFeedback": true
    })");
}

TEST(TriggerRule, NestedRuleRoundTripsEqualAndHashesEqual) {
    const TriggerRule rule = nestedRule();
    std::string text = writeText(rule);
    auto back = readText<TriggerRule>(text);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(*back, rule);
    EXPECT_EQ(std::hash<TriggerRule>{}(*back), std::hash<TriggerRule>{}(rule));
    EXPECT_EQ(writeText(*back), text);

    // Keys stand in sorted order, the optional ones present.
    auto keys = json::parse(text);
    std::vector<std::string> names;
    for (auto it = keys.begin(); it != keys.end(); ++it) names.push_back(it.key());
    EXPECT_EQ(names, (std::vector<std::string>{"context", "id", "isEnabled", "name", "notes", "presetTag",
                                               "showHUDFeedback", "steps", "trigger"}));
}

TEST(TriggerRule, EqualityAndHashCoverEveryField) {
    const TriggerRule base = nestedRule();
    std::vector<std::pair<const char*, TriggerRule>> variants;
    auto vary = [&](const char* name, auto change) {
        TriggerRule rule = base;
        change(rule);
        variants.emplace_back(name, std::move(rule));
    };
    vary("id", [](TriggerRule& r) { r.id = kStepA; });
    vary("name", [](TriggerRule& r) { r.name = "nested"; });
    vary("isEnabled", [](TriggerRule& r) { r.isEnabled = false; });
    vary("trigger press mode", [](TriggerRule& r) {
        r.trigger.as<TriggerKind::KeyboardShortcut>()->shortcut.pressMode = KeyPressMode::singlePress;
    });
    vary("context", [](TriggerRule& r) { r.context.bundleIdentifiers.push_back("thunderbird"); });
    vary("step order", [](TriggerRule& r) { std::swap(r.steps[0], r.steps[1]); });
    vary("a nested step switched off", [](TriggerRule& r) {
        auto& outer = *r.steps[0].action.as<ActionKind::Conditional>();
        auto& inner = *outer.elseSteps[0].action.as<ActionKind::Conditional>();
        inner.thenSteps[0].isEnabled = false;
    });
    vary("showHUDFeedback", [](TriggerRule& r) { r.showHUDFeedback = true; });
    vary("presetTag", [](TriggerRule& r) { r.presetTag.reset(); });
    vary("notes", [](TriggerRule& r) { r.notes = "other"; });
    for (const auto& [name, rule] : variants) EXPECT_NE(rule, base) << name;

    TriggerRule same = nestedRule();
    EXPECT_EQ(same, base);
    EXPECT_EQ(std::hash<TriggerRule>{}(same), std::hash<TriggerRule>{}(base));
    EXPECT_EQ(std::hash<ActionStep>{}(same.steps[0]), std::hash<ActionStep>{}(base.steps[0]));
}

TEST(TriggerRule, UuidsAreWrittenUpperCaseAndReadInEitherCase) {
    TriggerRule rule = nestedRule();
    rule.id = *Uuid::parse("abcdef01-2345-4678-9abc-def012345678");
    rule.steps.resize(1);
    rule.steps[0].action = ActionKind::conditional(ConditionKind::isDarkMode(false), {}, {});
    rule.steps[0].action.as<ActionKind::Conditional>()->thenSteps.push_back(
        ActionStep{*Uuid::parse("fedcba98-7654-4321-8fed-cba987654321"), true, ActionKind::delay(1)});
    json written = json::parse(writeText(rule));
    EXPECT_EQ(written["id"], "ABCDEF01-2345-4678-9ABC-DEF012345678");
    EXPECT_EQ(written["steps"][0]["id"], "11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(written["steps"][0]["action"]["conditional"]["thenSteps"][0]["id"],
              "FEDCBA98-7654-4321-8FED-CBA987654321");

    for (std::string id : {"abcdef01-2345-4678-9abc-def012345678", "ABCDEF01-2345-4678-9ABC-DEF012345678",
                           "AbCdEf01-2345-4678-9aBc-DeF012345678"}) {
        json document = minimalRuleJson();
        document["id"] = id;
        auto back = decodeJson<TriggerRule>(document);
        ASSERT_TRUE(back.ok()) << id << ": " << back.error().message();
        EXPECT_EQ(back->id, rule.id) << id;
    }
}

TEST(TriggerRule, OptionalKeysAndUnknownKeys) {
    struct Case {
        const char* name;
        void (*change)(json&);
        std::optional<std::string> presetTag, notes;
    };
    const std::vector<Case> cases = {
        {"both absent", [](json&) {}, std::nullopt, std::nullopt},
        {"null notes", [](json& j) { j["notes"] = nullptr; }, std::nullopt, std::nullopt},
        {"both present",
         [](json& j) {
             j["notes"] = "n";
             j["presetTag"] = "p";
         },
         "p", "n"},
        {"unknown keys in rule and step",
         [](json& j) {
             j["color"] = "red";
             j["steps"] = json::parse(R"([{"id":"11111111-2222-4333-8444-555555555555","isEnabled":true,
                 "action":{"delay":{"milliseconds":500}},"color":"blue"}])");
         },
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json document = minimalRuleJson();
        c.change(document);
        auto rule = decodeJson<TriggerRule>(document);
        ASSERT_TRUE(rule.ok()) << rule.error().message();
        EXPECT_EQ(rule->presetTag, c.presetTag);
        EXPECT_EQ(rule->notes, c.notes);
        json written = json::parse(writeText(*rule));
        EXPECT_EQ(written.contains("presetTag"), c.presetTag.has_value());
        EXPECT_EQ(written.contains("notes"), c.notes.has_value());
        EXPECT_FALSE(written.contains("color"));
        for (const auto& step : written["steps"]) EXPECT_FALSE(step.contains("color"));
        expectRoundTrip(*rule);
    }

    auto empty = decodeJson<TriggerRule>(minimalRuleJson());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->steps.empty());
    EXPECT_EQ(json::parse(writeText(*empty)), json::parse(json(minimalRuleJson()).dump()));
}

TEST(TriggerRule, ReadFailuresFailTheWholeRule) {
    struct Failure {
        const char* name;
        void (*change)(json&);
        DecodingErrorKind kind;
        const char* path;
        const char* description = nullptr;
    };
    const std::vector<Failure> failures = {
        {"no showHUDFeedback", [](json& j) { j.erase("showHUDFeedback"); }, DecodingErrorKind::missingKey,
         "showHUDFeedback"},
        {"no id", [](json& j) { j.erase("id"); }, DecodingErrorKind::missingKey, "id"},
        {"no name", [](json& j) { j.erase("name"); }, DecodingErrorKind::missingKey, "name"},
        {"null isEnabled", [](json& j) { j["isEnabled"] = nullptr; }, DecodingErrorKind::valueMissing, "isEnabled"},
        {"no trigger", [](json& j) { j.erase("trigger"); }, DecodingErrorKind::missingKey, "trigger"},
        {"no context", [](json& j) { j.erase("context"); }, DecodingErrorKind::missingKey, "context"},
        {"no steps", [](json& j) { j.erase("steps"); }, DecodingErrorKind::missingKey, "steps"},
        {"bad id", [](json& j) { j["id"] = "not-a-uuid"; }, DecodingErrorKind::invalidUuid, "id"},
        {"trigger with two gestures",
         [](json& j) {
             j["trigger"] = json::parse(
                 R"({"trackpadGesture":{"_0":"threeFingerSwipeUp"},"magicMouseGesture":{"_0":"twoFingerTap"}})");
         },
         DecodingErrorKind::typeMismatch, "trigger", "Invalid number of keys found, expected one."},
        {"context without exclusions", [](json& j) { j["context"].erase("excludedBundleIdentifiers"); },
         DecodingErrorKind::missingKey, "context.excludedBundleIdentifiers"},
        {"step action with two cases",
         [](json& j) {
             j["steps"] = json::parse(R"([{"id":"11111111-2222-4333-8444-555555555555","isEnabled":true,
                 "action":{"delay":{"milliseconds":1}}},
                 {"id":"11111111-2222-4333-8444-555555555555","isEnabled":true,
                 "action":{"delay":{"milliseconds":1},"typeText":{"_0":"x"}}}])");
         },
         DecodingErrorKind::typeMismatch, "steps[1].action", "Invalid number of keys found, expected one."},
        {"step without isEnabled",
         [](json& j) {
             j["steps"] = json::parse(
                 R"([{"id":"11111111-2222-4333-8444-555555555555","action":{"delay":{"milliseconds":1}}}])");
         },
         DecodingErrorKind::missingKey, "steps[0].isEnabled"},
        {"mouse button 7", [](json& j) { j["trigger"] = json::parse(R"({"mouseButton":{"button":7,"modifiers":0}})"); },
         DecodingErrorKind::unknownRawValue, "trigger.mouseButton.button"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        json document = minimalRuleJson();
        f.change(document);
        expectReadFailure<TriggerRule>(document.dump(), f.kind, f.path);
        if (f.description) {
            EXPECT_EQ(decodeJson<TriggerRule>(document).error().description, f.description);
        }

        // One bad rule fails the list that holds it; no rule is dropped on its own.
        json list = json::array({minimalRuleJson(), document});
        auto rules = decodeJson<std::vector<TriggerRule>>(list);
        ASSERT_FALSE(rules.ok());
        EXPECT_EQ(renderCodingPath(rules.error().path), std::string("[1].") + f.path);
    }
}

// Rule text whose only step holds `depth` if/else actions inside one another.
std::string deeplyNestedRuleText(int depth) {
    const std::string stepHead = R"({"id":"11111111-2222-4333-8444-555555555555","isEnabled":true,"action":)";
    const std::string conditionalHead =
        R"({"conditional":{"condition":{"isDarkMode":{"_0":true}},"elseSteps":[],"thenSteps":[)";
    std::string body;
    body.reserve(static_cast<std::size_t>(depth) * (stepHead.size() + conditionalHead.size() + 4));
    for (int i = 0; i < depth; ++i) body += stepHead + conditionalHead;
    body += stepHead + R"({"delay":{"milliseconds":1}}})";
    for (int i = 0; i < depth; ++i) body += "]}}}";  // thenSteps, payload, action, step
    json rest = minimalRuleJson();
    rest.erase("steps");
    std::string text = R"({"steps":[)" + body + "]," + rest.dump().substr(1);
    return text;
}

TEST(TriggerRule, NestingDepthIsLimited) {
    struct Case {
        int depth;
        bool readable;
    };
    for (const Case c : {Case{32, true}, Case{33, false}, Case{5000, false}}) {
        SCOPED_TRACE(c.depth);
        auto rule = readText<TriggerRule>(deeplyNestedRuleText(c.depth));
        ASSERT_EQ(rule.ok(), c.readable) << (rule.ok() ? "" : rule.error().message());
        if (rule.ok()) {
            ASSERT_EQ(rule->steps.size(), 1u);
            EXPECT_EQ(rule->steps[0].action.conditionalDepth(), c.depth);
            expectRoundTrip(*rule);
        } else {
            EXPECT_EQ(rule.error().kind, DecodingErrorKind::tooDeep);
        }
    }

    // What could not be read cannot be written: one more level on a readable rule.
    auto rule = readText<TriggerRule>(deeplyNestedRuleText(32));
    ASSERT_TRUE(rule.ok());
    rule->steps[0].action = ActionKind::conditional(ConditionKind::isOnBattery(true), {}, {rule->steps[0]});
    auto written = encodeJsonText(*rule);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(renderCodingPath(written.error().path).substr(0, 27), "steps[0].action.conditional");
}

}  // namespace
}  // namespace cvn
