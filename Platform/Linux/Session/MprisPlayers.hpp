#pragma once
// The media keys on MPRIS players of the session bus: the command goes to the first player (by bus name) that is
// playing, else to the first player at all.
//
// Threads: any thread; each request opens its own connection to the bus.

#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn::linux_backend {

class MprisPlayers {
public:
    enum class Command { playPause, next, previous };

    // The session bus at `busAddress` (see sessionBusAddress); none: there is no session bus.
    explicit MprisPlayers(std::optional<std::string> busAddress) : busAddress_(std::move(busAddress)) {}

    // The players' bus names ("org.mpris.MediaPlayer2.vlc"), sorted; fails when the bus cannot be reached.
    Result<std::vector<std::string>> players() const;
    // Fails with the system controls' unavailable without a bus or a player, failed when the player refuses.
    Status send(Command command) const;

private:
    std::optional<std::string> busAddress_;
};

}  // namespace cvn::linux_backend
