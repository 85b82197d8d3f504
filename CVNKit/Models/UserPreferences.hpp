#pragma once
// The general switches of the configuration document ("preferences").

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/AppLanguage.hpp"

namespace cvn {

class Environment;

enum class UIMode { simple, pro };

template <>
struct RawValues<UIMode> {
    static constexpr std::string_view typeName = "UIMode";
    static constexpr std::array table = {
        std::pair{UIMode::simple, std::string_view("simple")},
        std::pair{UIMode::pro, std::string_view("pro")},
    };
};

struct UserPreferences {
    bool isEngineEnabled = true;
    UIMode uiMode = UIMode::simple;
    AppLanguage language = defaultSystemLanguage();
    bool showDockIcon = true;
    bool showHUD = true;
    bool showLiveGestureHUD = true;
    bool launchAtLogin = false;
    bool iCloudSyncEnabled = false;
    bool hasCompletedOnboarding = false;

    bool operator==(const UserPreferences&) const = default;

    // Worked out anew at each call from the user's preferred languages.
    static AppLanguage defaultSystemLanguage();
    static AppLanguage defaultSystemLanguage(const Environment& environment);
    // The first entry decides: Turkish when it begins with "tr" in any case, else English.
    static AppLanguage languageFor(const std::vector<std::string>& preferredLanguages);
};

// Tolerant: absent or null keys take their defaults.
template <>
struct JsonCoder<UserPreferences> {
    static void encode(Encoder& e, const UserPreferences& v);
    static UserPreferences decode(Decoder& d);
};

}  // namespace cvn
