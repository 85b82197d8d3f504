#pragma once
// The machine's interface addresses through getifaddrs; the interfaces of default routes from the kernel's routing
// tables (/proc/net/route, /proc/net/ipv6_route) and each interface's kind from /sys/class/net/<name> (its
// wireless folder, its bridge folder, or its device under /sys/devices/virtual/net). The /proc and /sys roots are
// given so tests can read fixture trees.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "CVNKit/Platform/NetworkInterfaces.hpp"

namespace cvn {

class LinuxNetworkInterfaces final : public NetworkInterfaces {
public:
    explicit LinuxNetworkInterfaces(std::filesystem::path procRoot = "/proc", std::filesystem::path sysRoot = "/sys");

    NetworkInterfacesCapabilities capabilities() const override;
    Result<std::vector<NetworkInterfaceAddress>> addresses() override;

    // The kind of the named interface by the /sys tree (wired when /sys says nothing).
    NetworkInterfaceKind kindOf(std::string_view name) const;
    // The interfaces that carry a default route of the family, by the routing table.
    std::set<std::string> defaultRouteInterfaces(AddressFamily family) const;

private:
    const std::filesystem::path procRoot_;
    const std::filesystem::path sysRoot_;
};

namespace LinuxRouteTables {
// The interfaces of /proc/net/route's default routes: destination and mask 0, the route up and not rejecting.
std::set<std::string> ipv4DefaultRoutes(std::string_view table);
// The same for /proc/net/ipv6_route (destination ::/0).
std::set<std::string> ipv6DefaultRoutes(std::string_view table);
}  // namespace LinuxRouteTables

}  // namespace cvn
