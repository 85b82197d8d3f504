#include "CVNKit/Models/UserPreferences.hpp"

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Unicode.hpp"

namespace cvn {

AppLanguage UserPreferences::languageFor(const std::vector<std::string>& preferredLanguages) {
    std::string first = preferredLanguages.empty() ? "en" : unicode::lowercased(preferredLanguages.front());
    return first.starts_with("tr") ? AppLanguage::tr : AppLanguage::en;
}

AppLanguage UserPreferences::defaultSystemLanguage(const Environment& environment) {
    return languageFor(environment.preferredLanguages());
}

AppLanguage UserPreferences::defaultSystemLanguage() { return defaultSystemLanguage(Environment::process()); }

void JsonCoder<UserPreferences>::encode(Encoder& e, const UserPreferences& v) {
    auto o = e.object();
    o.field("isEngineEnabled", v.isEngineEnabled);
    o.field("uiMode", v.uiMode);
    o.field("language", v.language);
    o.field("showDockIcon", v.showDockIcon);
    o.field("showHUD", v.showHUD);
    o.field("showLiveGestureHUD", v.showLiveGestureHUD);
    o.field("launchAtLogin", v.launchAtLogin);
    o.field("iCloudSyncEnabled", v.iCloudSyncEnabled);
    o.field("hasCompletedOnboarding", v.hasCompletedOnboarding);
}

UserPreferences JsonCoder<UserPreferences>::decode(Decoder& d) {
    auto o = d.object();
    UserPreferences v;  // the language default is worked out here, at the moment of reading
    o.tolerant("isEngineEnabled", v.isEngineEnabled);
    o.tolerant("uiMode", v.uiMode);
    o.tolerant("language", v.language);
    o.tolerant("showDockIcon", v.showDockIcon);
    o.tolerant("showHUD", v.showHUD);
    o.tolerant("showLiveGestureHUD", v.showLiveGestureHUD);
    o.tolerant("launchAtLogin", v.launchAtLogin);
    o.tolerant("iCloudSyncEnabled", v.iCloudSyncEnabled);
    o.tolerant("hasCompletedOnboarding", v.hasCompletedOnboarding);
    return v;
}

}  // namespace cvn
