// Runs inside tests/desktop/x-session: a private Xvfb with openbox.
#include "Platform/Linux/X11/XcbConnection.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <thread>

#include "XSessionSupport.hpp"
#include "support/TestSupport.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Session/DesktopEntries.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

using test::eventually;

// A plain top-level window of this test's own, with the hints a real application sets.
XWindow makeWindow(XcbConnection& x, const std::string& title, std::string_view wmClass) {
    xcb_connection_t* c = x.raw();
    XWindow w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), 100, 100, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      x.screen()->root_visual, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom("WM_CLASS"), x.atom("STRING"), 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"), 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom("_NET_WM_PID"), x.atom("CARDINAL"), 32, 1, &pid);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

void activate(XcbConnection& x, XWindow w) {
    test::requestActivation(x, w);
}

TEST(XcbConnection, ReadsTheWindowManagersListsAndAWindowsHints) {
    auto opened = XcbConnection::open(Environment::process());
    ASSERT_TRUE(opened.ok()) << opened.error().description;
    auto& x = **opened;
    XWindow first = makeWindow(x, "Första fönstret ✓", std::string_view("corvane-test\0CorvaneTest\0", 25));
    XWindow second = makeWindow(x, "Second", std::string_view("second\0Second\0", 14));
    ASSERT_TRUE(eventually([&] {
        auto list = x.clientList();
        return std::count(list.begin(), list.end(), first) == 1 && std::count(list.begin(), list.end(), second) == 1;
    }));
    activate(x, first);
    ASSERT_TRUE(eventually([&] { return x.activeWindow() == first; }));
    activate(x, second);
    ASSERT_TRUE(eventually([&] { return x.activeWindow() == second; }));

    EXPECT_EQ(x.windowTitle(first), "Första fönstret ✓");
    EXPECT_EQ(x.windowPid(first), ::getpid());
    WindowHints hints = x.windowHints(first);
    EXPECT_EQ(hints.wmClassInstance, "corvane-test");
    EXPECT_EQ(hints.wmClass, "CorvaneTest");
    EXPECT_FALSE(hints.gtkApplicationId);
    ASSERT_TRUE(hints.executable);
    EXPECT_NE(hints.executable->find("XDesktopTests"), std::string::npos);
    auto identity = DesktopEntryIndex::fromEntries({}).resolve(hints);
    EXPECT_EQ(identity, (ApplicationIdentity{"CorvaneTest", "CorvaneTest"}));
}

TEST(XcbConnection, OpeningWithoutADisplayFails) {
    auto opened = XcbConnection::open(MapEnvironment{});
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().domain, "CVNX11");
    EXPECT_FALSE(XcbConnection::open(MapEnvironment{{"DISPLAY", ":999"}}).ok());
}

}  // namespace
}  // namespace cvn::linux_backend
