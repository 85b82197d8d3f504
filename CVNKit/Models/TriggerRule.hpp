#pragma once
// One automation rule: what sets it off, where it applies and the steps it runs.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/AppContext.hpp"
#include "CVNKit/Models/TriggerKind.hpp"

namespace cvn {

struct TriggerRule {
    Uuid id;
    std::string name;       // may be empty
    bool isEnabled = true;  // false: kept in the list, never fires
    TriggerKind trigger;
    AppContext context;
    std::vector<ActionStep> steps;  // run in order; may be empty
    bool showHUDFeedback = true;
    std::optional<std::string> presetTag;  // the smart preset pack that added the rule
    std::optional<std::string> notes;

    bool operator==(const TriggerRule&) const = default;
};

// Strict at every level: seven required keys, "presetTag" and "notes" optional. A failure
// anywhere inside fails the rule.
template <>
struct JsonCoder<TriggerRule> {
    static void encode(Encoder& e, const TriggerRule& v);
    static TriggerRule decode(Decoder& d);
};

}  // namespace cvn

template <>
struct std::hash<cvn::TriggerRule> {
    std::size_t operator()(const cvn::TriggerRule& rule) const;
};
