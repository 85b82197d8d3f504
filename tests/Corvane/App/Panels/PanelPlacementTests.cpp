// Where panels go: the flip between window-system and event space, the screen a panel takes, the notice's place
// on two screens (and on a primary that is not at the desktop's origin), without screens, and kept inside its
// screen however long its title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/App/Panels/PanelPlacement.hpp"
#include "PanelTestSupport.hpp"

namespace cvn {
namespace {

using test::expectRect;
using test::PanelTime;

TEST(PanelPlacement, FlipsBetweenWindowSystemAndEventSpace) {
    struct Case {
        Rect windowSystem;
        double height;
        Rect event;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {1440, 900}}, 900, {{0, 0}, {1440, 900}}},
        {{{1440, -180}, {1920, 1080}}, 900, {{1440, 0}, {1920, 1080}}},
        {{{2400, -180}, {960, 1080}}, 900, {{2400, 0}, {960, 1080}}},
        {{{100, 800}, {200, 30}}, 900, {{100, 70}, {200, 30}}},
        {{{-1440, 180}, {1440, 900}}, 1080, {{-1440, 0}, {1440, 900}}},
    };
    for (const Case& c : cases) {
        expectRect(PanelPlacement::flip(c.windowSystem, c.height), c.event);
        expectRect(PanelPlacement::flip(c.event, c.height), c.windowSystem);
    }
    EXPECT_EQ(PanelPlacement::flip(Point{1500, 100}, 900), (Point{1500, 800}));
}

TEST(PanelPlacement, PrimaryScreenHeight) {
    EXPECT_EQ(PanelPlacement::primaryScreenHeight({}), 900);
    EXPECT_EQ(PanelPlacement::primaryScreenHeight({test::screenA(), test::screenB()}), 900);
    PanelScreen b = test::screenB();
    b.primary = true;
    PanelScreen a = test::screenA();
    a.primary = false;
    EXPECT_EQ(PanelPlacement::primaryScreenHeight({a, b}), 1080) << "the one marked primary";
    EXPECT_EQ(PanelPlacement::primaryScreenHeight({test::screenB()}), 1080) << "else the first";
}

TEST(PanelPlacement, ScreenByPointAsksForTheMainScreenOnlyWhenNoneHoldsThePoint) {
    test::FakeScreens screens = test::twoScreens();
    screens.main = test::screenB();
    auto main = [&] { return screens.mainScreen(); };
    const std::vector<PanelScreen> list = screens.screens();
    const Size fallback{1200, 800};
    expectRect(PanelPlacement::frameByPoint(list, {2000, 500}, main, fallback), test::screenB().frame);
    expectRect(PanelPlacement::frameByPoint(list, {100, 100}, main, fallback), test::screenA().frame);
    // A screen's bottom left corner is on it.
    expectRect(PanelPlacement::frameByPoint(list, {1440, -180}, main, fallback), test::screenB().frame);
    EXPECT_EQ(screens.mainAsked, 0);
    // Off every screen: the main one.
    expectRect(PanelPlacement::frameByPoint(list, {100, 950}, main, fallback), test::screenB().frame);
    EXPECT_EQ(screens.mainAsked, 1);
    expectRect(PanelPlacement::frameByPoint({}, {100, 100}, [] { return std::optional<PanelScreen>(); }, fallback),
               {{0, 0}, {1200, 800}});
    expectRect(PanelPlacement::frameOfMain(std::nullopt, list, fallback), test::screenA().frame);
    expectRect(PanelPlacement::frameOfMain(std::nullopt, {}, {1440, 900}), {{0, 0}, {1440, 900}});
}

