#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "Platform/Linux/Net/LinuxNetworkInterfaces.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

// A routing table as the kernel writes it: a default route through eth0, a subnet route, a default route that is
// down (wlan0) and one that rejects (tun0), and a default route through a second interface (ens3).
constexpr const char* kRoute =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n"
    "tun0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n"
    "ens3\t00000000\t01000A0A\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
    "br0\t00000000\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n";

// The IPv6 table: a default route through eth0, the kernel's rejecting default on lo, and link-local routes.
constexpr const char* kIpv6Route =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
    "00000400 00000001 00000000 00450003     eth0\n"
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "ffffffff 00000001 00000000 00200200       lo\n";

TEST(LinuxRouteTables, DefaultRoutesAreTheUpRoutesToEverywhere) {
    EXPECT_EQ(LinuxRouteTables::ipv4DefaultRoutes(kRoute), (std::set<std::string>{"eth0", "ens3"}));
    EXPECT_EQ(LinuxRouteTables::ipv6DefaultRoutes(kIpv6Route), (std::set<std::string>{"eth0"}));
}

TEST(LinuxRouteTables, MalformedOrEmptyTablesGiveNoRoutes) {
    for (const char* table : {"", "Iface\tDestination\n", "eth0 zz 0 0003 0 0 0 00000000\n", "eth0 00000000\n",
                              "eth0\t00000000\t0\t00g3\t0\t0\t0\t00000000\n"}) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(LinuxRouteTables::ipv4DefaultRoutes(table).empty());
        EXPECT_TRUE(LinuxRouteTables::ipv6DefaultRoutes(table).empty());
    }
}

void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A /proc and /sys of the test's own.
struct FixtureTree : ::testing::Test {
    test::TemporaryFolder root;
    std::filesystem::path proc = root / "proc";
    std::filesystem::path sys = root / "sys";

    void SetUp() override {
        write(proc / "net" / "route", kRoute);
        write(proc / "net" / "ipv6_route", kIpv6Route);
        std::filesystem::create_directories(sys / "class" / "net" / "eth0" / "device");
        std::filesystem::create_directories(sys / "class" / "net" / "wlan0" / "wireless");
        std::filesystem::create_directories(sys / "class" / "net" / "wlp2s0" / "phy80211");
        std::filesystem::create_directories(sys / "class" / "net" / "br0" / "bridge");
        std::filesystem::create_directories(sys / "devices" / "virtual" / "net" / "tun0");
        std::filesystem::create_directories(sys / "devices" / "virtual" / "net" / "lo");
    }
};

TEST_F(FixtureTree, KindsComeFromTheSysTree) {
    LinuxNetworkInterfaces interfaces(proc, sys);
    struct Case {
        const char* name;
        NetworkInterfaceKind kind;
    };
    for (const Case& c :
         {Case{"eth0", NetworkInterfaceKind::wired}, Case{"wlan0", NetworkInterfaceKind::wireless},
          Case{"wlp2s0", NetworkInterfaceKind::wireless}, Case{"br0", NetworkInterfaceKind::virtualOrBridge},
          Case{"tun0", NetworkInterfaceKind::virtualOrBridge}, Case{"lo", NetworkInterfaceKind::virtualOrBridge},
          Case{"wlan0:1", NetworkInterfaceKind::wireless},  // an alias is its interface
          Case{"unknown9", NetworkInterfaceKind::wired},
          // Names that would leave the folder are not looked up.
          Case{"..", NetworkInterfaceKind::wired}, Case{"../net/wlan0", NetworkInterfaceKind::wired},
          Case{"", NetworkInterfaceKind::wired}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(interfaces.kindOf(c.name), c.kind);
    }
}

TEST_F(FixtureTree, DefaultRoutesAreReadFromTheProcTree) {
    LinuxNetworkInterfaces interfaces(proc, sys);
    EXPECT_EQ(interfaces.defaultRouteInterfaces(AddressFamily::ipv4), (std::set<std::string>{"eth0", "ens3"}));
    EXPECT_EQ(interfaces.defaultRouteInterfaces(AddressFamily::ipv6), (std::set<std::string>{"eth0"}));

    LinuxNetworkInterfaces without(root / "missing", sys);
    EXPECT_TRUE(without.defaultRouteInterfaces(AddressFamily::ipv4).empty()) << "no table: no default route";
}

// The machine's own list: the loopback interface is there with its address, up, loopback and virtual, and every
// address is numeric text of its family.
TEST(LinuxNetworkInterfaces, TheRealListHoldsTheLoopbackAddress) {
    LinuxNetworkInterfaces interfaces;
    EXPECT_TRUE(interfaces.capabilities().available);
    auto addresses = interfaces.addresses();
    ASSERT_TRUE(addresses) << addresses.error().description;
    auto loopback = std::find_if(addresses->begin(), addresses->end(), [](const NetworkInterfaceAddress& a) {
        return a.family == AddressFamily::ipv4 && a.address == "127.0.0.1";
    });
    ASSERT_NE(loopback, addresses->end());
    EXPECT_TRUE(loopback->isUp);
    EXPECT_TRUE(loopback->isLoopback);
    EXPECT_EQ(loopback->kind, NetworkInterfaceKind::virtualOrBridge);
    EXPECT_FALSE(loopback->carriesDefaultRoute);
    for (const auto& a : *addresses) {
        SCOPED_TRACE(a.name + " " + a.address);
        EXPECT_FALSE(a.name.empty());
        if (a.family == AddressFamily::ipv4)
            EXPECT_EQ(std::count(a.address.begin(), a.address.end(), '.'), 3);
        else
            EXPECT_NE(a.address.find(':'), std::string::npos);
    }
}

}  // namespace
}  // namespace cvn
