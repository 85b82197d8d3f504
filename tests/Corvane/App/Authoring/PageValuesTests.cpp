// The fields of the three rule pages: switches and sliders on the live configuration, the labels of stored values
// the sliders cannot show, the Escape switch waiting for the Hyper key, the automations page's picker and interval,
// and the touchpad page's visualiser dispatching simulated gestures.
#include <cmath>
#include <limits>

#include "CVNKit/Input/GestureRecognizer.hpp"
#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Authoring/MultitouchVisualizerModel.hpp"
#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/App/SidebarSection.hpp"

namespace cvn {
namespace {

using Values = cvn::PageValues;
using Flag = Values::Flag;
using Slider = Values::Slider;

struct PageValues : test::AppStateTest {
    std::unique_ptr<Values> open(AuthoringPage page, const std::function<void(CVNConfiguration&)>& setUp = {}) {
        makeStore();
        if (setUp) edit(setUp);
        makeState();
        executor.runUntilIdle();
        return std::make_unique<Values>(*state, page);
    }
    const CVNConfiguration& stored() const { return store->configuration(); }
};

TEST_F(PageValues, StepPixelsGoUpOneStepOnTheGridAndStayInRange) {
    auto page = open(AuthoringPage::trackpadMouse);
    EXPECT_EQ(stored().scrollConfig.smoothScrollStepPixels, 36);
    const int at = page->sliderPosition(Slider::stepPixels);
    EXPECT_EQ(at, 12);
    EXPECT_TRUE(page->setSliderPosition(Slider::stepPixels, at + 1));
    EXPECT_EQ(stored().scrollConfig.smoothScrollStepPixels, 38);
    EXPECT_EQ(page->sliderLabel(Slider::stepPixels), "38 px");
    EXPECT_FALSE(page->setSliderPosition(Slider::stepPixels, at + 1));  // unchanged: nothing written

    page->setSliderPosition(Slider::stepPixels, 1000);
    EXPECT_EQ(stored().scrollConfig.smoothScrollStepPixels, 80);
    page->setSliderPosition(Slider::stepPixels, -5);
    EXPECT_EQ(stored().scrollConfig.smoothScrollStepPixels, 12);

    EXPECT_EQ(page->sliderLabel(Slider::edgeWidth), "6 px");
    EXPECT_EQ(Values::scale(Slider::edgeWidth).lastPosition(), 14);
    page->setSliderPosition(Slider::edgeWidth, 14);
    EXPECT_EQ(stored().edgeSlidersConfig.edgeWidthPixels, 16);
}

TEST_F(PageValues, ALabelShowsTheStoredValueAsItIsAndDashWhenItHasNoWholeNumber) {
    struct Case {
        double stored;
        std::string label;
        int position;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {nan, "—", 0},     {inf, "—", 34},       {-inf, "—", 0},   {1e300, "—", 34},  {9.3e18, "—", 34},
        {200, "200 px", 34}, {3, "3 px", 0},     {37.9, "37 px", 13}, {-0.5, "0 px", 0}, {-12.7, "-12 px", 0},
    };
    const Values::SliderScale scale = Values::scale(Slider::stepPixels);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Values::pixelLabel(c.stored), c.label);
        EXPECT_EQ(scale.position(c.stored), c.position);
    }

    // Through the page: what an imported file can hold (the store refuses a number it could not write).
    auto page = open(AuthoringPage::trackpadMouse);
    for (double stored : {200.0, 1e300, 3.0}) {
        edit([&](CVNConfiguration& config) { config.scrollConfig.smoothScrollStepPixels = stored; });
        EXPECT_EQ(page->sliderLabel(Slider::stepPixels), Values::pixelLabel(stored));
    }
    edit([&](CVNConfiguration& config) { config.scrollConfig.smoothScrollStepPixels = nan; });
    EXPECT_EQ(stored().scrollConfig.smoothScrollStepPixels, 3);
}

TEST_F(PageValues, EachSwitchWritesItsOwnFieldAndEscapeWaitsForTheHyperKey) {
    auto page = open(AuthoringPage::keyboard);
    EXPECT_FALSE(stored().hyperKeyConfig.isEnabled);
    EXPECT_TRUE(stored().hyperKeyConfig.tapSendsEscape);
    EXPECT_FALSE(page->isEditable(Flag::tapSendsEscape));
    EXPECT_FALSE(page->setFlag(Flag::tapSendsEscape, false));
    EXPECT_TRUE(stored().hyperKeyConfig.tapSendsEscape);

    EXPECT_TRUE(page->setFlag(Flag::hyperKey, true));
    EXPECT_TRUE(page->isEditable(Flag::tapSendsEscape));
    EXPECT_TRUE(page->setFlag(Flag::tapSendsEscape, false));
    EXPECT_FALSE(stored().hyperKeyConfig.tapSendsEscape);
    page->setFlag(Flag::hyperKey, false);
    EXPECT_FALSE(stored().hyperKeyConfig.tapSendsEscape);  // kept while the Hyper key is off

    CVNConfiguration before = stored();
    EXPECT_TRUE(page->setFlag(Flag::reverseExternalMouseScroll, false));
    before.scrollConfig.reverseExternalMouseScroll = false;
    EXPECT_EQ(stored(), before);
}