TEST(PanelPlacement, KeepsAPanelInsideItsScreen) {
    const Rect screen = test::screenB().frame;
    struct Case {
        const char* description;
        Rect rect;
        Rect kept;
    };
    const std::vector<Case> cases = {
        {"inside: unchanged", {{2400, -180}, {960, 1080}}, {{2400, -180}, {960, 1080}}},
        {"no larger but sticking out: unchanged", {{3000, 0}, {500, 500}}, {{3000, 0}, {500, 500}}},
        {"wider: the screen's width, moved inside", {{1500, 400}, {35000, 30}}, {{1440, 400}, {1920, 30}}},
        {"taller and wider", {{0, -5000}, {40000, 40000}}, {{1440, -180}, {1920, 1080}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        expectRect(PanelPlacement::keepInside(c.rect, screen), c.kept);
    }
}

// The notice's frame in desktop space for one arrangement.
struct NoticeCase {
    const char* description;
    test::FakeScreens screens;
    std::string title;
    std::optional<std::string> subtitle;
    Rect desktopFrame;
};

TEST(PanelPlacement, Notice) {
    test::FakeScreens two = test::twoScreens();
    two.pointer = {2000, 500};
    test::FakeScreens onA = test::twoScreens();
    onA.pointer = {300, 300};
    test::FakeScreens none;
    none.pointer = {2000, 500};
    test::FakeScreens offScreens = test::twoScreens();
    offScreens.pointer = {5000, 5000};
    offScreens.main = test::screenB();
    // B is the primary and starts at (1440, 0) on the desktop; A, left of it and 180 shorter, is at the desktop's
    // origin: in window-system space A spans x −1440 to 0 and y 180 to 1080.
    test::FakeScreens primaryRight;
    primaryRight.list = {{{{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}, true},
                         {{{-1440, 180}, {1440, 900}}, {{-1440, 180}, {1440, 900}}, false}};
    primaryRight.origin = {1440, 0};
    primaryRight.pointer = {-700, 500};
    test::FakeScreens primaryRightOnB = primaryRight;
    primaryRightOnB.pointer = {900, 100};

    // "Left Half" with "Ctrl+Alt+K": 61 + 7 × 10 wide, 38 tall.
    const Size size{131, 38};
    const std::vector<NoticeCase> cases = {
        {"on B, the pointer's screen: top 4 below B's top, centred at 2400", two, "Left Half", "Ctrl+Alt+K",
         {{2400 - size.width / 2, 4}, size}},
        {"on A", onA, "Left Half", "Ctrl+Alt+K", {{720 - size.width / 2, 4}, size}},
        {"no screen: the 1200 × 800 rectangle at the origin", none, "Left Half", "Ctrl+Alt+K",
         {{600 - size.width / 2, 900 - 800 + 4}, size}},
        {"the pointer off every screen: the main screen", offScreens, "Left Half", "Ctrl+Alt+K",
         {{2400 - size.width / 2, 4}, size}},
        {"a primary off the desktop's origin, the pointer on the other screen", primaryRight, "Left Half",
         "Ctrl+Alt+K", {{720 - size.width / 2, 4}, size}},
        {"a primary off the desktop's origin, the pointer on it", primaryRightOnB, "Left Half", "Ctrl+Alt+K",
         {{1440 + 960 - size.width / 2, 4}, size}},
        {"an empty subtitle is no subtitle: one line tall", two, "Left Half", "", {{2400 - 62, 4}, {124, 30}}},
        {"a 5,000-character title is cut to B's width", two, std::string(5000, 'W'), std::nullopt,
         {{1440, 4}, {1920, 30}}},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.description);
        for (bool centered : {false, true}) {
            PanelTime time;
            HudNotice notice(time.executor, c.screens);
            notice.setMeasure(test::naturalMeasure);
            notice.show(c.title, c.subtitle, std::nullopt, centered);
            expectRect(notice.panel().frame(), c.desktopFrame);
        }
    }
}

TEST(PanelPlacement, PointInThePanelOfItsScreen) {
    // Begun on B at (1500, 100) of event space: the panel covers B, the point is 60 from its left, 100 from its
    // top.
    const Rect b = test::screenB().frame;
    EXPECT_EQ(PanelPlacement::pointInPanel({1500, 100}, b, 900), (Point{60, 100}));
    EXPECT_EQ(PanelPlacement::pointInPanel({1440, 0}, b, 900), (Point{0, 0}));
    EXPECT_EQ(PanelPlacement::pointInPanel({3359, 1079}, b, 900), (Point{1919, 1079}));
    EXPECT_EQ(PanelPlacement::pointInPanel({100, 100}, b, 900), (Point{-1340, 100})) << "off to the left, on A";
}

}  // namespace
}  // namespace cvn
