// The list adapter over a twin's list: each change the list makes reaches a view as the notice of its own range,
// never as a reset, and the model stays consistent throughout (Qt's model tester checks every notice as it comes).
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>
#include <string>
#include <vector>

#include "Corvane/Kit/ListAdapter.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

struct ListAdapterTest : ::testing::Test {
    void SetUp() override { test::qtApp(); }

    ObservableList<std::string> list{{"a", "b", "c", "d", "e"}};
    ListAdapter adapter{list, [this](std::size_t row, int role) -> QVariant {
                            if (role != Qt::DisplayRole) return {};
                            return QString::fromStdString(list[row]);
                        }};
    QAbstractItemModelTester tester{&adapter, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy aboutToInsert{&adapter, &QAbstractItemModel::rowsAboutToBeInserted};
    QSignalSpy inserted{&adapter, &QAbstractItemModel::rowsInserted};
    QSignalSpy aboutToRemove{&adapter, &QAbstractItemModel::rowsAboutToBeRemoved};
    QSignalSpy removed{&adapter, &QAbstractItemModel::rowsRemoved};
    QSignalSpy moved{&adapter, &QAbstractItemModel::rowsMoved};
    QSignalSpy changed{&adapter, &QAbstractItemModel::dataChanged};
    QSignalSpy resets{&adapter, &QAbstractItemModel::modelReset};

    QStringList shown() const {
        QStringList rows;
        for (int i = 0; i < adapter.rowCount(); ++i) rows << adapter.data(adapter.index(i)).toString();
        return rows;
    }
    // first and last of a rows… signal's arguments (parent, first, last).
    static std::pair<int, int> range(const QList<QVariant>& arguments) {
        return {arguments.at(1).toInt(), arguments.at(2).toInt()};
    }
    int notices() const {
        return static_cast<int>(inserted.size() + removed.size() + moved.size() + changed.size() + resets.size());
    }
};

TEST_F(ListAdapterTest, EachChangeOfTheListIsTheNoticeOfItsOwnRange) {
    EXPECT_EQ(shown(), (QStringList{"a", "b", "c", "d", "e"}));

    ASSERT_TRUE(list.insert(1, {"x", "y"}));
    ASSERT_EQ(aboutToInsert.size(), 1);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(range(inserted.at(0)), std::make_pair(1, 2));
    EXPECT_EQ(shown(), (QStringList{"a", "x", "y", "b", "c", "d", "e"}));

    ASSERT_TRUE(list.remove(3, 2));
    ASSERT_EQ(aboutToRemove.size(), 1);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(range(removed.at(0)), std::make_pair(3, 4));
    EXPECT_EQ(shown(), (QStringList{"a", "x", "y", "d", "e"}));

    // Two rows to the end, then one to the front: (parent, start, end, destination, row).
    ASSERT_TRUE(list.move(1, 2, 5));
    ASSERT_TRUE(list.move(4, 1, 0));
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 1);
    EXPECT_EQ(moved.at(0).at(2).toInt(), 2);
    EXPECT_EQ(moved.at(0).at(4).toInt(), 5);
    EXPECT_EQ(moved.at(1).at(1).toInt(), 4);
    EXPECT_EQ(moved.at(1).at(4).toInt(), 0);
    EXPECT_EQ(shown(), (QStringList{"y", "a", "d", "e", "x"}));

    ASSERT_TRUE(list.set(2, "D"));
    ASSERT_TRUE(list.update(3, 2, [](std::string& row) { row += "!"; }));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(1).at(0).toModelIndex().row(), 3);
    EXPECT_EQ(changed.at(1).at(1).toModelIndex().row(), 4);
    EXPECT_EQ(shown(), (QStringList{"y", "a", "D", "e!", "x!"}));

    // A single row, first or last, is still a range, never a reset.
    ASSERT_TRUE(list.append("z"));
    ASSERT_TRUE(list.remove(0));
    EXPECT_EQ(range(inserted.at(1)), std::make_pair(5, 5));
    EXPECT_EQ(range(removed.at(1)), std::make_pair(0, 0));
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(shown(), (QStringList{"a", "D", "e!", "x!", "z"}));
}

TEST_F(ListAdapterTest, OnlyAWholeNewListResetsAndChangesOutsideTheListTellNothing) {
    EXPECT_FALSE(list.insert(6, {"x"}));
    EXPECT_FALSE(list.insert(0, {}));
    EXPECT_FALSE(list.remove(4, 2));
    EXPECT_FALSE(list.remove(5));
    EXPECT_FALSE(list.move(1, 2, 2));  // onto itself
    EXPECT_FALSE(list.move(1, 2, 3));  // just after itself: every row stays
    EXPECT_FALSE(list.move(4, 2, 0));
    EXPECT_FALSE(list.set(5, "x"));
    EXPECT_EQ(notices(), 0);
    EXPECT_EQ(shown(), (QStringList{"a", "b", "c", "d", "e"}));

    list.assign({"p", "q"});
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(shown(), (QStringList{"p", "q"}));
    EXPECT_FALSE(adapter.data(adapter.index(0), Qt::DecorationRole).isValid());
}

}  // namespace
}  // namespace cvn
