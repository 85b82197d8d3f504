// The panel model every twin shares: fades and glides read from the clock, the widget told each frame while one
// runs, completions that run even when superseded, batched notifications, and the z-order registry.
#include <gtest/gtest.h>

#include <vector>

#include "Corvane/App/Panels/FloatingPanelModel.hpp"
#include "Corvane/App/Panels/PanelStack.hpp"
#include "PanelTestSupport.hpp"

namespace cvn {
namespace {

using test::PanelTime;

TEST(FloatingPanelModel, FadesAndGlidesFollowTheClock) {
    PanelTime time;
    FloatingPanelModel model(time.executor, PanelLevel::floating);
    EXPECT_FALSE(model.exists());
    model.setFrame({{0, 0}, {100, 100}});
    EXPECT_TRUE(model.exists());
    model.setAlpha(0);
    model.animateAlpha(1, std::chrono::milliseconds(100), PanelCurve::linear);
    model.animateFrame({{100, 0}, {100, 100}}, std::chrono::milliseconds(100), PanelCurve::easeOut);
    EXPECT_TRUE(model.isAnimating());
    EXPECT_EQ(model.targetAlpha(), 1);
    time.at(0.05);
    EXPECT_NEAR(model.alpha(), 0.5, 1e-9);
    EXPECT_NEAR(model.frame().minX(), 87.5, 1e-9);
    time.at(0.1);
    EXPECT_EQ(model.alpha(), 1);
    EXPECT_EQ(model.frame().minX(), 100);
    EXPECT_FALSE(model.isAnimating());
    // A fade taken over halfway starts from where the opacity is.
    model.animateAlpha(0, std::chrono::milliseconds(100), PanelCurve::linear);
    time.at(0.15);
    model.animateAlpha(1, std::chrono::milliseconds(100), PanelCurve::linear);
    EXPECT_NEAR(model.alpha(), 0.5, 1e-9);
    time.at(0.2);
    EXPECT_NEAR(model.alpha(), 0.75, 1e-9);
}

TEST(FloatingPanelModel, TellsTheWidgetEachFrameWhileAnimatingAndStopsAfter) {
    PanelTime time;
    FloatingPanelModel model(time.executor, PanelLevel::floating);
    test::ChangeCounter changes(model);
    model.setAlpha(0);
    model.animateAlpha(1, std::chrono::milliseconds(100), PanelCurve::linear);
    EXPECT_EQ(changes.count(PanelChange::alpha), 2);
    time.at(0.1);
    // Six frames in 0.1 s and the end itself.
    EXPECT_GE(changes.count(PanelChange::alpha), 2 + 6);
    EXPECT_LE(changes.count(PanelChange::alpha), 2 + 8);
    const int settled = changes.count(PanelChange::alpha);
    time.at(1);
    EXPECT_LE(changes.count(PanelChange::alpha), settled + 1);
    EXPECT_EQ(time.executor.activeTimerCount(), 0u) << "no frame ticks once nothing moves";
}

TEST(FloatingPanelModel, CompletionsRunAtTheEndEvenWhenTakenOver) {
    PanelTime time;
    FloatingPanelModel model(time.executor, PanelLevel::floating);
    std::vector<int> done;
    model.animateAlpha(0, std::chrono::milliseconds(100), PanelCurve::linear, [&] { done.push_back(1); });
    time.at(0.05);
    model.animateAlpha(1, std::chrono::milliseconds(100), PanelCurve::linear, [&] { done.push_back(2); });
    time.at(0.1);
    EXPECT_EQ(done, std::vector<int>{1});
    time.at(0.15);
    EXPECT_EQ(done, (std::vector<int>{1, 2}));

    // One that comes after the model has gone does nothing.
    auto gone = std::make_unique<FloatingPanelModel>(time.executor, PanelLevel::floating);
    bool ran = false;
    gone->animateAlpha(0, std::chrono::milliseconds(100), PanelCurve::linear, [&] { ran = true; });
    gone.reset();
    time.at(1);
    EXPECT_FALSE(ran);
}

TEST(FloatingPanelModel, BatchesNotifications) {
    PanelTime time;
    FloatingPanelModel model(time.executor, PanelLevel::notice);
    std::vector<unsigned> seen;
    ScopedObserver observer = model.observe([&](PanelChanges changes) { seen.push_back(changes.bits); });
    model.batch([&] {
        model.contentChanged();
        model.setFrame({{0, 0}, {10, 10}});
        model.orderFront();
    });
    model.orderFront();  // already out: nothing
    model.orderOut();
    model.setLevel(PanelLevel::notice);
    model.setLevel(PanelLevel::popUpMenu);
    const auto bits = [](std::initializer_list<PanelChange> changes) {
        unsigned b = 0;
        for (PanelChange c : changes) b |= static_cast<unsigned>(c);
        return b;
    };
    EXPECT_EQ(seen, (std::vector<unsigned>{bits({PanelChange::content, PanelChange::frame, PanelChange::visibility}),
                                           bits({PanelChange::visibility}), bits({PanelChange::level})}));
}

TEST(PanelStack, RaisesThePanelsOutInLevelOrder) {
    PanelStack stack;
    std::vector<std::string> raised;
    PanelStack::Id preview = 0, notice = 0, trail = 0, bar = 0;
    ScopedObserver a = stack.add(preview, PanelLevel::floating, [&] { raised.push_back("preview"); });
    ScopedObserver b = stack.add(notice, PanelLevel::notice, [&] { raised.push_back("notice"); });
    ScopedObserver c = stack.add(trail, PanelLevel::screenSaver, [&] { raised.push_back("trail"); });
    ScopedObserver d = stack.add(bar, PanelLevel::floating, [&] { raised.push_back("bar"); });

    stack.shown(notice);
    stack.shown(preview);
    EXPECT_EQ(raised, (std::vector<std::string>{"notice", "preview", "notice"}))
        << "the preview came out after the notice, which is raised over it again";
    raised.clear();
    stack.shown(bar);
    EXPECT_EQ(raised, (std::vector<std::string>{"preview", "bar", "notice"})) << "the last out on top of its level";
    stack.hidden(preview);
    stack.shown(trail);
    EXPECT_EQ(stack.order(), (std::vector<PanelStack::Id>{bar, notice, trail}));
    stack.setLevel(bar, PanelLevel::popUpMenu);
    EXPECT_EQ(stack.order(), (std::vector<PanelStack::Id>{notice, bar, trail}));
    d.reset();
    EXPECT_EQ(stack.order(), (std::vector<PanelStack::Id>{notice, trail})) << "a panel gone leaves the registry";
}

}  // namespace
}  // namespace cvn
