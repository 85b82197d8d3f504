// The three rule pages as drawn: the sliders move in whole steps and label what is stored, the Escape row waits for
// the Hyper key, the automations card's picker, interval and Add, every control named, and the pictures.
#include "Corvane/Authoring/AuthoringPageTestSupport.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"

namespace cvn {
namespace {

using Flag = PageValues::Flag;
using Slider = PageValues::Slider;

struct AuthoringPages : test::AuthoringPageTest {
    const CVNConfiguration& stored() const { return store->configuration(); }
};

TEST_F(AuthoringPages, TheStepSliderGoesUpOneStepAndTheLabelFollowsTheStore) {
    RulePageView& view = open(AuthoringPage::trackpadMouse);
    QSlider& slider = *view.slider(Slider::stepPixels);
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 34);
    EXPECT_EQ(view.sliderLabel(Slider::stepPixels)->text(), "36 px");
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(stored().scrollConfig.smoothScrollStepPixels, 38);
    EXPECT_EQ(view.sliderLabel(Slider::stepPixels)->text(), "38 px");
    EXPECT_EQ(view.sliderLabel(Slider::stepPixels)->width(), 48);
    EXPECT_EQ(view.sliderLabel(Slider::edgeWidth)->width(), 46);

    // A value from elsewhere, outside the range: the label as stored, the slider at its end.
    edit([](CVNConfiguration& c) { c.edgeSlidersConfig.edgeWidthPixels = 40; });
    EXPECT_EQ(view.sliderLabel(Slider::edgeWidth)->text(), "40 px");
    EXPECT_EQ(view.slider(Slider::edgeWidth)->value(), view.slider(Slider::edgeWidth)->maximum());
    EXPECT_EQ(stored().edgeSlidersConfig.edgeWidthPixels, 40);  // showing it wrote nothing
}

TEST_F(AuthoringPages, TheEscapeRowIsDimmedWhileTheHyperKeyIsOff) {
    RulePageView& view = open(AuthoringPage::keyboard);
    FeatureToggleRow& escape = *view.toggleRow(Flag::tapSendsEscape);
    EXPECT_FALSE(escape.isEnabled());
    QTest::mouseClick(escape.toggle(), Qt::LeftButton);
    EXPECT_TRUE(stored().hyperKeyConfig.tapSendsEscape);

    view.toggleRow(Flag::hyperKey)->toggle()->click();
    EXPECT_TRUE(stored().hyperKeyConfig.isEnabled);
    EXPECT_TRUE(escape.isEnabled());
    escape.toggle()->click();
    EXPECT_FALSE(stored().hyperKeyConfig.tapSendsEscape);
}

TEST_F(AuthoringPages, TheIntervalShowsOnlyForThePeriodicTimerAndAddAppendsTheSelection) {
    auto& view = static_cast<AutomationsView&>(open(AuthoringPage::automations));
    EXPECT_EQ(view.eventPicker()->width(), 260);
    EXPECT_EQ(view.intervalField()->width(), 90);
    EXPECT_FALSE(view.intervalField()->isVisible());
    EXPECT_EQ(view.eventPicker()->itemText(5), "System Woke Up");

    view.eventPicker()->setCurrentIndex(6);
    EXPECT_TRUE(view.intervalField()->isVisible());
    EXPECT_EQ(view.intervalField()->text(), "300");
    view.addButton()->click();
    EXPECT_EQ(stored().rules.back().trigger, TriggerKind::automationEvent(AutomationEventType::periodicTimer, 300));

    view.intervalField()->setFocus();
    view.intervalField()->selectAll();
    QTest::keyClicks(view.intervalField(), "20");
    view.addButton()->click();
    EXPECT_EQ(stored().rules.back().trigger, TriggerKind::automationEvent(AutomationEventType::periodicTimer, 20));
    QTest::keyClicks(view.intervalField(), "x");  // "20x" is no number: the field keeps its text, the value 20
    EXPECT_EQ(view.values().timerIntervalSeconds(), 20);

    view.eventPicker()->setCurrentIndex(5);
    EXPECT_FALSE(view.intervalField()->isVisible());
    view.addButton()->click();
    EXPECT_EQ(stored().rules.back().name, "System Woke Up");
    EXPECT_EQ(stored().rules.back().trigger, TriggerKind::automationEvent(AutomationEventType::systemWake));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.rules()->listView()->model()->rowCount(), 3);
    EXPECT_EQ(test::AuthoringPageTest::unnamedControls(view), QStringList());
}

