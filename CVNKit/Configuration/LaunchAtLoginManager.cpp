#include "CVNKit/Configuration/LaunchAtLoginManager.hpp"

#include "CVNKit/Platform/LoginItems.hpp"

namespace cvn::LaunchAtLoginManager {

bool isEnabled(LoginItems& items) { return items.status() == LoginItemStatus::enabled; }

Status setEnabled(LoginItems& items, bool enabled) {
    const bool on = items.status() == LoginItemStatus::enabled;
    if (enabled) return on ? Status{} : items.registerItem();
    return on ? items.unregisterItem() : Status{};
}

}  // namespace cvn::LaunchAtLoginManager
