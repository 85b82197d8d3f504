#include <gtest/gtest.h>

#include "Platform/Linux/X11/X11Displays.hpp"

namespace cvn::linux_backend {
namespace {

DisplayArrangement arrangement(std::vector<std::pair<std::optional<std::uint32_t>, Rect>> monitors) {
    DisplayArrangement a;
    for (const auto& [number, frame] : monitors) {
        a.screens.push_back(
            DisplayScreen{.number = number, .stableIdentifier = std::nullopt, .frame = frame, .visibleFrame = frame});
        a.rootFrames.push_back(frame);
    }
    return a;
}

using R = DisplayReconfiguration;
const Rect kLeft{{0, 0}, {1920, 1080}}, kRight{{1920, 0}, {1920, 1080}};

TEST(X11DisplayChanges, EachTouchedScreenGetsABeginningThenItsReport) {
    struct Case {
        const char* name;
        DisplayArrangement before, after;
        std::vector<R> expected;
    };
    const Case cases[] = {
        {"nothing changed", arrangement({{1, kLeft}, {2, kRight}}), arrangement({{1, kLeft}, {2, kRight}}), {}},
        {"one added",
         arrangement({{1, kLeft}}),
         arrangement({{1, kLeft}, {2, kRight}}),
         {{.number = 2, .beginning = true}, {.number = 2, .added = true}}},
        {"one removed",
         arrangement({{1, kLeft}, {2, kRight}}),
         arrangement({{1, kLeft}}),
         {{.number = 2, .beginning = true}, {.number = 2, .removed = true}}},
        {"moved and resized",
         arrangement({{1, kLeft}, {2, kRight}}),
         arrangement({{1, kLeft}, {2, {{1920, 100}, {1280, 800}}}}),
         {{.number = 2, .beginning = true}, {.number = 2, .moved = true, .resized = true}}},
        {"the other became primary",
         arrangement({{1, kLeft}, {2, kRight}}),
         arrangement({{2, kRight}, {1, kLeft}}),
         {{.number = 2, .beginning = true}, {.number = 2, .becamePrimary = true}}},
        {"the first of all is no new primary",
         arrangement({}),
         arrangement({{1, kLeft}}),
         {{.number = 1, .beginning = true}, {.number = 1, .added = true}}},
        {"a screen without a number is known by its place",
         arrangement({{std::nullopt, kLeft}}),
         arrangement({{std::nullopt, {{0, 0}, {1280, 1024}}}}),
         {{.beginning = true}, {.resized = true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayChanges(c.before, c.after), c.expected);
    }
}

}  // namespace
}  // namespace cvn::linux_backend
