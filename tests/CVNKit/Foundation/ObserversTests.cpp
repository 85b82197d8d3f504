#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {
namespace {

TEST(ScopedObserver, RemovesItsRegistrationWhenItGoes) {
    ObserverList<int> list;
    std::vector<int> heard;
    {
        ScopedObserver scoped = list.addScoped([&](int v) { heard.push_back(v); });
        EXPECT_TRUE(scoped);
        list.notify(1);
    }
    list.notify(2);
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_EQ(list.size(), 0u);
}

TEST(ScopedObserver, MovingHandsTheRegistrationOnAndAssigningRemovesTheOldOne) {
    ObserverList<> list;
    int first = 0, second = 0;
    ScopedObserver a = list.addScoped([&] { ++first; });
    ScopedObserver b = std::move(a);
    EXPECT_FALSE(a);  // a moved-from observer is empty
    a.reset();        // removes nothing
    list.notify();
    EXPECT_EQ(first, 1);

    b = list.addScoped([&] { ++second; });  // the first registration goes
    list.notify();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(list.size(), 1u);

    b.reset();
    EXPECT_EQ(list.size(), 0u);
}

TEST(ScopedObserver, OutlivingItsListIsHarmless) {
    std::optional<ScopedObserver> scoped;
    {
        ObserverList<> list;
        scoped.emplace(list.addScoped([] {}));
    }
    scoped.reset();  // the list is gone: nothing to remove, nothing touched
}

TEST(ScopedObserver, AnEmptyCallbackRegistersNothing) {
    ObserverList<> list;
    ScopedObserver scoped = list.addScoped({});
    EXPECT_FALSE(scoped);
    EXPECT_EQ(list.size(), 0u);
}

TEST(ScopedObserver, ARegistrationMayRemoveItselfWhileBeingNotified) {
    ObserverList<> list;
    int calls = 0;
    auto scoped = std::make_shared<ScopedObserver>();
    *scoped = list.addScoped([&, scoped] {
        ++calls;
        scoped->reset();
    });
    list.notify();
    list.notify();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(list.size(), 0u);
}

TEST(ScopedObserver, AGenericRemoverRunsExactlyOnce) {
    int removed = 0;
    {
        ScopedObserver scoped([&] { ++removed; });
        scoped.reset();
    }
    EXPECT_EQ(removed, 1);
}

}  // namespace
}  // namespace cvn