TEST_F(AuthoringPages, ThePrecisionSubtitleIsTheSameSentenceInEitherLanguage) {
    RulePageView& view = open(AuthoringPage::trackpadMouse);
    auto subtitle = [&] {
        return view.toggleRow(Flag::precisionModifier)->textColumn()->findChildren<KitLabel*>().value(1)->text();
    };
    EXPECT_EQ(subtitle(), qtString(PageValues::kPrecisionSubtitle));
    const QString englishTitle = view.toggleRow(Flag::hyperKey) ? QString() : view.toggleRow(Flag::smoothMouseScrolling)
                                                                                  ->toggle()
                                                                                  ->accessibleName();
    setLanguage(AppLanguage::tr);
    executor.runUntilIdle();
    EXPECT_EQ(subtitle(), qtString(PageValues::kPrecisionSubtitle));
    EXPECT_NE(view.toggleRow(Flag::smoothMouseScrolling)->toggle()->accessibleName(), englishTitle);
    EXPECT_EQ(test::AuthoringPageTest::unnamedControls(view), QStringList());
}

TEST_F(AuthoringPages, PicturesOfTheThreePages) {
    const TriggerKind swipe = TriggerKind::trackpadGesture(TrackpadGestureType::threeFingerSwipeRight);
    for (const test::Look& look : test::kLooks) {
        for (AuthoringPage which : {AuthoringPage::trackpadMouse, AuthoringPage::keyboard, AuthoringPage::automations}) {
            TriggerRule swipeA = test::ruleWithSteps("Next Desktop", {ActionKind::delay(5)});
            swipeA.trigger = swipe;
            TriggerRule swipeB = test::ruleWithSteps("Also Next", {});
            swipeB.trigger = swipe;
            TriggerRule draw = test::ruleWithSteps("Circle Opens Terminal", {ActionKind::launchApp("kitty", "kitty", {})});
            draw.trigger = TriggerKind::drawingGesture("circle");
            draw.isEnabled = false;
            TriggerRule seq = test::ruleWithSteps("Email", {ActionKind::typeText("me@example.com")});
            TriggerRule wake = test::ruleWithSteps("System Woke Up", {ActionKind::showHUD("Hello")});
            wake.trigger = TriggerKind::automationEvent(AutomationEventType::systemWake);
            RulePageView& view = open(which, {swipeA, swipeB, draw, seq, wake}, look.scheme);
            setLanguage(look.language);
            executor.runUntilIdle();
            if (which == AuthoringPage::keyboard) view.rules()->model().addQuickRule();
            if (which == AuthoringPage::automations) static_cast<AutomationsView&>(view).eventPicker()->setCurrentIndex(6);
            if (which == AuthoringPage::trackpadMouse)
                state->setLiveTouchContacts({TouchContact{1, 0.3, 0.6, 0.2, 0, 1}, TouchContact{2, 0.5, 0.5, 0, 0, 2},
                                             TouchContact{3, 0.7, 0.4, 0, -0.1, 3.5}});
            executor.runUntilIdle();
            const char* names[] = {"page-trackpad-mouse", "page-keyboard", "page-automations"};
            saveWhole(view, test::lookName(names[static_cast<int>(which)], look));
            closeAll();
        }
    }
}

}  // namespace
}  // namespace cvn
