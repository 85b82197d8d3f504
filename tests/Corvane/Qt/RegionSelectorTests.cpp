// The region selector's own behaviour, offscreen: what a drag selects, clicks and Escape. The whole capture over a
// real X server (the still picture, xdotool's drag, the PNG file) is tested in tests/desktop.

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "Corvane/Qt/RegionSelector.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

TEST(RegionSelectorGeometry, ADragSelectsFromItsStartToItsEndInDevicePixels) {
    struct Case {
        std::string name;
        QPoint from, to;
        qreal ratio;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {"down and right", {10, 20}, {110, 70}, 1.0, {10, 20, 100, 50}},
        {"up and left", {110, 70}, {10, 20}, 1.0, {10, 20, 100, 50}},
        {"up and right", {10, 70}, {110, 20}, 1.0, {10, 20, 100, 50}},
        {"a click", {5, 5}, {5, 5}, 1.0, {5, 5, 0, 0}},
        {"a screen of two device pixels per point", {10, 20}, {110, 70}, 2.0, {20, 40, 200, 100}},
        {"a fractional ratio rounds each edge", {1, 1}, {4, 4}, 1.5, {2, 2, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegionSelector::pixelRegion(c.from, c.to, c.ratio), c.expected);
    }
}

// Four quadrants of known colours.
QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

class RegionSelectorTest : public ::testing::Test {
protected:
    QApplication& app = test::qtApp();
    RegionSelector selector{quadrants(400, 300), QRect(0, 0, 400, 300)};
    QSignalSpy selected{&selector, &RegionSelector::selected};
    QSignalSpy cancelled{&selector, &RegionSelector::cancelled};

    void SetUp() override {
        selector.start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector));
    }
};

TEST_F(RegionSelectorTest, DraggingSelectsThatPartOfTheStillPicture) {
    QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseMove(&selector, QPoint(220, 160));
    QTest::mouseMove(&selector, QPoint(250, 200));
    EXPECT_EQ(selected.count(), 0);
    test::saveArtefact(selector, "RegionSelector", "dragging");
    QTest::mouseRelease(&selector, Qt::LeftButton, {}, QPoint(250, 200));

    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
    QImage region = selected.takeFirst().at(0).value<QImage>();
    ASSERT_EQ(region.size(), QSize(100, 100));
    EXPECT_EQ(region.pixelColor(0, 0), QColor(Qt::red));       // (150, 100)
    EXPECT_EQ(region.pixelColor(99, 0), QColor(Qt::green));    // (249, 100)
    EXPECT_EQ(region.pixelColor(0, 99), QColor(Qt::blue));     // (150, 199)
    EXPECT_EQ(region.pixelColor(99, 99), QColor(Qt::yellow));  // (249, 199)
    EXPECT_FALSE(selector.isVisible());
}

TEST_F(RegionSelectorTest, AClickWithoutADragWaitsForADrag) {
    QTest::mouseClick(&selector, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_TRUE(selector.isVisible());
    QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(390, 290));
    QTest::mouseMove(&selector, QPoint(420, 320));
    QTest::mouseRelease(&selector, Qt::LeftButton, {}, QPoint(420, 320));
    ASSERT_EQ(selected.count(), 1);
    // Past the picture's edge the region stops at it.
    EXPECT_EQ(selected.takeFirst().at(0).value<QImage>().size(), QSize(10, 10));
}

TEST_F(RegionSelectorTest, EscapeCancelsEvenInTheMiddleOfADrag) {
    QTest::mousePress(&selector, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&selector, QPoint(60, 60));
    QTest::keyClick(&selector, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_FALSE(selector.isVisible());
    QTest::mouseRelease(&selector, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST_F(RegionSelectorTest, OtherKeysAndButtonsDoNothing) {
    QTest::keyClick(&selector, Qt::Key_A);
    QTest::mouseClick(&selector, Qt::RightButton, {}, QPoint(30, 30));
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_TRUE(selector.isVisible());
}

}  // namespace
}  // namespace cvn
