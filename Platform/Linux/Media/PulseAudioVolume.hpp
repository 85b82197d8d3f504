#pragma once
// The volume keys on PulseAudio (PipeWire's pulse server answers too): the server's default sink goes up or down
// by a sixteenth of its full volume, keeping the balance of its channels and never above full, or has its mute
// switched. Up also unmutes, as the volume-up key does on every desktop.
//
// Each request opens its own connection, so a server that restarts meanwhile costs nothing.
// Threads: any thread.

#include <chrono>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

class PulseAudioVolume {
public:
    enum class Change { up, down, toggleMute };

    // "unix:/run/user/1000/pulse/native"; none: the client library's own choice.
    explicit PulseAudioVolume(std::optional<std::string> server,
                              std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // PULSE_SERVER, else the native socket in XDG_RUNTIME_DIR.
    static std::optional<std::string> serverFor(const Environment& environment);

    // Fails with the system controls' unavailable when no server or no sink answers, failed when the server
    // refuses or does not answer in time.
    Status change(Change change) const;

private:
    std::optional<std::string> server_;
    std::chrono::milliseconds timeout_;
};

}  // namespace cvn::linux_backend
