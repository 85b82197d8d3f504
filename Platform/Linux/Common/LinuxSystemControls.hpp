#pragma once
// The machine's controls on a Linux session: volume and mute on PulseAudio's default sink, the media keys on MPRIS
// players, brightness and locking through logind, display sleep through DPMS and the desktop through the window
// manager. Each control that finds its service absent fails with unavailable and says which service; none of
// them starts a program or a shell.
//
// capabilities() names what the session offers as far as can be known without asking a service: every control
// but brightness (no backlight device), display sleep (no DPMS) and showing the desktop (no X display), which
// cannot come later. Services that may start later (the sound server, a player, logind) count as there.

#include <filesystem>
#include <optional>
#include <string>

#include "CVNKit/Platform/SystemControls.hpp"
#include "Platform/Linux/Media/PulseAudioVolume.hpp"
#include "Platform/Linux/Session/LogindSession.hpp"
#include "Platform/Linux/Session/MprisPlayers.hpp"
#include "Platform/Linux/X11/X11DisplayControls.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

struct LinuxSystemControlsOptions {
    // None: PulseAudioVolume::serverFor the environment.
    std::optional<std::string> soundServer;
    std::filesystem::path backlights = "/sys/class/backlight";
};

class LinuxSystemControls final : public SystemControls {
public:
    // `lockWait`: how a lock waits for the screen locker's answer.
    LinuxSystemControls(const Environment& environment, LinuxSystemControlsOptions options = {},
                        LockAnswerWait lockWait = {});

    SystemControlsCapabilities capabilities() const override;
    Status perform(SystemControl control) override;

private:
    PulseAudioVolume volume_;
    MprisPlayers players_;
    LogindSession logind_;
    X11DisplayControls display_;
    bool hasBacklight_;
};

}  // namespace cvn::linux_backend
