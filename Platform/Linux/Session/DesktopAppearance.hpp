#pragma once
// The desktop's light or dark appearance: the freedesktop portal's org.freedesktop.appearance color-scheme where a
// portal answers with a preference, else GSettings' org.gnome.desktop.interface color-scheme. Switching writes the
// GSettings key (what GNOME and the GTK portal read); where that schema is not installed it cannot be switched.
//
// Threads: any thread; each call asks the portal and GSettings afresh.

#include <optional>
#include <string>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

class DesktopAppearance {
public:
    // The portal is asked on the session bus the environment names.
    explicit DesktopAppearance(const Environment& environment);

    // Dark or light; nothing when neither the portal nor GSettings says.
    std::optional<bool> isDark() const;
    // Writes the opposite of what isDark() says into GSettings (light is its "default"); fails with the
    // workspace's unavailable error where the schema or its key is missing.
    Status toggle() const;

    // Whether the appearance can be known here at all: the GSettings schema is installed or a portal has a
    // preference. Reads no setting (so no settings backend starts for it).
    bool canTell() const;

    // What each source says on its own: the portal (nothing when absent or without a preference) and GSettings
    // (nothing without the schema).
    std::optional<bool> portalSaysDark() const;
    std::optional<bool> settingsSayDark() const;

private:
    std::optional<std::string> busAddress_;
};

}  // namespace cvn::linux_backend
