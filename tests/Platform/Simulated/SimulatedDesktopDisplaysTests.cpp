#include <gtest/gtest.h>

#include "SimulatedDesktopStory.hpp"

namespace cvn {
namespace {

using test::Case;
using test::runTable;
using test::Story;

TEST(SimulatedDesktopDisplays, Stories) {
    runTable({
        {"adding, changing and removing a screen is reported, a beginning and then what happened",
         [](Story& s) {
             Displays& displays = s.desktop.displays();
             std::vector<DisplayReconfiguration> changes;
             auto token = displays.addReconfigurationObserver([&](const auto& c) { changes.push_back(c); });
             DisplayScreen right{
                 std::nullopt, "DELL-U2720Q-1234", {{1440, 0}, {2560, 1440}}, {{1440, 0}, {2560, 1415}}};
             std::uint32_t number = s.desktop.addScreen(right);
             EXPECT_TRUE(changes.empty());  // on the main executor
             s.executor.runUntilIdle();
             EXPECT_EQ(changes, (std::vector<DisplayReconfiguration>{{.number = number, .beginning = true},
                                                                     {.number = number, .added = true}}));
             auto screens = displays.screens();
             ASSERT_EQ(screens.size(), 2u);
             EXPECT_EQ(screens[1].stableIdentifier, "DELL-U2720Q-1234");
             EXPECT_EQ(screens[1].number, number);
             EXPECT_EQ(displays.primaryScreenHeight(), 900);

             changes.clear();
             EXPECT_TRUE(s.desktop.setScreenFrames(number, {{1440, 0}, {1920, 1080}}, {{1440, 0}, {1920, 1055}}));
             EXPECT_TRUE(s.desktop.removeScreen(number));
             EXPECT_FALSE(s.desktop.removeScreen(number));
             s.executor.runUntilIdle();
             ASSERT_EQ(changes.size(), 4u);
             EXPECT_TRUE(changes[1].resized);
             EXPECT_FALSE(changes[1].moved);
             EXPECT_EQ(changes[3], (DisplayReconfiguration{.number = number, .removed = true}));
             EXPECT_EQ(displays.screens().size(), 1u);

             EXPECT_TRUE(displays.removeReconfigurationObserver(token));
             s.desktop.addScreen(right);
             s.executor.runUntilIdle();
             EXPECT_EQ(changes.size(), 4u);
         }},
        {"the primary screen is the one at the origin; with none there is no height",
         [](Story& s) {
             Displays& displays = s.desktop.displays();
             s.desktop.removeAllScreens();
             EXPECT_TRUE(displays.screens().empty());
             EXPECT_EQ(displays.primaryScreenHeight(), std::nullopt);
             s.desktop.addScreen({7, std::nullopt, {{-1920, 0}, {1920, 1200}}, {{-1920, 0}, {1920, 1200}}});
             EXPECT_EQ(displays.primaryScreenHeight(), 1200);  // none at the origin: the first
             s.desktop.addScreen({std::nullopt, "LAPTOP", {{0, 0}, {1512, 982}}, {{0, 0}, {1512, 950}}});
             EXPECT_EQ(displays.primaryScreenHeight(), 982);
             EXPECT_EQ(displays.screens()[1].number, 8u);  // the next free number
             EXPECT_EQ(s.desktop.addScreen({7, "TWIN", {{1512, 0}, {800, 600}}, {{1512, 0}, {800, 600}}}), 9u);
         }},
        {"the model's own coordinates are event space: the primary's corner is the desktop's origin",
         [](Story& s) {
             Displays& displays = s.desktop.displays();
             EXPECT_EQ(displays.primaryScreenDesktopOrigin(), (Point{0, 0}));
             s.desktop.removeAllScreens();
             EXPECT_EQ(displays.primaryScreenDesktopOrigin(), std::nullopt);
         }},
    });
}

}  // namespace
}  // namespace cvn
