#pragma once
// What the panel twins' tests share: screens a test sets as it likes, the toolkit's dismiss events, virtual time
// read as seconds since the test began, and a stand-in for the widget's text metrics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "Corvane/App/Panels/DismissWatch.hpp"
#include "Corvane/App/Panels/FloatingPanelModel.hpp"
#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/App/Panels/ScreenProvider.hpp"

namespace cvn::test {

class FakeScreens : public ScreenProvider {
public:
    std::vector<PanelScreen> list;
    Point pointer;
    std::optional<PanelScreen> main;
    Point origin;
    mutable int mainAsked = 0;

    std::vector<PanelScreen> screens() const override { return list; }
    Point pointerLocation() const override { return pointer; }
    std::optional<PanelScreen> mainScreen() const override {
        ++mainAsked;
        return main;
    }
    Point primaryDesktopOrigin() const override { return origin; }
    ScopedObserver observeScreens(std::function<void()> observer) const override {
        return observers->addScoped(std::move(observer));
    }
    // The test changed `list`: whoever keeps the frames reads them again.
    void changed() { observers->notify(); }
    std::shared_ptr<ObserverList<>> observers = std::make_shared<ObserverList<>>();
};

// The toolkit's side as a test plays it.
class FakeLocalEvents final : public LocalDismissEvents {
public:
    ScopedObserver watchLocal(std::function<void(DismissCause)> handler) override {
        return handlers_.addScoped(std::move(handler));
    }
    void send(DismissCause cause) { handlers_.notify(cause); }
    std::size_t count() const { return handlers_.size(); }

private:
    ObserverList<DismissCause> handlers_;
};

// A: 1440 × 900 at the desktop's origin, the primary. B: 1920 × 1080 to its right at (1440, 0), which in
// window-system space starts 180 below A's bottom edge.
inline PanelScreen screenA() {
    return {{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}, true};
}
inline PanelScreen screenB() {
    return {{{1440, -180}, {1920, 1080}}, {{1440, -180}, {1920, 1080}}, false};
}
inline FakeScreens twoScreens() {
    FakeScreens screens;
    screens.list = {screenA(), screenB()};
    return screens;
}

// Virtual time, read and moved as seconds since the test began.
struct PanelTime {
    VirtualClock clock;
    ManualExecutor executor{clock};
    Duration start = clock.now(ClockKind::continuous);

    double now() const { return toSeconds(clock.now(ClockKind::continuous) - start); }
    // Runs everything due up to that instant.
    void at(double seconds) {
        const Duration target = start + secondsDuration(seconds);
        executor.advance(target - clock.now(ClockKind::continuous));
    }
};

// 7 per character of the longer line plus the badge and padding; 30 tall, 38 with a subtitle. It ignores the
// width it is allowed, as text metrics of a long line would not.
inline Size naturalMeasure(const HudContent& content, double) {
    std::size_t longest = content.title.size();
    if (content.showsSubtitle()) longest = std::max(longest, content.subtitle->size());
    return {61 + 7.0 * static_cast<double>(longest), content.showsSubtitle() ? 38.0 : 30.0};
}

// Counts the notifications of one kind a panel model sends.
struct ChangeCounter {
    explicit ChangeCounter(FloatingPanelModel& model)
        : observer(model.observe([this](PanelChanges changes) {
              for (unsigned bit = 1; bit <= 16; bit <<= 1)
                  if (changes.bits & bit) ++counts[bit];
          })) {}
    int count(PanelChange change) const { return counts[static_cast<unsigned>(change)]; }
    int counts[17] = {};
    ScopedObserver observer;
};

inline void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

}  // namespace cvn::test
