#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CVNKit/Models/ConditionKind.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::canonical;
using test::expectReadFailure;
using test::readText;
using test::writeText;

TEST(ConditionKind, JsonOfEveryCase) {
    struct Row {
        ConditionKind condition;
        const char* json;
    };
    const std::vector<Row> rows = {
        {ConditionKind::frontmostAppEquals("firefox"), R"({"frontmostAppEquals": {"bundleID": "firefox"}})"},
        {ConditionKind::displayCountAtLeast(2), R"({"displayCountAtLeast": {"_0": 2}})"},
        {ConditionKind::displayCountAtLeast(-1), R"({"displayCountAtLeast": {"_0": -1}})"},
        {ConditionKind::isDarkMode(true), R"({"isDarkMode": {"_0": true}})"},
        {ConditionKind::isDarkMode(false), R"({"isDarkMode": {"_0": false}})"},
        {ConditionKind::isOnBattery(false), R"({"isOnBattery": {"_0": false}})"},
        {ConditionKind::variableEquals("mode", "work"), R"({"variableEquals": {"expected": "work", "name": "mode"}})"},
        {ConditionKind::variableContains("", ""), R"({"variableContains": {"name": "", "substring": ""}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(writeText(row.condition), canonical(row.json));
        auto back = readText<ConditionKind>(row.json);
        ASSERT_TRUE(back.ok()) << back.error().message();
        EXPECT_EQ(*back, row.condition);
        EXPECT_EQ(std::hash<ConditionKind>{}(*back), std::hash<ConditionKind>{}(row.condition));
    }
    auto extra = readText<ConditionKind>(R"({"isDarkMode":{"_0":true,"note":1},"because":"x"})");
    ASSERT_TRUE(extra.ok());
    EXPECT_EQ(*extra, ConditionKind::isDarkMode(true));
}

TEST(ConditionKind, ReadFailures) {
    struct Failure {
        const char* text;
        DecodingErrorKind kind;
        const char* path;
    };
    const std::vector<Failure> failures = {
        {R"({"displayCountAtLeast":{"_0":2.5}})", DecodingErrorKind::invalidNumber, "displayCountAtLeast._0"},
        {R"({"displayCountAtLeast":{}})", DecodingErrorKind::missingKey, "displayCountAtLeast._0"},
        {R"({"displayCountAtLeast":{"_0":"2"}})", DecodingErrorKind::wrongKind, "displayCountAtLeast._0"},
        {R"({"variableEquals":{"name":"mode"}})", DecodingErrorKind::missingKey, "variableEquals.expected"},
        {R"({"variableContains":{"name":"mode","substring":null}})", DecodingErrorKind::valueMissing,
         "variableContains.substring"},
        {R"({"isDarkMode":{"_0":1}})", DecodingErrorKind::wrongKind, "isDarkMode._0"},
        {R"({"isOnBattery":{"_0":true},"isDarkMode":{"_0":true}})", DecodingErrorKind::typeMismatch, "(root)"},
        {R"({"frontmostApp":{"bundleID":"x"}})", DecodingErrorKind::typeMismatch, "(root)"},
    };
    for (const auto& f : failures) expectReadFailure<ConditionKind>(f.text, f.kind, f.path);
    EXPECT_EQ(readText<ConditionKind>(failures[6].text).error().description,
              "Invalid number of keys found, expected one.");
}

TEST(ConditionKind, DifferentCasesNeverEqual) {
    EXPECT_NE(ConditionKind::isDarkMode(true), ConditionKind::isOnBattery(true));
    EXPECT_NE(ConditionKind::variableEquals("a", "b"), ConditionKind::variableContains("a", "b"));
    EXPECT_NE(ConditionKind::isDarkMode(true), ConditionKind::isDarkMode(false));
    EXPECT_EQ(ConditionKind::variableEquals("a", "b"), ConditionKind::variableEquals("a", "b"));
}

}  // namespace
}  // namespace cvn
