// The evdev tap inside a real X session: the pointer position comes from the X server (fixture devices stand for
// /dev/input, which this machine lacks).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Evdev/EvdevFixtures.hpp"
#include "Platform/Linux/Evdev/EvdevInputTap.hpp"
#include "Platform/Linux/X11/XPointerReader.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

void xdotool(const std::string& arguments) {
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

TEST(XPointerReader, ReadsWhereTheServerHasThePointer) {
    auto reader = XPointerReader::open(Environment::process());
    ASSERT_TRUE(reader.ok()) << reader.error().description;
    xdotool("mousemove 321 123");
    EXPECT_TRUE(cvn::test::eventually(
        [&] {
            return (*reader)->position() == Point{321, 123};
        },
        cvn::test::kRealTimeout));
    MapEnvironment none;
    EXPECT_FALSE(XPointerReader::open(none).ok());
}

TEST(EvdevTapInAnXSession, MotionEventsAreWhereTheServerHasThePointer) {
    auto reader = XPointerReader::open(Environment::process());
    ASSERT_TRUE(reader.ok()) << reader.error().description;
    std::shared_ptr<XPointerReader> shared = std::move(reader).value();
    test::FixtureDesk desk;
    auto mouse = desk.add("/dev/input/event4", test::mouseCapabilities());
    EvdevInputTapOptions options;
    options.followSuspend = false;
    options.pointerSource = [shared] { return shared->position(); };
    EvdevInputTap input(desk.folder(), options);
    cvn::test::Recorder<InputEvent> seen;
    auto tap = input.createTap(kEveryInputEvent, [&](InputEvent& e) {
        seen.add(e);
        return TapVerdict::pass;
    });
    ASSERT_TRUE(tap.ok()) << tap.error().description;

    xdotool("mousemove 400 300");
    ASSERT_TRUE(cvn::test::eventually([&] { return shared->position() == Point{400, 300}; }, cvn::test::kRealTimeout));
    mouse->send({test::rel(REL_X, 4), test::syn()});
    ASSERT_TRUE(seen.waitForCount(1));
    EXPECT_EQ(seen.values()[0].location, (Point{404, 300}));
    // The server moved the pointer (the fixture's motion never reached it): the next frame starts from there.
    xdotool("mousemove 50 60");
    ASSERT_TRUE(cvn::test::eventually([&] { return shared->position() == Point{50, 60}; }, cvn::test::kRealTimeout));
    mouse->send({test::rel(REL_Y, 2), test::syn()});
    ASSERT_TRUE(seen.waitForCount(2));
    EXPECT_EQ(seen.values()[1].location, (Point{50, 62}));
    tap.value().reset();
}

}  // namespace
}  // namespace cvn::linux_backend
