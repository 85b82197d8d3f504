#include <gtest/gtest.h>

#include "Platform/Linux/X11/XInputPointerPreferences.hpp"

namespace cvn::linux_backend {
namespace {

TEST(PointerOriginals, EncodingRoundTripsAndUnreadableLinesAreSkipped) {
    std::vector<PointerProfile> profiles = {
        {6, "Xvfb mouse", {1, 0, 0}},
        {11, "SynPS/2 Synaptics TouchPad", {0, 1}},
        {12, "odd\tname\nwith breaks", {0, 0, 1}},
    };
    auto decoded = PointerOriginals::decode(PointerOriginals::encode(profiles));
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0], profiles[0]);
    EXPECT_EQ(decoded[1], profiles[1]);
    EXPECT_EQ(decoded[2].deviceName, "odd name with breaks");

    struct Case {
        const char* text;
        std::size_t kept;
    };
    std::vector<Case> cases = {
        {"", 0},
        {"6\t1,0\tmouse", 1},        // no final newline
        {"x\t1,0\tmouse\n", 0},      // id not a number
        {"70000\t1,0\tmouse\n", 0},  // id out of range
        {"6\t1\tmouse\n", 0},        // one flag is no profile set
        {"6\t1,2\tmouse\n", 0},      // flags are 0 or 1
        {"6\t1,,0\tmouse\n", 0},
        {"6\t1,0\t\n", 0},                  // no name
        {"6 1,0 mouse\n7\t0,1\tpad\n", 1},  // a bad line does not spoil the next
    };
    for (const auto& c : cases) EXPECT_EQ(PointerOriginals::decode(c.text).size(), c.kept) << c.text;
}

TEST(XInputPointerPreferences, OpeningWithoutADisplayFails) {
    auto opened = XInputPointerPreferences::open(MapEnvironment{});
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().domain, XInputPointerPreferences::kErrorDomain);
    EXPECT_EQ(opened.error().code, static_cast<std::int64_t>(PointerPreferencesErrorCode::noDisplay));
}

}  // namespace
}  // namespace cvn::linux_backend
