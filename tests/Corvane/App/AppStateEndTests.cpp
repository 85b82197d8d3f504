// The program's end: what still runs on the state's behalf is cancelled and its work dropped while the state lives,
// so nothing holds the state afterwards and the state is the first to go.

#include "AppStateTestSupport.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::AppStateTest;

TriggerRule waitingRule() {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = "Wait";
    rule.isEnabled = true;
    rule.trigger = TriggerKind::keySequence("wait");
    rule.context = AppContext::global();
    rule.showHUDFeedback = false;
    rule.steps = {ActionStep{Uuid::random(), true, ActionKind::delay(20000)},
                  ActionStep{Uuid::random(), true, ActionKind::typeText("late")}};
    return rule;
}

TEST_F(AppStateTest, AtTheEndARuleInItsDelayAndACommandAtItsCaptureAreCancelledAndNothingHoldsTheState) {
    makeState();
    state->startServices();
    executor.runUntilIdle();
    state->triggerRuleNow(waitingRule());
    // A selection the user has not made yet: a wait on a callback, not on the executor.
    state->handleIncomingURL("corvane://command?name=ocr");
    executor.runUntilIdle();
    executor.advance(3s);
    ASSERT_TRUE(desktop.screenCapture().isCapturing());
    ASSERT_TRUE(state->hasRunningWork());

    state->cancelRunningWork();
    executor.close();
    EXPECT_FALSE(state->hasRunningWork());
    EXPECT_FALSE(desktop.screenCapture().isCapturing());
    std::weak_ptr<AppState> watch = state;
    state.reset();
    EXPECT_TRUE(watch.expired()) << "a task still holds the state";
    EXPECT_TRUE(desktop.input().postedEvents().empty()) << "the step after the delay ran";
}

TEST_F(AppStateTest, WorkThatEndedIsNotRunningWork) {
    makeState();
    EXPECT_FALSE(state->hasRunningWork());
    TriggerRule rule = waitingRule();
    rule.steps.erase(rule.steps.begin());
    state->triggerRuleNow(rule);
    EXPECT_TRUE(state->hasRunningWork());
    executor.runUntilIdle();
    EXPECT_FALSE(state->hasRunningWork());
}

}  // namespace
}  // namespace cvn
