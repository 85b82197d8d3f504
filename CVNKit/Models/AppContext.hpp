#pragma once
// Where a rule applies (AppContext, stored in every rule) and where the user is now
// (ContextSnapshot, never stored). The context matcher decides between the two.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct AppContext {
    enum class Scope { global, specificApps };

    Scope scope = Scope::global;
    std::vector<std::string> bundleIdentifiers;          // where a specificApps rule applies
    std::vector<std::string> excludedBundleIdentifiers;  // never here, whatever the scope
    std::optional<std::string> windowTitleRegex;         // the frontmost window's title must match
    std::optional<std::string> displayUUID;              // the display the rule is bound to

    // Every application, nothing excluded, no title pattern, any display.
    static AppContext global();

    bool operator==(const AppContext&) const = default;
};

template <>
struct RawValues<AppContext::Scope> {
    static constexpr std::string_view typeName = "AppContext.Scope";
    static constexpr std::array table = {
        std::pair{AppContext::Scope::global, std::string_view("global")},
        std::pair{AppContext::Scope::specificApps, std::string_view("specificApps")},
    };
};

// Strict: the scope and both lists are required; the two optional keys only when set.
template <>
struct JsonCoder<AppContext> {
    static void encode(Encoder& e, const AppContext& v);
    static AppContext decode(Decoder& d);
};

// Where the user is now. Each field is empty when unknown.
struct ContextSnapshot {
    std::optional<std::string> activeBundleID;
    std::optional<std::string> activeAppName;
    std::optional<std::string> windowTitle;
    std::optional<std::string> displayUUID;

    bool operator==(const ContextSnapshot&) const = default;
};

}  // namespace cvn

template <>
struct std::hash<cvn::AppContext> {
    std::size_t operator()(const cvn::AppContext& context) const;
};
