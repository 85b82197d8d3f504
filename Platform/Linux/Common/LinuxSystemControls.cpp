#include "Platform/Linux/Common/LinuxSystemControls.hpp"

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Session/DBusClient.hpp"

namespace cvn::linux_backend {

LinuxSystemControls::LinuxSystemControls(const Environment& environment, LinuxSystemControlsOptions options,
                                         LockAnswerWait lockWait)
    : volume_(options.soundServer ? options.soundServer : PulseAudioVolume::serverFor(environment)),
      players_(sessionBusAddress(environment)),
      logind_(environment, options.backlights, std::move(lockWait)),
      display_(environment),
      hasBacklight_(logind_.firstBacklight().has_value()) {}

SystemControlsCapabilities LinuxSystemControls::capabilities() const {
    SystemControlsCapabilities capabilities;
    auto drop = [&](SystemControl control) { capabilities.supported &= ~(1u << static_cast<unsigned>(control)); };
    if (!hasBacklight_) {
        drop(SystemControl::brightnessUp);
        drop(SystemControl::brightnessDown);
    }
    if (!display_.hasDpms()) drop(SystemControl::displaySleep);
    if (!display_.hasDisplay()) drop(SystemControl::showDesktop);
    return capabilities;
}

Status LinuxSystemControls::perform(SystemControl control) {
    switch (control) {
        case SystemControl::volumeUp:
            return volume_.change(PulseAudioVolume::Change::up);
        case SystemControl::volumeDown:
            return volume_.change(PulseAudioVolume::Change::down);
        case SystemControl::volumeMute:
            return volume_.change(PulseAudioVolume::Change::toggleMute);
        case SystemControl::brightnessUp:
            return logind_.stepBrightness(true);
        case SystemControl::brightnessDown:
            return logind_.stepBrightness(false);
        case SystemControl::playPause:
            return players_.send(MprisPlayers::Command::playPause);
        case SystemControl::nextTrack:
            return players_.send(MprisPlayers::Command::next);
        case SystemControl::previousTrack:
            return players_.send(MprisPlayers::Command::previous);
        case SystemControl::lockScreen:
            return logind_.lock();
        case SystemControl::displaySleep:
            return display_.sleepDisplays();
        case SystemControl::showDesktop:
            return display_.toggleShowingDesktop();
    }
    return fail(kSystemControlsErrorDomain, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable),
                "There is no such control.");
}

}  // namespace cvn::linux_backend
