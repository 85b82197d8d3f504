#pragma once
// Warnings about a rule list: triggers that overlap a gesture or shortcut the desktop itself uses (the common
// shortcuts of Linux desktops, read through the modifier map the stored chords are kept in), and enabled rules that
// share a trigger in overlapping application scopes. The texts are English unless Turkish is asked for. Pure: no
// state, any thread.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/AppContext.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn {

struct ConflictWarning {
    enum class Severity { systemOverlap, duplicateRule };

    std::string id;  // "sys-<rule id>" or "dup-<earlier rule id>-<later rule id>", ids upper case
    Uuid ruleID;     // the rule that carries the warning
    Severity severity = Severity::systemOverlap;
    std::string title;         // one line
    std::string explanation;   // one sentence
    std::string suggestedFix;  // one sentence

    bool operator==(const ConflictWarning&) const = default;
};

template <>
struct RawValues<ConflictWarning::Severity> {
    static constexpr std::string_view typeName = "ConflictWarning.Severity";
    static constexpr std::array table = {
        std::pair{ConflictWarning::Severity::systemOverlap, std::string_view("systemOverlap")},
        std::pair{ConflictWarning::Severity::duplicateRule, std::string_view("duplicateRule")},
    };
};

namespace ConflictDetector {

// Over the enabled rules only: every system warning in rule order, then every duplicate pair (by the earlier rule,
// then by the later one), carried by the later rule of the pair.
std::vector<ConflictWarning> detectConflicts(const std::vector<TriggerRule>& rules,
                                             AppLanguage language = AppLanguage::en);

// The system warning of one rule's trigger, whether or not the rule is enabled; its context plays no part.
std::optional<ConflictWarning> checkSystemConflict(const TriggerRule& rule, AppLanguage language = AppLanguage::en);

// Every title, explanation and fix the system warnings can carry, English and Turkish, in table order.
std::vector<std::string_view> systemConflictTexts();

// Two global scopes overlap; two app lists overlap when they share an identifier ignoring case; a global and an
// app-specific scope do not. Exclusions, title patterns and displays are not compared.
bool contextsOverlap(const AppContext& a, const AppContext& b);

}  // namespace ConflictDetector

}  // namespace cvn
