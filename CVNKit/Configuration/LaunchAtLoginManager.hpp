#pragma once
// Registers or unregisters the program as a login item; the registration lives in the system.

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

class LoginItems;

namespace LaunchAtLoginManager {
// Only "enabled" counts as on.
bool isEnabled(LoginItems& items);
// Brings the registration to the wanted state; the system's error reaches the caller unchanged.
Status setEnabled(LoginItems& items, bool enabled);
}  // namespace LaunchAtLoginManager

}  // namespace cvn
