// The notice on virtual time: its fade-in, hold and fade-out, newer shows and hides taking over by the token, its
// content and its panel made on first use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/App/Panels/HudNotice.hpp"
#include "PanelTestSupport.hpp"

namespace cvn {
namespace {

using test::PanelTime;

struct Check {
    double at;
    bool visible;
    std::optional<double> alpha;  // none: not checked
};

struct Timeline {
    const char* description;
    std::vector<double> shows;
    std::vector<double> hides;
    std::vector<Check> checks;
};

const std::vector<Timeline> kTimelines = {
    {"a notice fades in over 0.14 s, holds until 0.95 s, fades out over 0.2 s and goes at 1.15 s",
     {0},
     {},
     {{0, true, 0},
      {0.07, true, 0.5},
      {0.14, true, 1},
      {0.5, true, 1},
      {0.95, true, 1},
      {1.05, true, 0.5},
      {1.149, true, std::nullopt},
      {1.15, false, 0},
      {3, false, 0}}},
    {"a second notice 0.5 s later holds for its own 0.95 s: out at 1.3, gone at 1.65",
     {0, 0.5},
     {},
     {{0.57, true, 0.5},
      {1.15, true, 1},
      {1.3, true, 1},
      {1.45, true, 1},
      {1.55, true, 0.5},
      {1.649, true, std::nullopt},
      {1.65, false, 0}}},
    {"a notice shown during an older one's fade-out comes back to full opacity and stays",
     {0, 1.05},
     {},
     {{1.05, true, 0},
      {1.15, true, std::nullopt},
      {1.19, true, 1},
      {1.5, true, 1},
      {2.0, true, 1},
      {2.199, true, std::nullopt},
      {2.2, false, 0}}},
    {"a hide during the fade-in removes the notice at once, and its dismissal later does nothing",
     {0},
     {0.07},
     {{0.07, false, std::nullopt}, {1.0, false, std::nullopt}, {1.2, false, std::nullopt}}},
    {"a hide during the hold removes it at once",
     {0},
     {0.5},
     {{0.49, true, 1}, {0.5, false, std::nullopt}, {2, false, std::nullopt}}},
    {"a show after a hide starts over",
     {0, 0.3},
     {0.2},
     {{0.2, false, std::nullopt}, {0.3, true, 0}, {0.44, true, 1}, {1.3, true, 0.75}, {1.45, false, 0}}},
};

TEST(HudNotice, Timelines) {
    for (const Timeline& timeline : kTimelines) {
        SCOPED_TRACE(timeline.description);
        PanelTime time;
        test::FakeScreens screens = test::twoScreens();
        HudNotice notice(time.executor, screens);
        notice.setMeasure(test::naturalMeasure);

        struct Event {
            double at;
            bool show;
        };
        std::vector<Event> events;
        for (double t : timeline.shows) events.push_back({t, true});
        for (double t : timeline.hides) events.push_back({t, false});
        std::vector<std::pair<double, const Check*>> steps;
        for (const Check& check : timeline.checks) steps.push_back({check.at, &check});
        std::size_t nextEvent = 0, nextCheck = 0;
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
        // Events and checks in time order; an event comes before a check at the same instant.
        while (nextEvent < events.size() || nextCheck < steps.size()) {
            const bool eventFirst =
                nextEvent < events.size() && (nextCheck == steps.size() || events[nextEvent].at <= steps[nextCheck].first);
            if (eventFirst) {
                time.at(events[nextEvent].at);
                if (events[nextEvent].show)
                    notice.show("Left Half", std::string("Ctrl+Alt+K"), std::nullopt, false);
                else
                    notice.dismissNow();
                ++nextEvent;
                continue;
            }
            const Check& check = *steps[nextCheck++].second;
            time.at(check.at);
            SCOPED_TRACE("at " + std::to_string(check.at) + " s");
            EXPECT_EQ(notice.panel().isVisible(), check.visible);
            if (check.alpha) {
                EXPECT_NEAR(notice.panel().alpha(), *check.alpha, 1e-6);
            }
        }
    }
}

TEST(HudNotice, ContentAndToken) {
    PanelTime time;
    test::FakeScreens screens = test::twoScreens();
    HudNotice notice(time.executor, screens);
    notice.setMeasure(test::naturalMeasure);
    EXPECT_FALSE(notice.panel().exists());
    notice.dismissNow();
    EXPECT_FALSE(notice.panel().exists()) << "a hide makes no panel";
    EXPECT_EQ(notice.showToken(), 1);

    notice.show("Focus Dimmer", std::string("ON"), std::string("circle.lefthalf.filled"), true);
    EXPECT_TRUE(notice.panel().exists());
    EXPECT_EQ(notice.showToken(), 2);
    EXPECT_EQ(notice.content(), (HudContent{"Focus Dimmer", std::string("ON"), "circle.lefthalf.filled"}));
    EXPECT_EQ(notice.panel().level(), PanelLevel::notice);

    notice.show("Saved", std::nullopt, std::nullopt, false);
    EXPECT_EQ(notice.content().symbol, "bolt.fill") << "no symbol given";
    EXPECT_FALSE(notice.content().showsSubtitle());
    notice.show("Saved", std::string(), std::nullopt, false);
    EXPECT_FALSE(notice.content().showsSubtitle()) << "an empty subtitle is no subtitle";
    EXPECT_EQ(notice.showToken(), 4);

    // The panel is kept after a notice goes and reused by the next.
    time.at(2);
    EXPECT_FALSE(notice.panel().isVisible());
    EXPECT_TRUE(notice.panel().exists());
    EXPECT_EQ(time.executor.activeTimerCount(), 0u) << "nothing left running once a notice has gone";
}

}  // namespace
}  // namespace cvn
