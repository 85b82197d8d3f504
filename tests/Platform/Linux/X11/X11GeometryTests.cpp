#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Linux/X11/X11Geometry.hpp"

namespace cvn::linux_backend {
namespace {

using namespace X11Geometry;

TEST(X11Geometry, TheOuterFrameIsTheClientAreaWidenedByTheFrameAndBack) {
    const FrameExtents decorated{1, 1, 20, 5};
    const Rect client{{101, 120}, {300, 200}};
    const Rect outer = outerFrame(client, decorated);
    EXPECT_EQ(outer, (Rect{{100, 100}, {302, 225}}));
    EXPECT_EQ(clientFrame(outer, decorated), client);
    EXPECT_EQ(outerFrame(client, {}), client) << "frameless";
    // A frame asked for smaller than the decoration still leaves a client of one pixel.
    EXPECT_EQ(clientFrame({{0, 0}, {1, 10}}, decorated).size, (Size{1, 1}));

    EXPECT_EQ(frameExtents({1, 2, 3, 4}), (FrameExtents{1, 2, 3, 4}));
    EXPECT_EQ(frameExtents({1, 2}), FrameExtents{}) << "too few words";
}

TEST(X11Geometry, AClientSideDecoratedWindowsShadowIsInsideItsClientArea) {
    // A window manager's frame widens the client area; a GTK shadow of 20 (26 at the top) narrows it.
    EXPECT_EQ(visibleExtents({1, 1, 20, 5}, {}), (FrameExtents{1, 1, 20, 5}));
    const FrameExtents shadow = visibleExtents({}, {20, 20, 26, 20});
    EXPECT_EQ(shadow, (FrameExtents{-20, -20, -26, -20}));
    const Rect client{{100, 100}, {440, 346}};
    EXPECT_EQ(outerFrame(client, shadow), (Rect{{120, 126}, {400, 300}})) << "the visible frame";
    EXPECT_EQ(clientFrame({{120, 126}, {400, 300}}, shadow), client);
}

TEST(X11Geometry, SizeHintsAllowWholeIncrementsAboveTheBaseWithinTheBounds) {
    // WM_NORMAL_HINTS: flags, x, y, width, height, minimum, maximum, increments, two aspects, base, gravity.
    auto words = [](std::uint32_t flags, Size minimum, Size maximum, Size increment, Size base) {
        auto u = [](double v) { return static_cast<std::uint32_t>(v); };
        return std::vector<std::uint32_t>{flags,           0,        0,        0,        0,
                                          u(minimum.width), u(minimum.height), u(maximum.width), u(maximum.height),
                                          u(increment.width), u(increment.height), 0, 0, 0, 0,
                                          u(base.width),   u(base.height),   1};
    };
    constexpr std::uint32_t minimum = 16, maximum = 32, increments = 64, base = 256;
    // xterm: minimum 10×17, cells of 6×13 above a base of 4×4.
    const SizeHints xterm = sizeHints(words(minimum | increments | base, {10, 17}, {}, {6, 13}, {4, 4}));
    EXPECT_EQ(xterm, (SizeHints{{10, 17}, std::nullopt, {6, 13}, {4, 4}}));
    EXPECT_EQ(sizeHints(words(minimum, {100, 50}, {}, {}, {})), (SizeHints{{100, 50}, std::nullopt, {}, {100, 50}}))
        << "no base: the minimum stands for it";
    EXPECT_EQ(sizeHints(words(base | increments, {}, {}, {8, 16}, {2, 3})),
              (SizeHints{{2, 3}, std::nullopt, {8, 16}, {2, 3}}))
        << "no minimum: the base stands for it";
    EXPECT_EQ(sizeHints({1u | 4u, 10, 20}), SizeHints{}) << "too few words";
    const SizeHints fixed = sizeHints(words(minimum | maximum, {300, 200}, {300, 200}, {}, {}));
    EXPECT_EQ(fixed, (SizeHints{{300, 200}, Size{300, 200}, {}, {300, 200}}));

    struct Case {
        Size wanted;
        SizeHints hints;
        Size allowed;
    };
    const Case cases[] = {
        {{958, 1027}, xterm, {958, 1018}},  // the left half of LEFT: 159 columns, 78 rows
        {{484, 316}, xterm, {484, 316}},    // already whole cells
        {{5, 5}, xterm, {10, 17}},          // never below the minimum
        {{640, 480}, SizeHints{}, {640, 480}},
        {{640, 480}, fixed, {300, 200}},
        {{100, 100}, SizeHints{{0, 0}, Size{0, 0}, {}, {}}, {100, 100}},  // a zero maximum is no maximum
        {{0, 0}, SizeHints{}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted.width << "x" << c.wanted.height);
        EXPECT_EQ(allowedClientSize(c.wanted, c.hints), c.allowed);
    }
}

TEST(X11Geometry, WindowTypesGiveKindsAndSubroles) {
    struct Case {
        std::vector<std::string> types;
        bool transient;
        EwmhWindowKind kind;
        std::string_view subrole;
        bool movable;
    };
    const Case cases[] = {
        {{}, false, EwmhWindowKind::normal, "AXStandardWindow", true},
        {{}, true, EwmhWindowKind::dialog, "AXDialog", true},
        {{"_NET_WM_WINDOW_TYPE_NORMAL"}, true, EwmhWindowKind::normal, "AXStandardWindow", true},
        {{"_NET_WM_WINDOW_TYPE_DIALOG"}, false, EwmhWindowKind::dialog, "AXDialog", true},
        {{"_NET_WM_WINDOW_TYPE_UTILITY"}, false, EwmhWindowKind::utility, "AXFloatingWindow", true},
        {{"_NET_WM_WINDOW_TYPE_TOOLBAR"}, false, EwmhWindowKind::utility, "AXFloatingWindow", true},
        {{"_NET_WM_WINDOW_TYPE_DOCK"}, false, EwmhWindowKind::dock, "AXUnknown", false},
        {{"_NET_WM_WINDOW_TYPE_DESKTOP"}, false, EwmhWindowKind::desktop, "AXUnknown", false},
        {{"_NET_WM_WINDOW_TYPE_NOTIFICATION"}, false, EwmhWindowKind::notification, "AXSystemDialog", true},
        // An unknown type first: the next one the list prefers decides.
        {{"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_DIALOG"},
         false,
         EwmhWindowKind::dialog,
         "AXDialog",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types.empty() ? std::string("no type") : c.types.back());
        EwmhWindowKind kind = windowKind(c.types, c.transient);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(subrole(kind), c.subrole);
        EXPECT_EQ(isMovableKind(kind), c.movable);
    }
}

TEST(X11Geometry, TheMoveResizeRequestNamesNorthWestGravityAllFourValuesAndAPagerSource) {
    auto words = moveResizeRequest({-10, 20}, {300, 0});
    EXPECT_EQ(words[0], 1u | 0xF00u | (2u << 12));
    EXPECT_EQ(static_cast<std::int32_t>(words[1]), -10) << "left of the root window is negative";
    EXPECT_EQ(words[2], 20u);
    EXPECT_EQ(words[3], 300u);
    EXPECT_EQ(words[4], 1u) << "never an empty window";
}

// Two monitors side by side on a 3840×1080 root; docks reserve edges of the root window.
TEST(X11Geometry, StrutsTakeFromTheMonitorsTheyReachOnly) {
    const Size root{3840, 1080};
    const Rect left{{0, 0}, {1920, 1080}}, right{{1920, 0}, {1920, 1080}};
    // A 28-pixel panel along the bottom of the left monitor only (as trayer sets it).
    const Strut panel = *strut({0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 1720, 1919}, root);
    EXPECT_EQ(usableArea(left, root, {panel}), (Rect{{0, 0}, {1920, 1052}}));
    EXPECT_EQ(usableArea(right, root, {panel}), right);

    // The old four-word strut spans whole edges: a 30-pixel bar on top takes from both.
    const Strut bar = *strut({0, 0, 30, 0}, root);
    EXPECT_EQ(usableArea(right, root, {bar}), (Rect{{1920, 30}, {1920, 1050}}));
    EXPECT_EQ(usableArea(left, root, {bar, panel}), (Rect{{0, 30}, {1920, 1022}}));

    // A left dock reaches only the left monitor, a right one only the right monitor.
    const Strut leftDock = *strut({64, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}, root);
    const Strut rightDock = *strut({0, 48, 0, 0, 0, 0, 100, 500, 0, 0, 0, 0}, root);
    EXPECT_EQ(usableArea(left, root, {leftDock, rightDock}), (Rect{{64, 0}, {1856, 1080}}));
    EXPECT_EQ(usableArea(right, root, {leftDock, rightDock}), (Rect{{1920, 0}, {1872, 1080}}));

    // A strut whose span misses the monitor (on the other one) leaves it whole.
    const Strut elsewhere = *strut({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919}, root);
    EXPECT_EQ(usableArea(right, root, {elsewhere}), right);
    // One deeper than the monitor leaves nothing on that axis, never a negative extent.
    const Strut huge = *strut({0, 0, 0, 2000, 0, 0, 0, 0, 0, 0, 0, 3839}, root);
    EXPECT_EQ(usableArea(left, root, {huge}).height(), 0);

    EXPECT_FALSE(strut({1, 2, 3}, root)) << "neither form";
}

TEST(X11Geometry, EachMonitorTakesTheWorkAreaThatCoversMostOfIt) {
    const Rect left{{0, 0}, {1920, 1080}}, right{{1920, 0}, {1920, 1080}};
    // GNOME's top bar of 32 on each monitor, in no particular order.
    const auto areas = rectangles({1920, 32, 1920, 1048, 0, 32, 1920, 1048, 5});
    ASSERT_EQ(areas.size(), 2u) << "the trailing word is no rectangle";
    EXPECT_EQ(workAreaOf(left, areas), (Rect{{0, 32}, {1920, 1048}}));
    EXPECT_EQ(workAreaOf(right, areas), (Rect{{1920, 32}, {1920, 1048}}));
    // One area over the whole root (_NET_WORKAREA with two monitors) is clipped to each.
    EXPECT_EQ(workAreaOf(right, rectangles({0, 0, 3840, 1052})), (Rect{{1920, 0}, {1920, 1052}}));
    EXPECT_EQ(workAreaOf({{3840, 0}, {800, 600}}, areas), std::nullopt) << "a monitor no area reaches";
    EXPECT_EQ(rectangles({static_cast<std::uint32_t>(-1920), 0, 1920, 1080}).front().origin, (Point{-1920, 0}));
}

TEST(X11Geometry, AnEdidGivesAStableVersionEightUuid) {
    std::string edid("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8);
    edid.append(120, '\x11');
    auto id = edidIdentifier(edid);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 36u);
    EXPECT_EQ((*id)[14], '8') << *id;
    EXPECT_NE(std::string("89AB").find((*id)[19]), std::string::npos) << *id;
    EXPECT_EQ(edidIdentifier(edid), id) << "the same bytes, the same identifier";

    std::string other = edid;
    other[20] = '\x12';  // another serial number
    EXPECT_NE(edidIdentifier(other), id);

    EXPECT_FALSE(edidIdentifier(edid.substr(0, 127))) << "too short";
    std::string noHeader = edid;
    noHeader[0] = '\x01';
    EXPECT_FALSE(edidIdentifier(noHeader));
}

}  // namespace
}  // namespace cvn::linux_backend
