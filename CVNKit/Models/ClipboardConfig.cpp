#include "CVNKit/Models/ClipboardConfig.hpp"

namespace cvn {

const std::vector<std::string>& ClipboardConfig::defaultExcludedBundleIDs() {
    // Desktop-entry ids, as the identity resolver names the applications: the password managers and key stores
    // of Linux desktops, as their packages (and Flathub's) install them.
    static const std::vector<std::string> ids = {
        "org.keepassxc.KeePassXC",        "bitwarden", "com.bitwarden.desktop", "1password",
        "org.gnome.seahorse.Application", "org.kde.kwalletmanager5",
    };
    return ids;
}

KeyboardShortcutSpec ClipboardConfig::defaultQuickPaletteShortcut() {
    return {49, CVNModifierFlags::option, "Space", KeyPressMode::singlePress};
}

void JsonCoder<ClipboardConfig>::encode(Encoder& e, const ClipboardConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("maxHistoryItems", v.maxHistoryItems);
    o.field("excludedBundleIDs", v.excludedBundleIDs);
    o.field("quickPaletteShortcut", v.quickPaletteShortcut);
}

ClipboardConfig JsonCoder<ClipboardConfig>::decode(Decoder& d) {
    auto o = d.object();
    ClipboardConfig v;
    o.required("isEnabled", v.isEnabled);
    o.required("maxHistoryItems", v.maxHistoryItems);
    o.required("excludedBundleIDs", v.excludedBundleIDs);
    o.required("quickPaletteShortcut", v.quickPaletteShortcut);
    return v;
}

}  // namespace cvn
