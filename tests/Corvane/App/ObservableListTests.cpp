// A twin's list: each change told before and after it is made, with its range counted before the change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/App/ObservableList.hpp"

namespace cvn {
namespace {

using Kind = ListChange::Kind;
using Phase = ListChanges::Phase;

TEST(ObservableList, EachChangeIsToldBeforeAndAfterWithTheRowsAsTheyStandThen) {
    ObservableList<std::string> list({"a", "b", "c"});
    struct Told {
        Phase phase;
        ListChange change;
        std::vector<std::string> rows;
    };
    std::vector<Told> told;
    ScopedObserver watching = list.observeChanges([&](Phase phase, ListChange change) {
        told.push_back({phase, change, list.rows()});
    });

    list.insert(1, {"x"});
    list.move(0, 1, 3);
    list.remove(2);
    list.set(0, "X");
    list.assign({"z"});
    const std::vector<std::pair<ListChange, std::vector<std::string>>> expected = {
        {{Kind::inserted, 1, 1}, {"a", "b", "c"}},      {{Kind::inserted, 1, 1}, {"a", "x", "b", "c"}},
        {{Kind::moved, 0, 1, 3}, {"a", "x", "b", "c"}}, {{Kind::moved, 0, 1, 3}, {"x", "b", "a", "c"}},
        {{Kind::removed, 2, 1}, {"x", "b", "a", "c"}},  {{Kind::removed, 2, 1}, {"x", "b", "c"}},
        {{Kind::changed, 0, 1}, {"x", "b", "c"}},       {{Kind::changed, 0, 1}, {"X", "b", "c"}},
        {{Kind::reset, 0, 3}, {"X", "b", "c"}},         {{Kind::reset, 0, 3}, {"z"}},
    };
    ASSERT_EQ(told.size(), expected.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].phase, i % 2 == 0 ? Phase::before : Phase::after) << i;
        EXPECT_EQ(told[i].change, expected[i].first) << i;
        EXPECT_EQ(told[i].rows, expected[i].second) << i;
    }

    // Moves backwards and forwards land where Qt's move puts them.
    ObservableList<int> numbers({0, 1, 2, 3, 4, 5});
    ASSERT_TRUE(numbers.move(3, 2, 1));
    EXPECT_EQ(numbers.rows(), (std::vector<int>{0, 3, 4, 1, 2, 5}));
    ASSERT_TRUE(numbers.move(0, 2, 6));
    EXPECT_EQ(numbers.rows(), (std::vector<int>{4, 1, 2, 5, 0, 3}));
}

}  // namespace
}  // namespace cvn
