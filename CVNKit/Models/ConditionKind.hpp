#pragma once
// The test of an if/else step, evaluated by the action executor when the step runs.
// A tagged union of six cases; every payload value is required in JSON.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"

namespace cvn {

class ConditionKind : public TaggedUnion<ConditionKind> {
    friend class TaggedUnion<ConditionKind>;

public:
    struct FrontmostAppEquals {
        std::string bundleID;
        bool operator==(const FrontmostAppEquals&) const = default;
    };
    struct DisplayCountAtLeast {
        std::int64_t count = 0;  // "_0"
        bool operator==(const DisplayCountAtLeast&) const = default;
    };
    struct IsDarkMode {
        bool dark = false;  // "_0": true tests for the dark appearance, false for the light one
        bool operator==(const IsDarkMode&) const = default;
    };
    struct IsOnBattery {
        bool onBattery = false;  // "_0": true tests for battery power, false for external power
        bool operator==(const IsOnBattery&) const = default;
    };
    struct VariableEquals {
        std::string name;
        std::string expected;
        bool operator==(const VariableEquals&) const = default;
    };
    struct VariableContains {
        std::string name;
        std::string substring;
        bool operator==(const VariableContains&) const = default;
    };

    // Alternatives in case order: index() is the case's position.
    using Value = std::variant<FrontmostAppEquals, DisplayCountAtLeast, IsDarkMode, IsOnBattery, VariableEquals,
                               VariableContains>;

    static constexpr std::array<std::string_view, 6> caseNames = {
        "frontmostAppEquals", "displayCountAtLeast", "isDarkMode", "isOnBattery", "variableEquals", "variableContains",
    };

    // The first case with its default payload (readers start from a default value).
    ConditionKind() : value_(FrontmostAppEquals{}) {}
    template <CaseOf<Value> Case>
    ConditionKind(Case&& value) : value_(std::forward<Case>(value)) {}

    static ConditionKind frontmostAppEquals(std::string bundleID) { return FrontmostAppEquals{std::move(bundleID)}; }
    static ConditionKind displayCountAtLeast(std::int64_t count) { return DisplayCountAtLeast{count}; }
    static ConditionKind isDarkMode(bool dark) { return IsDarkMode{dark}; }
    static ConditionKind isOnBattery(bool onBattery) { return IsOnBattery{onBattery}; }
    static ConditionKind variableEquals(std::string name, std::string expected) {
        return VariableEquals{std::move(name), std::move(expected)};
    }
    static ConditionKind variableContains(std::string name, std::string substring) {
        return VariableContains{std::move(name), std::move(substring)};
    }

    std::size_t hashValue() const;

    bool operator==(const ConditionKind&) const = default;

private:
    Value value_;
};

template <>
struct JsonCoder<ConditionKind> {
    static void encode(Encoder& e, const ConditionKind& v);
    static ConditionKind decode(Decoder& d);
};

}  // namespace cvn

template <>
struct std::hash<cvn::ConditionKind> {
    std::size_t operator()(const cvn::ConditionKind& condition) const { return condition.hashValue(); }
};
