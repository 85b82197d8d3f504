#pragma once
// Where the X server has the pointer, for input backends that see only raw motion (the evdev tap): the server
// applies the desktop's acceleration and keeps the pointer on the screens, so its word is the true position.
// One connection of its own; not thread-safe (the evdev tap thread owns it).

#include <memory>
#include <optional>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

class XPointerReader {
public:
    // Fails as XcbConnection::open does when no X display can be reached.
    static Result<std::unique_ptr<XPointerReader>> open(const Environment& environment);

    // The pointer in event space (from the primary monitor's top left); nothing once the connection is lost.
    std::optional<Point> position();

private:
    explicit XPointerReader(std::unique_ptr<XcbConnection> connection) : connection_(std::move(connection)) {}

    std::unique_ptr<XcbConnection> connection_;
};

}  // namespace cvn::linux_backend
