#include "CVNKit/Models/ConditionKind.hpp"

#include "CVNKit/Foundation/Hashing.hpp"

namespace cvn {

std::size_t ConditionKind::hashValue() const {
    std::size_t payload = std::visit(Overloaded{
                                         [](const FrontmostAppEquals& c) { return hashValues(c.bundleID); },
                                         [](const DisplayCountAtLeast& c) { return hashValues(c.count); },
                                         [](const IsDarkMode& c) { return hashValues(c.dark); },
                                         [](const IsOnBattery& c) { return hashValues(c.onBattery); },
                                         [](const VariableEquals& c) { return hashValues(c.name, c.expected); },
                                         [](const VariableContains& c) { return hashValues(c.name, c.substring); },
                                     },
                                     value_);
    return hashValues(value_.index(), payload);
}

void JsonCoder<ConditionKind>::encode(Encoder& e, const ConditionKind& v) {
    auto o = e.unionCase(v.caseName());
    std::visit(Overloaded{
                   [&](const ConditionKind::FrontmostAppEquals& c) { o.field("bundleID", c.bundleID); },
                   [&](const ConditionKind::DisplayCountAtLeast& c) { o.field("_0", c.count); },
                   [&](const ConditionKind::IsDarkMode& c) { o.field("_0", c.dark); },
                   [&](const ConditionKind::IsOnBattery& c) { o.field("_0", c.onBattery); },
                   [&](const ConditionKind::VariableEquals& c) {
                       o.field("name", c.name);
                       o.field("expected", c.expected);
                   },
                   [&](const ConditionKind::VariableContains& c) {
                       o.field("name", c.name);
                       o.field("substring", c.substring);
                   },
               },
               v.value());
}

ConditionKind JsonCoder<ConditionKind>::decode(Decoder& d) {
    auto found = d.unionCase(ConditionKind::caseNames, "ConditionKind");
    if (!found) return {};
    auto& [index, o] = *found;
    switch (index) {
        case 0: return ConditionKind::FrontmostAppEquals{o.required<std::string>("bundleID")};
        case 1: return ConditionKind::DisplayCountAtLeast{o.required<std::int64_t>("_0")};
        case 2: return ConditionKind::IsDarkMode{o.required<bool>("_0")};
        case 3: return ConditionKind::IsOnBattery{o.required<bool>("_0")};
        case 4: {
            ConditionKind::VariableEquals c;
            o.required("name", c.name);
            o.required("expected", c.expected);
            return c;
        }
        case 5: {
            ConditionKind::VariableContains c;
            o.required("name", c.name);
            o.required("substring", c.substring);
            return c;
        }
        default: return {};
    }
}

}  // namespace cvn
