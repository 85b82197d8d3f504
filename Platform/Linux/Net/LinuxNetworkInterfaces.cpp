#include "Platform/Linux/Net/LinuxNetworkInterfaces.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace cvn {

namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

std::vector<std::vector<std::string>> rowsOf(std::string_view table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; fields >> field;) row.push_back(std::move(field));
        if (!row.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<unsigned long> hexNumber(const std::string& text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    unsigned long value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    return value;
}

bool usable(std::optional<unsigned long> flags) {
    return flags && (*flags & kRouteUp) && !(*flags & kRouteReject);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A name that stays one folder under /sys/class/net: no separator, not "." or "..".
bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// "eth0:1" (an alias) is the interface "eth0".
std::string interfaceOf(std::string_view name) {
    return std::string(name.substr(0, name.find(':')));
}

}  // namespace

namespace LinuxRouteTables {

std::set<std::string> ipv4DefaultRoutes(std::string_view table) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, after a heading line.
    std::set<std::string> names;
    for (const auto& row : rowsOf(table)) {
        if (row.size() < 8 || row[0] == "Iface") continue;
        if (hexNumber(row[1]) != 0ul || hexNumber(row[7]) != 0ul || !usable(hexNumber(row[3]))) continue;
        names.insert(row[0]);
    }
    return names;
}

std::set<std::string> ipv6DefaultRoutes(std::string_view table) {
    // destination, its prefix length, source, its prefix length, next hop, metric, users, uses, flags, device.
    std::set<std::string> names;
    for (const auto& row : rowsOf(table)) {
        if (row.size() < 10 || row[0] != std::string(32, '0') || hexNumber(row[1]) != 0ul) continue;
        if (!usable(hexNumber(row[8]))) continue;
        names.insert(row[9]);
    }
    return names;
}

}  // namespace LinuxRouteTables

LinuxNetworkInterfaces::LinuxNetworkInterfaces(std::filesystem::path procRoot, std::filesystem::path sysRoot)
    : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {}

NetworkInterfacesCapabilities LinuxNetworkInterfaces::capabilities() const {
    return {.available = true, .defaultRoute = true, .kinds = true};
}

NetworkInterfaceKind LinuxNetworkInterfaces::kindOf(std::string_view name) const {
    const std::string device = interfaceOf(name);
    if (!plainName(device)) return NetworkInterfaceKind::wired;
    std::error_code ec;
    const auto folder = sysRoot_ / "class" / "net" / device;
    if (std::filesystem::exists(folder / "wireless", ec) || std::filesystem::exists(folder / "phy80211", ec))
        return NetworkInterfaceKind::wireless;
    if (std::filesystem::exists(folder / "bridge", ec) ||
        std::filesystem::exists(sysRoot_ / "devices" / "virtual" / "net" / device, ec))
        return NetworkInterfaceKind::virtualOrBridge;
    return NetworkInterfaceKind::wired;
}

std::set<std::string> LinuxNetworkInterfaces::defaultRouteInterfaces(AddressFamily family) const {
    if (family == AddressFamily::ipv4)
        return LinuxRouteTables::ipv4DefaultRoutes(readFile(procRoot_ / "net" / "route"));
    return LinuxRouteTables::ipv6DefaultRoutes(readFile(procRoot_ / "net" / "ipv6_route"));
}

Result<std::vector<NetworkInterfaceAddress>> LinuxNetworkInterfaces::addresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return fail(kNetworkInterfacesErrorDomain, static_cast<std::int64_t>(NetworkInterfacesErrorCode::unavailable),
                    std::string("The interface list cannot be read: ") + std::strerror(errno) + ".");
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, freeifaddrs);

    const std::set<std::string> routes4 = defaultRouteInterfaces(AddressFamily::ipv4);
    const std::set<std::string> routes6 = defaultRouteInterfaces(AddressFamily::ipv6);
    std::map<std::string, NetworkInterfaceKind> kinds;
    std::vector<NetworkInterfaceAddress> result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !entry->ifa_name) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        char host[NI_MAXHOST];
        const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (getnameinfo(entry->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) continue;

        NetworkInterfaceAddress address;
        address.name = entry->ifa_name;
        address.isUp = (entry->ifa_flags & IFF_UP) != 0;
        address.isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        address.family = family == AF_INET ? AddressFamily::ipv4 : AddressFamily::ipv6;
        address.address = host;
        const std::string device = interfaceOf(address.name);
        address.carriesDefaultRoute = (family == AF_INET ? routes4 : routes6).contains(device);
        auto kind = kinds.find(device);
        if (kind == kinds.end()) kind = kinds.emplace(device, kindOf(device)).first;
        address.kind = address.isLoopback ? NetworkInterfaceKind::virtualOrBridge : kind->second;
        result.push_back(std::move(address));
    }
    return result;
}

}  // namespace cvn
