// The segmented control: choosing by click, Space and the arrow keys, showing the owner's value without telling
// anyone, segments that each show their whole text, and its colours in both schemes.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "KitTestSupport.hpp"

namespace cvn {
namespace {

struct SegmentedControlTest : ::testing::Test {
    QApplication& app = test::qtApp();
};

TEST_F(SegmentedControlTest, EachSegmentIsAButtonNamedByItsText) {
    SegmentedControl control({"Single", "Double Tap", "Long Press"});
    ASSERT_EQ(control.count(), 3);
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_EQ(control.segment(1)->text(), "Double Tap");
    EXPECT_EQ(control.segment(1)->accessibleName(), "Double Tap");
    EXPECT_TRUE(control.segment(1)->isCheckable());
    EXPECT_EQ(control.segment(3), nullptr);
}

TEST_F(SegmentedControlTest, NewTextsRenameTheSegmentsAndWidenThemToFit) {
    SegmentedControl control({"Global", "Specific"});
    control.resize(control.sizeHint());
    control.show();
    control.setSegmentTexts({"Genel (Tüm Uygulamalar)", "Yalnızca Belirli Uygulamalar"});
    EXPECT_EQ(control.segment(0)->text(), "Genel (Tüm Uygulamalar)");
    EXPECT_EQ(control.segment(1)->accessibleName(), "Yalnızca Belirli Uygulamalar");
    control.resize(control.sizeHint());
    for (int i = 0; i < control.count(); ++i)
        EXPECT_GE(control.segment(i)->width(), control.segment(i)->sizeHint().width()) << i;
}

TEST_F(SegmentedControlTest, TheOwnersValueShowsWithoutASignalAndTheUsersChoiceSignals) {
    SegmentedControl control({"A", "B", "C"});
    QSignalSpy chosen(&control, &SegmentedControl::segmentChosen);
    control.setCurrentIndex(1);
    EXPECT_EQ(control.currentIndex(), 1);
    EXPECT_TRUE(control.segment(1)->isChecked());
    EXPECT_EQ(chosen.count(), 0);

    control.resize(180, 28);
    control.show();
    QTest::mouseClick(control.segment(2), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(control.segment(2)->isChecked());
    EXPECT_FALSE(control.segment(1)->isChecked());
    EXPECT_EQ(control.pillRect(), QRectF(control.segment(2)->geometry()));

    QTest::keyClick(control.segment(2), Qt::Key_Left);
    EXPECT_EQ(control.currentIndex(), 1);
    QTest::keyClick(&control, Qt::Key_Left);
    QTest::keyClick(&control, Qt::Key_Left);
    EXPECT_EQ(control.currentIndex(), 0);
    EXPECT_EQ(chosen.count(), 4);
    QTest::keyClick(control.segment(2), Qt::Key_Space);
    EXPECT_EQ(control.currentIndex(), 2);
    control.setCurrentIndex(7);
    EXPECT_EQ(control.currentIndex(), -1);
    EXPECT_TRUE(control.pillRect().isEmpty());
}

TEST_F(SegmentedControlTest, SegmentsShareSpareRoomAndEachShowsItsWholeText) {
    SegmentedControl control({"Single", "Double Tap", "Long Press"});
    control.resize(control.sizeHint().width() + 60, control.sizeHint().height());
    control.show();
    int total = 0;
    for (int i = 0; i < control.count(); ++i) {
        EXPECT_GE(control.segment(i)->width(), control.segment(i)->sizeHint().width()) << i;
        total += control.segment(i)->width();
    }
    EXPECT_NEAR(total, control.width() - 4, 2);
    EXPECT_GT(control.segment(1)->width(), control.segment(0)->width());
}

TEST_F(SegmentedControlTest, TrackAndPillFollowTheScheme) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto* control = new SegmentedControl({"Single", "Double Tap", "Long Press"});
        control->setCurrentIndex(1);
        test::Host host(control, scheme);
        host.show();
        if (scheme == ColorScheme::dark) {
            EXPECT_EQ(control->trackColor(), withOpacity(Qt::white, 0.08));
            EXPECT_EQ(control->pillColor(), withOpacity(Qt::white, 0.2));
        } else {
            EXPECT_EQ(control->trackColor(), withOpacity(Qt::black, 0.06));
            EXPECT_EQ(control->pillColor(), QColor(Qt::white));
        }
        test::saveArtefact(host, "kit", std::string("segmented-") + (scheme == ColorScheme::dark ? "dark" : "light"));
    }
}

}  // namespace
}  // namespace cvn
