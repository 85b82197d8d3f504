#include "Corvane/App/PressWatchers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Corvane/App/Panels/DismissWatch.hpp"

namespace cvn {
namespace {

TEST(PressWatchers, TheTapsFlagIsUpExactlyWhileSomeoneWatches) {
    PressWatchers watchers;
    auto flag = watchers.watching();
    EXPECT_FALSE(flag->load());
    std::vector<Point> seen;
    ScopedObserver first = watchers.add([&](Point point, PressButton) { seen.push_back(point); });
    ScopedObserver second = watchers.add([&](Point point, PressButton) { seen.push_back(point); });
    EXPECT_TRUE(flag->load());
    watchers.deliver({1, 2}, PressButton::right);
    EXPECT_EQ(seen.size(), 2u);
    first.reset();
    EXPECT_TRUE(flag->load());
    second.reset();
    EXPECT_FALSE(flag->load());
    EXPECT_EQ(watchers.count(), 0u);
}

TEST(PressWatchers, ARegistrationMayOutliveTheRegistry) {
    ScopedObserver kept;
    {
        PressWatchers watchers;
        kept = watchers.add([](Point, PressButton) {});
    }
    kept.reset();
}

TEST(DismissWatch, InstallingReplacesTheSetAndAPressOnThePanelIsNotADismissal) {
    PressWatchers presses;
    DismissWatch watch;
    std::vector<DismissCause> causes;
    auto holds = [](Point point) { return point.x < 100; };
    watch.install({&presses, nullptr, holds}, [&](DismissCause cause) { causes.push_back(cause); });
    watch.install({&presses, nullptr, holds}, [&](DismissCause cause) { causes.push_back(cause); });
    EXPECT_EQ(presses.count(), 1u);
    EXPECT_EQ(watch.watcherCount(), 1u);
    presses.deliver({50, 0}, PressButton::left);
    EXPECT_TRUE(causes.empty());
    presses.deliver({150, 0}, PressButton::right);
    EXPECT_EQ(causes, std::vector<DismissCause>{DismissCause::pressElsewhere});
    watch.removeAll();
    EXPECT_EQ(presses.count(), 0u);
    EXPECT_FALSE(watch.isInstalled());
}

TEST(DismissWatch, TheHandlerMayRemoveTheSetItIsCalledFrom) {
    PressWatchers presses;
    DismissWatch watch;
    int calls = 0;
    watch.install({&presses, nullptr, {}}, [&](DismissCause) {
        ++calls;
        watch.removeAll();
    });
    presses.deliver({0, 0}, PressButton::left);
    presses.deliver({0, 0}, PressButton::left);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(presses.count(), 0u);
}

}  // namespace
}  // namespace cvn
