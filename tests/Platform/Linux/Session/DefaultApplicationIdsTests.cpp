// The configuration's default lists of applications, against the ids the identity resolver gives the windows of
// those applications as Linux installs them (their desktop entries, and the hints their windows carry): every one
// of them must be named, or the default matches nothing here.
#include <gtest/gtest.h>

#include <algorithm>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Models/ClipboardConfig.hpp"
#include "CVNKit/Models/ContextualBarConfig.hpp"
#include "Platform/Linux/Session/DesktopEntries.hpp"

namespace cvn::linux_backend {
namespace {

// One application as a package installs it and as its window says who it is.
struct Installed {
    const char* what;
    std::string entryText;  // the [Desktop Entry] group's keys
    std::string entryId;
    WindowHints hints;
};

// Only the application's own entry is installed, as on a machine that has just that one.
std::optional<std::string> resolvedId(const Installed& app) {
    auto entry = parseDesktopEntry("[Desktop Entry]\nType=Application\n" + app.entryText, app.entryId);
    if (!entry) return std::nullopt;
    auto identity = DesktopEntryIndex::fromEntries({*entry}).resolve(app.hints);
    if (!identity) return std::nullopt;
    return identity->bundleIdentifier;
}

bool names(const std::vector<std::string>& ids, const std::string& id) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& named) {
        return unicode::caseInsensitiveEqual(named, id);
    });
}

WindowHints wmClass(const char* instance, const char* windowClass) {
    WindowHints hints;
    hints.wmClassInstance = instance;
    hints.wmClass = windowClass;
    return hints;
}

WindowHints gtkApplication(const char* id, const char* instance, const char* windowClass) {
    WindowHints hints = wmClass(instance, windowClass);
    hints.gtkApplicationId = id;
    return hints;
}

TEST(DefaultApplicationIds, TheClipboardLeavesOutThePasswordManagersOfLinux) {
    const std::vector<Installed> managers = {
        {"KeePassXC", "Name=KeePassXC\nExec=keepassxc %f\nStartupWMClass=keepassxc\n", "org.keepassxc.KeePassXC",
         wmClass("keepassxc", "KeePassXC")},
        {"Bitwarden (.deb)", "Name=Bitwarden\nExec=/opt/Bitwarden/bitwarden %U\nStartupWMClass=Bitwarden\n", "bitwarden",
         wmClass("bitwarden", "Bitwarden")},
        {"Bitwarden (Flathub)",
         "Name=Bitwarden\nExec=/usr/bin/flatpak run --branch=stable --command=bitwarden com.bitwarden.desktop\n"
         "StartupWMClass=Bitwarden\n",
         "com.bitwarden.desktop", wmClass("bitwarden", "Bitwarden")},
        {"1Password", "Name=1Password\nExec=/opt/1Password/1password %U\nStartupWMClass=1Password\n", "1password",
         wmClass("1password", "1Password")},
        {"GNOME Passwords and Keys", "Name=Passwords and Keys\nExec=seahorse\n", "org.gnome.seahorse.Application",
         gtkApplication("org.gnome.seahorse.Application", "seahorse", "Seahorse")},
        {"KDE Wallet Manager", "Name=KWalletManager\nExec=kwalletmanager5 %u\n", "org.kde.kwalletmanager5",
         wmClass("kwalletmanager5", "kwalletmanager5")},
    };
    const std::vector<std::string>& excluded = ClipboardConfig::defaultExcludedBundleIDs();
    for (const Installed& app : managers) {
        SCOPED_TRACE(app.what);
        std::optional<std::string> id = resolvedId(app);
        ASSERT_TRUE(id);
        EXPECT_EQ(*id, app.entryId);
        EXPECT_TRUE(names(excluded, *id)) << *id;
    }
    // Nothing of another system's: every default is one of these.
    for (const std::string& id : excluded) {
        EXPECT_TRUE(std::any_of(managers.begin(), managers.end(), [&](const Installed& app) { return app.entryId == id; }))
            << id;
    }
}

