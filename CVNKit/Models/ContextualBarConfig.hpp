#pragma once
// The per-application button bar ("contextualBarConfig"): profiles of buttons, each for a set
// of applications, and the choice of the profile for the frontmost one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

struct ContextualBarButton {
    Uuid id;
    std::string titleEN;
    std::string titleTR;
    std::string sfSymbol;
    std::string accentHex;  // "#RRGGBB"
    ActionKind action;      // run when the button is pressed

    // titleTR for Turkish, else titleEN; an empty Turkish title stays empty.
    std::string localizedTitle(AppLanguage language) const {
        return language == AppLanguage::tr ? titleTR : titleEN;
    }

    bool operator==(const ContextualBarButton&) const = default;
};

struct AppBarProfile {
    Uuid id;
    std::string appName;                       // as shown to the user
    std::vector<std::string> bundleIDs;        // empty: a general profile for any application
    std::vector<ContextualBarButton> buttons;  // display order

    bool isGeneral() const { return bundleIDs.empty(); }

    bool operator==(const AppBarProfile&) const = default;
};

struct ContextualBarConfig {
    // Browsers, code editors, file managers, video calls and "Global" (last, general), built once per
    // process: every section that takes them in this process holds the same ids. Safe to call
    // first from any thread.
    static const std::vector<AppBarProfile>& defaultProfiles();

    bool isEnabled = false;
    std::vector<AppBarProfile> profiles = defaultProfiles();  // searched in order

    // The first profile listing the identifier (ignoring case), looked for in every profile
    // before any general one; else the first general profile; else the default "Global"
    // profile, even though this section does not hold it. A missing or empty identifier goes
    // straight to the general profiles.
    AppBarProfile profile(std::optional<std::string_view> bundleID) const;

    bool operator==(const ContextualBarConfig&) const = default;
};

// Strict: all six keys are required.
template <>
struct JsonCoder<ContextualBarButton> {
    static void encode(Encoder& e, const ContextualBarButton& v);
    static ContextualBarButton decode(Decoder& d);
};

// Strict: all four keys are required; both lists may be empty.
template <>
struct JsonCoder<AppBarProfile> {
    static void encode(Encoder& e, const AppBarProfile& v);
    static AppBarProfile decode(Decoder& d);
};

// Tolerant: absent or null keys take their defaults; each present profile must be complete.
template <>
struct JsonCoder<ContextualBarConfig> {
    static void encode(Encoder& e, const ContextualBarConfig& v);
    static ContextualBarConfig decode(Decoder& d);
};

}  // namespace cvn
