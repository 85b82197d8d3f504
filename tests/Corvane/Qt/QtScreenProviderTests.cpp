// The panels' screens from Qt on the two offscreen screens A (1440 × 900 at the origin) and B (1920 × 1080 at
// 1440, 0): frames in window-system space, usable frames from the Displays port, the pointer, the main screen,
// and desktop space where the Displays port puts the primary off the desktop's origin. Runs in its own entry with
// that configuration; elsewhere it is skipped.
#include "Corvane/Qt/QtScreenProvider.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include "Corvane/QtTestSupport.hpp"
#include "support/FixedDisplays.hpp"

namespace cvn {
namespace {

struct QtScreenProviderTest : ::testing::Test {
    void SetUp() override {
        test::qtApp();
        if (QGuiApplication::screens().size() != 2) GTEST_SKIP() << "needs the two-screen offscreen configuration";
    }
    test::FixedDisplays displays;
};

TEST_F(QtScreenProviderTest, FramesAndPointerInWindowSystemSpace) {
    // The port knows a dock along A's bottom edge.
    displays.list = {{std::nullopt, std::nullopt, {{0, 0}, {1440, 900}}, {{0, 28}, {1440, 872}}}};
    QtScreenProvider provider(displays);
    const std::vector<PanelScreen> screens = provider.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0], (PanelScreen{{{0, 0}, {1440, 900}}, {{0, 28}, {1440, 872}}, true}));
    EXPECT_EQ(screens[1], (PanelScreen{{{1440, -180}, {1920, 1080}}, {{1440, -180}, {1920, 1080}}, false}))
        << "the port does not know B: Qt's available geometry";
    EXPECT_EQ(provider.primaryScreenHeight(), 900);
    EXPECT_EQ(provider.primaryDesktopOrigin(), (Point{0, 0}));

    QCursor::setPos(2000, 500);
    EXPECT_EQ(provider.pointerLocation(), (Point{2000, 400}));
    EXPECT_EQ(provider.toDesktop({{2400, -180}, {960, 1080}}), (Rect{{2400, 0}, {960, 1080}}));
}

TEST_F(QtScreenProviderTest, TheMainScreenIsTheActiveWindowsElseThePrimary) {
    std::optional<Point> active = Point{2000, 300};
    QtScreenProvider provider(displays, [&] { return active; });
    ASSERT_TRUE(provider.mainScreen());
    EXPECT_EQ(provider.mainScreen()->frame, (Rect{{1440, -180}, {1920, 1080}}));
    active.reset();
    EXPECT_TRUE(provider.mainScreen()->primary);
    QtScreenProvider withoutWindows(displays);
    EXPECT_TRUE(withoutWindows.mainScreen()->primary);
}

TEST_F(QtScreenProviderTest, APrimaryOffTheDesktopsOrigin) {
    // The Displays port makes B the primary, so event space starts at B's top left, (1440, 0) on the desktop.
    displays.desktopOrigin = Point{1440, 0};
    QtScreenProvider provider(displays);
    const std::vector<PanelScreen> screens = provider.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, (Rect{{0, 0}, {1920, 1080}}));
    EXPECT_TRUE(screens[0].primary);
    EXPECT_EQ(screens[1].frame, (Rect{{-1440, 180}, {1440, 900}}));
    EXPECT_EQ(provider.primaryScreenHeight(), 1080);
    EXPECT_EQ(provider.primaryDesktopOrigin(), (Point{1440, 0}));
    QCursor::setPos(100, 100);
    EXPECT_EQ(provider.pointerLocation(), (Point{-1340, 980}));
    // A's top-left quarter in window-system space is at A's corner on the desktop.
    EXPECT_EQ(provider.toDesktop({{-1440, 630}, {720, 450}}), (Rect{{0, 0}, {720, 450}}));
    // Read once per turn of the event loop: a change shows after it. Without an answer from the port, Qt's
    // primary stands.
    displays.desktopOrigin.reset();
    EXPECT_EQ(provider.primaryDesktopOrigin(), (Point{1440, 0}));
    QCoreApplication::processEvents();
    EXPECT_EQ(provider.primaryDesktopOrigin(), (Point{0, 0}));
}

}  // namespace
}  // namespace cvn