TEST(DefaultApplicationIds, TheAppBarsBuiltInProfilesNameTheUsualLinuxApplications) {
    struct Expected {
        Installed app;
        const char* profile;  // the profile's name
    };
    const std::vector<Expected> apps = {
        {{"Firefox", "Name=Firefox\nExec=firefox %u\n", "firefox", wmClass("Navigator", "firefox")},
         "Firefox / Chrome / Chromium"},
        {{"Firefox ESR (Debian)", "Name=Firefox ESR\nExec=/usr/lib/firefox-esr/firefox-esr %u\nStartupWMClass=Firefox-esr\n",
          "firefox-esr", wmClass("Navigator", "Firefox-esr")},
         "Firefox / Chrome / Chromium"},
        {{"Firefox (Flathub)", "Name=Firefox\nExec=/usr/bin/flatpak run org.mozilla.firefox\nStartupWMClass=firefox\n",
          "org.mozilla.firefox", wmClass("Navigator", "firefox")},
         "Firefox / Chrome / Chromium"},
        {{"Google Chrome", "Name=Google Chrome\nExec=/usr/bin/google-chrome-stable %U\n", "google-chrome",
          wmClass("google-chrome", "Google-chrome")},
         "Firefox / Chrome / Chromium"},
        {{"Chromium (Debian)", "Name=Chromium\nExec=/usr/bin/chromium %U\nStartupWMClass=chromium\n", "chromium",
          wmClass("chromium", "Chromium")},
         "Firefox / Chrome / Chromium"},
        {{"Chromium (Flathub)", "Name=Chromium\nExec=/usr/bin/flatpak run org.chromium.Chromium\nStartupWMClass=chromium\n",
          "org.chromium.Chromium", wmClass("chromium", "Chromium")},
         "Firefox / Chrome / Chromium"},
        {{"VS Code", "Name=Visual Studio Code\nExec=/usr/share/code/code %F\nStartupWMClass=Code\n", "code",
          wmClass("code", "Code")},
         "VS Code / Kate / Text Editor"},
        {{"VS Code (Flathub)", "Name=Visual Studio Code\nExec=/usr/bin/flatpak run com.visualstudio.code\nStartupWMClass=Code\n",
          "com.visualstudio.code", wmClass("code", "Code")},
         "VS Code / Kate / Text Editor"},
        {{"Kate", "Name=Kate\nExec=kate -b %U\n", "org.kde.kate", wmClass("kate", "kate")},
         "VS Code / Kate / Text Editor"},
        {{"GNOME Text Editor", "Name=Text Editor\nExec=gnome-text-editor %U\n", "org.gnome.TextEditor",
          gtkApplication("org.gnome.TextEditor", "gnome-text-editor", "Gnome-text-editor")},
         "VS Code / Kate / Text Editor"},
        {{"GNOME Files", "Name=Files\nExec=nautilus --new-window %U\nStartupWMClass=org.gnome.Nautilus\n",
          "org.gnome.Nautilus", gtkApplication("org.gnome.Nautilus", "org.gnome.Nautilus", "org.gnome.Nautilus")},
         "Files / Dolphin / Thunar"},
        {{"Dolphin", "Name=Dolphin\nExec=dolphin %u\n", "org.kde.dolphin", wmClass("dolphin", "dolphin")},
         "Files / Dolphin / Thunar"},
        {{"Thunar", "Name=Thunar File Manager\nExec=thunar %F\n", "thunar", wmClass("thunar", "Thunar")},
         "Files / Dolphin / Thunar"},
        {{"Nemo", "Name=Files\nExec=nemo %U\n", "nemo", wmClass("nemo", "Nemo")}, "Files / Dolphin / Thunar"},
        {{"Zoom", "Name=Zoom Workplace\nExec=/usr/bin/zoom %U\nStartupWMClass=zoom\n", "Zoom", wmClass("zoom", "zoom")},
         "Zoom / Teams"},
        {{"Zoom (Flathub)", "Name=Zoom\nExec=/usr/bin/flatpak run us.zoom.Zoom\nStartupWMClass=zoom\n", "us.zoom.Zoom",
          wmClass("zoom", "zoom")},
         "Zoom / Teams"},
        {{"Teams for Linux", "Name=Teams for Linux\nExec=/opt/teams-for-linux/teams-for-linux %U\n", "teams-for-linux",
          wmClass("teams-for-linux", "teams-for-linux")},
         "Zoom / Teams"},
    };
    const ContextualBarConfig config;
    for (const Expected& expected : apps) {
        SCOPED_TRACE(expected.app.what);
        std::optional<std::string> id = resolvedId(expected.app);
        ASSERT_TRUE(id);
        EXPECT_EQ(*id, expected.app.entryId);
        EXPECT_EQ(config.profile(*id).appName, expected.profile) << *id;
    }
    // Every id a built-in profile names is one of these applications'.
    for (const AppBarProfile& profile : ContextualBarConfig::defaultProfiles())
        for (const std::string& id : profile.bundleIDs)
            EXPECT_TRUE(std::any_of(apps.begin(), apps.end(),
                                    [&](const Expected& e) { return e.app.entryId == id && e.profile == profile.appName; }))
                << profile.appName << ": " << id;
}

// The defaults are for new configurations: a stored one keeps its own lists, whatever they name.
TEST(DefaultApplicationIds, AStoredConfigurationKeepsItsOwnLists) {
    auto clipboard = decodeJsonText<ClipboardConfig>(
        R"({"isEnabled":true,"maxHistoryItems":50,"excludedBundleIDs":["com.apple.keychainaccess"],)"
        R"("quickPaletteShortcut":{"keyCode":49,"keyLabel":"Space","modifiers":2,"pressMode":"singlePress"}})");
    ASSERT_TRUE(clipboard.ok());
    EXPECT_EQ(clipboard->excludedBundleIDs, std::vector<std::string>{"com.apple.keychainaccess"});
    auto bar = decodeJsonText<ContextualBarConfig>(
        R"({"isEnabled":true,"profiles":[{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","appName":"Finder",)"
        R"("bundleIDs":["com.apple.finder"],"buttons":[]}]})");
    ASSERT_TRUE(bar.ok());
    ASSERT_EQ(bar->profiles.size(), 1u);
    EXPECT_EQ(bar->profiles[0].bundleIDs, std::vector<std::string>{"com.apple.finder"});
}

}  // namespace
}  // namespace cvn::linux_backend
