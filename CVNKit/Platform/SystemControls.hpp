#pragma once
// Port: the machine's own controls, as its keys and menus reach them: volume, brightness, media playback, locking
// the screen, putting the displays to sleep and showing the desktop. On Linux volume goes through PulseAudio (which
// PipeWire answers too), media through MPRIS, brightness and locking through logind, display sleep through DPMS and
// the desktop through _NET_SHOWING_DESKTOP.
//
// A request says whether the desktop took it, not what came of it (a player may ignore play-pause).
//
// Threads: any thread; a request may wait briefly for the service behind it, so callers keep it off the tap thread.

#include <cstdint>
#include <initializer_list>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

inline constexpr const char* kSystemControlsErrorDomain = "CVNSystemControls";

enum class SystemControlsErrorCode : std::int64_t {
    unavailable = 1,  // this backend cannot do that control (see capabilities)
    failed = 2,       // the service behind it refused or did not answer
};

enum class SystemControl : std::uint8_t {
    volumeUp,
    volumeDown,
    volumeMute,  // toggles
    brightnessUp,
    brightnessDown,
    playPause,
    nextTrack,
    previousTrack,
    lockScreen,
    displaySleep,
    showDesktop,  // toggles
};
inline constexpr int kSystemControlCount = 11;

// Which controls a backend can perform.
struct SystemControlsCapabilities {
    std::uint32_t supported = (1u << kSystemControlCount) - 1;

    static SystemControlsCapabilities none() { return {0}; }
    static SystemControlsCapabilities only(std::initializer_list<SystemControl> controls) {
        SystemControlsCapabilities c{0};
        for (auto control : controls) c.supported |= 1u << static_cast<unsigned>(control);
        return c;
    }
    bool supports(SystemControl control) const { return supported & (1u << static_cast<unsigned>(control)); }

    bool operator==(const SystemControlsCapabilities&) const = default;
};

class SystemControls {
public:
    virtual ~SystemControls() = default;

    virtual SystemControlsCapabilities capabilities() const = 0;
    virtual Status perform(SystemControl control) = 0;
};

}  // namespace cvn
