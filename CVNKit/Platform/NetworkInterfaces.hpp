#pragma once
// Port: the machine's network interfaces and their addresses (on Linux getifaddrs, the routing table of
// /proc/net/route and /proc/net/ipv6_route, and /sys/class/net for the kind).
//
// Threads: any thread; each call reads the system afresh.

#include <string>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

inline constexpr const char* kNetworkInterfacesErrorDomain = "CVNNetworkInterfaces";

enum class NetworkInterfacesErrorCode : std::int64_t {
    unavailable = 1,  // the list cannot be read
};

enum class AddressFamily { ipv4, ipv6 };

enum class NetworkInterfaceKind {
    wired,
    wireless,
    virtualOrBridge,  // bridges, tunnels, VPNs, container and loopback interfaces
};

// One address of one interface: an interface with two addresses is listed twice.
struct NetworkInterfaceAddress {
    std::string name;  // "eth0", "wlp2s0"
    bool isUp = false;
    bool isLoopback = false;
    AddressFamily family = AddressFamily::ipv4;
    std::string address;               // numeric: "192.168.1.20", "fe80::1"
    bool carriesDefaultRoute = false;  // the interface is the one of a default route of this family
    NetworkInterfaceKind kind = NetworkInterfaceKind::wired;

    bool operator==(const NetworkInterfaceAddress&) const = default;
};

struct NetworkInterfacesCapabilities {
    bool available = true;
    bool defaultRoute = true;  // false: carriesDefaultRoute is never set
    bool kinds = true;         // false: every interface reads as wired

    bool operator==(const NetworkInterfacesCapabilities&) const = default;
};

class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;

    virtual NetworkInterfacesCapabilities capabilities() const = 0;
    // Every address of every interface, in the system's order; only IPv4 and IPv6 addresses are listed.
    virtual Result<std::vector<NetworkInterfaceAddress>> addresses() = 0;
};

}  // namespace cvn