TEST_F(PageValues, AddStoresTheIntervalOnlyForThePeriodicTimerAndBadTextKeepsTheLastOne) {
    auto page = open(AuthoringPage::automations);
    EXPECT_EQ(page->selectedEvent(), AutomationEventType::appLaunched);
    EXPECT_FALSE(page->showsIntervalField());
    EXPECT_EQ(page->eventNames().at(5), "System Woke Up");
    auto lastTrigger = [&] { return stored().rules.back().trigger; };

    page->chooseEvent(AutomationEventType::periodicTimer);
    EXPECT_TRUE(page->showsIntervalField());
    EXPECT_EQ(page->intervalText(), "300");
    page->addAutomation();
    EXPECT_EQ(lastTrigger(), TriggerKind::automationEvent(AutomationEventType::periodicTimer, 300));

    page->editIntervalText("20");
    const Uuid twenty = page->addAutomation();
    EXPECT_EQ(lastTrigger(), TriggerKind::automationEvent(AutomationEventType::periodicTimer, 20));
    for (const char* bad : {"", "abc", "-5", "2.5", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        page->editIntervalText(bad);
        EXPECT_EQ(page->timerIntervalSeconds(), 20);
        EXPECT_EQ(page->intervalText(bad), "20");
    }
    page->editIntervalText("1,200");
    EXPECT_EQ(page->timerIntervalSeconds(), 1200);
    EXPECT_EQ(page->intervalText("1200"), "1200");  // the user's own text while it means the interval

    page->chooseEvent(AutomationEventType::systemWake);
    EXPECT_FALSE(page->showsIntervalField());
    const Uuid woke = page->addAutomation();
    EXPECT_NE(woke, twenty);
    EXPECT_EQ(stored().rules.back().name, "System Woke Up");
    EXPECT_EQ(lastTrigger(), TriggerKind::automationEvent(AutomationEventType::systemWake));
    EXPECT_EQ(page->timerIntervalSeconds(), 1200);  // kept while hidden
    EXPECT_EQ(page->rules().rows().size(), 3u);
    EXPECT_EQ(page->rules().rows().rows().back().id, woke);
}

TEST_F(PageValues, TheIntervalReadsAndWritesInTheUsersLocale) {
    environment.set("LC_NUMERIC", "tr_TR.UTF-8");
    auto page = open(AuthoringPage::automations);
    page->editIntervalText("1.500");
    EXPECT_EQ(page->timerIntervalSeconds(), 1500);
    EXPECT_EQ(page->intervalText(), "1.500");
}

TEST_F(PageValues, OnlyTheThreeSectionsHaveAPageAndOnlyTheTouchPageAVisualiser) {
    EXPECT_EQ(authoringPage(SidebarSection::keyboard), AuthoringPage::keyboard);
    EXPECT_EQ(authoringPage(SidebarSection::trackpadMouse), AuthoringPage::trackpadMouse);
    EXPECT_EQ(authoringPage(SidebarSection::automations), AuthoringPage::automations);
    EXPECT_EQ(authoringPage(SidebarSection::dashboard), std::nullopt);
    auto page = open(AuthoringPage::trackpadMouse);
    EXPECT_NE(page->visualizer(), nullptr);
    EXPECT_EQ(Values(*state, AuthoringPage::keyboard).visualizer(), nullptr);
}

TEST_F(PageValues, TheVisualiserSimulatesAGestureWithItsNameAndTheStatusFollows) {
    auto page = open(AuthoringPage::trackpadMouse);
    MultitouchVisualizerModel& viz = *page->visualizer();
    EXPECT_EQ(viz.status().text, state->isMultitouchAvailable() ? "Sensor Ready" : "Simulator Mode");
    EXPECT_FALSE(viz.isHighlighted());

    viz.simulate(4);  // "3F Tap", with no rule for it
    executor.runUntilIdle();
    EXPECT_EQ(viz.status(), (MultitouchVisualizerModel::Status{MultitouchVisualizerModel::StatusKind::gesture,
                                                                 "3-Finger Tap"}));
    ASSERT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_EQ(panels.hud->shows[0].title, "3-Finger Tap");
    EXPECT_EQ(panels.hud->shows[0].subtitle, "Simulated");

    state->setLiveTouchContacts({TouchContact{3, 0.5, 0.25, 0, 0, 1.0}});
    EXPECT_TRUE(viz.isHighlighted());
    ASSERT_EQ(viz.glyphs({600, 155}).size(), 1u);
    EXPECT_EQ(viz.glyphs({600, 155})[0].label, "#3");
}

}  // namespace
}  // namespace cvn
