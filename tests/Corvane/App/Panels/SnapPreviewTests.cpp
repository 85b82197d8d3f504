// The snap preview on virtual time: unchanged targets cost nothing, a new target glides there, a hide fades out
// and removes it, a show during that fade keeps it, and its frame in desktop space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/App/Panels/SnapPreview.hpp"
#include "PanelTestSupport.hpp"

namespace cvn {
namespace {

using test::expectRect;
using test::PanelTime;

// B's halves in window-system space, and where they land on the desktop.
const Rect kRightHalf{{2400, -180}, {960, 1080}};
const Rect kRightHalfOnDesktop{{2400, 0}, {960, 1080}};
const Rect kLeftHalf{{1440, -180}, {960, 1080}};
const Rect kLeftHalfOnDesktop{{1440, 0}, {960, 1080}};

using Preview = cvn::SnapPreview;

// Named as the suite is; the controller is Preview here.
struct SnapPreview : ::testing::Test {
    PanelTime time;
    test::FakeScreens screens = test::twoScreens();
    Preview preview{time.executor, screens};
    test::ChangeCounter changes{preview.panel()};
};

TEST_F(SnapPreview, EqualShowsBuildOnceAndFadeInOnce) {
    preview.showPreview(kRightHalf, "Right Half");
    EXPECT_TRUE(preview.panel().isVisible());
    EXPECT_EQ(preview.panel().level(), PanelLevel::floating);
    expectRect(preview.panel().frame(), kRightHalfOnDesktop);
    time.at(0.03);
    preview.showPreview(kRightHalf, "Right Half");
    time.at(0.06);
    preview.showPreview(kRightHalf, "Right Half");
    EXPECT_NEAR(preview.panel().alpha(), 0.5, 1e-6) << "one fade-in of 0.12 s, not started again";
    time.at(0.12);
    EXPECT_NEAR(preview.panel().alpha(), 1, 1e-6);
    preview.showPreview(kRightHalf, "Right Half");
    EXPECT_EQ(preview.builds(), 1u);
    EXPECT_EQ(changes.count(PanelChange::content), 1);
    EXPECT_EQ(changes.count(PanelChange::visibility), 1);
}

TEST_F(SnapPreview, ANewTargetGlidesThereWithItsCaptionChangedAtOnce) {
    preview.showPreview(kLeftHalf, "Left Half");
    time.at(0.5);
    preview.showPreview(kRightHalf, "Right Half");
    EXPECT_EQ(preview.title(), "Right Half");
    EXPECT_NEAR(preview.panel().alpha(), 1, 1e-6) << "the opacity does not change";
    // Ease-out: at half the time, 1 − 0.5³ of the way.
    time.at(0.57);
    expectRect(preview.panel().frame(), {{1440 + 960 * 0.875, 0}, {960, 1080}});
    time.at(0.64);
    expectRect(preview.panel().frame(), kRightHalfOnDesktop);
    EXPECT_EQ(preview.builds(), 2u);

    // Same rectangle, new title: built again, a glide of no distance.
    preview.showPreview(kRightHalf, "Zone 2");
    EXPECT_EQ(preview.builds(), 3u);
    EXPECT_EQ(preview.title(), "Zone 2");
    expectRect(preview.panel().frame(), kRightHalfOnDesktop);
}

TEST_F(SnapPreview, AHideFadesOutAndThenRemovesIt) {
    preview.showPreview(kRightHalf, "Right Half");
    time.at(1);
    preview.hidePreview();
    EXPECT_TRUE(preview.isFadingOut());
    time.at(1.06);
    EXPECT_TRUE(preview.panel().isVisible());
    EXPECT_NEAR(preview.panel().alpha(), 0.5, 1e-6);
    // Drag events without a target keep coming: the fade goes on rather than starting again.
    preview.hidePreview();
    time.at(1.119);
    EXPECT_TRUE(preview.panel().isVisible());
    time.at(1.12);
    EXPECT_FALSE(preview.panel().isVisible());
    EXPECT_NEAR(preview.panel().alpha(), 0, 1e-6) << "it keeps opacity 0 until the next show";

    // The next show, even of the same target, fades in anew.
    time.at(2);
    preview.showPreview(kRightHalf, "Right Half");
    EXPECT_TRUE(preview.panel().isVisible());
    EXPECT_NEAR(preview.panel().alpha(), 0, 1e-6);
    time.at(2.12);
    EXPECT_NEAR(preview.panel().alpha(), 1, 1e-6);
}

TEST_F(SnapPreview, AHideWithNothingShownOnlyForgetsTheTarget) {
    preview.hidePreview();
    EXPECT_FALSE(preview.panel().exists());
    preview.showPreview(kRightHalf, "Right Half");
    preview.hidePreview();
    time.at(1);
    preview.hidePreview();
    EXPECT_FALSE(preview.panel().isVisible());
    EXPECT_EQ(changes.count(PanelChange::visibility), 2);
}

// The preview used to vanish here: the fade-out went on and its end removed the preview under a valid target.
TEST_F(SnapPreview, AShowDuringTheFadeOutKeepsThePreview) {
    preview.showPreview(kLeftHalf, "Left Half");
    time.at(1);
    preview.hidePreview();
    time.at(1.06);
    preview.showPreview(kRightHalf, "Right Half");
    EXPECT_FALSE(preview.isFadingOut());
    EXPECT_EQ(preview.title(), "Right Half");
    time.at(1.12);
    EXPECT_TRUE(preview.panel().isVisible()) << "the old fade's end does not remove it";
    time.at(1.18);
    EXPECT_TRUE(preview.panel().isVisible());
    EXPECT_NEAR(preview.panel().alpha(), 1, 1e-6) << "faded back in over 0.12 s";
    time.at(1.2);
    expectRect(preview.panel().frame(), kRightHalfOnDesktop);  // glided there over 0.14 s
    time.at(5);
    EXPECT_TRUE(preview.panel().isVisible());
    EXPECT_NEAR(preview.panel().alpha(), 1, 1e-6);
}

TEST_F(SnapPreview, ATargetLargerThanItsScreenIsCutToIt) {
    preview.showPreview({{1440, -180}, {40000, 1080}}, "Too wide");
    expectRect(preview.panel().frame(), {{1440, 0}, {1920, 1080}});
}

}  // namespace
}  // namespace cvn
