// Set-ups common on real desktops, inside tests/desktop/x-session (the session X11WindowsTest.hpp describes): an
// application with a process per window, terminals that size themselves in character cells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Actions/Windows/AXWindowManager.hpp"
#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "X11WindowsTest.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using test::eventually;

// The program's own path to windows: the snap engine over the real workspace, which names the application in front.
struct X11DesktopSetupsTest : X11WindowsTest {
    std::unique_ptr<X11Workspace> realWorkspace;
    std::unique_ptr<SnapEngine> engine;

    void SetUp() override {
        X11WindowsTest::SetUp();
        if (HasFatalFailure()) return;
        realWorkspace = X11Workspace::start(main, env);
        engine = std::make_unique<SnapEngine>(*ax, *realWorkspace, *displays);
        WindowSnapConfig config;
        config.gapPadding = 0;
        config.outerPadding = 0;
        engine->updateConfig(config, {});
    }
    void TearDown() override {
        engine.reset();
        realWorkspace.reset();
        X11WindowsTest::TearDown();
    }
    AXWindowManager& windows() { return engine->windowManager(); }
    std::vector<AccessibilityElement> windowsOf(ProcessId pid) {
        auto listed = ax->attribute(ax->applicationElement(pid), AXNames::windows);
        if (!listed || !listed->elements()) return {};
        return *listed->elements();
    }
};

bool holds(const std::vector<AccessibilityElement>& list, const AccessibilityElement& element) {
    return std::find(list.begin(), list.end(), element) != list.end();
}

// ---- An application with a process per window --------------------------------------------------------------

TEST_F(X11DesktopSetupsTest, TwoXtermsAreOneApplicationAndTheActiveOneIsItsFocusedWindow) {
    XWindow first = xterm({"-geometry", "80x24+100+100"});
    XWindow second = xterm({"-geometry", "80x24+900+300"});
    ASSERT_FALSE(HasFailure());
    ASSERT_NE(x->windowPid(first), x->windowPid(second)) << "a process each";
    activate(second);

    // The workspace names the application by one of its processes; either finds all of its windows.
    auto front = realWorkspace->frontmostApplication();
    ASSERT_TRUE(front);
    for (int pid : {*x->windowPid(first), *x->windowPid(second)}) {
        SCOPED_TRACE(pid);
        auto listed = windowsOf(pid);
        EXPECT_TRUE(holds(listed, element(first)));
        EXPECT_TRUE(holds(listed, element(second)));
        EXPECT_EQ(ax->attribute(ax->applicationElement(pid), AXNames::focusedWindow)->element(), element(second));
    }
    EXPECT_EQ(windows().focusedWindow(), element(second));

    // Snapping the focused window moves the active xterm and leaves the other where it was.
    const auto firstBefore = frame(first);
    const auto secondBefore = frame(second);
    ASSERT_TRUE(engine->snapFocusedWindow(SnapLayout::leftHalf));
    EXPECT_EQ(frame(first), firstBefore);
    EXPECT_NE(frame(second), secondBefore);
    EXPECT_LT(frame(second)->minX() + frame(second)->width() / 2, 960) << "on the left half of LEFT";

    // Both are listed, so both are tiled, saved and magnetic neighbours.
    auto listed = windows().visibleStandardWindows();
    auto has = [&](XWindow w) {
        return std::any_of(listed.begin(), listed.end(), [&](const VisibleWindow& v) { return v.element == element(w); });
    };
    EXPECT_TRUE(has(first));
    EXPECT_TRUE(has(second));
}

}  // namespace
}  // namespace cvn::linux_backend
