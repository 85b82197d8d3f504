// The touch card as drawn: the fingers on the canvas, the highlight while one touches, the status, and the
// simulate buttons dispatching through the state.
#include "Corvane/App/Authoring/MultitouchVisualizerModel.hpp"
#include "Corvane/Authoring/AuthoringPageTestSupport.hpp"
#include "Corvane/Authoring/MultitouchVisualizerView.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"

namespace cvn {
namespace {

struct MultitouchVisualizer : test::AuthoringPageTest {
    std::unique_ptr<MultitouchVisualizerModel> model;
    std::unique_ptr<QWidget> host;
    MultitouchVisualizerView* view = nullptr;

    MultitouchVisualizerView& show(ColorScheme scheme = ColorScheme::light) {
        if (!state) {
            withRules({});
            state->startServices();
            executor.runUntilIdle();
        }
        model = std::make_unique<MultitouchVisualizerModel>(*state);
        view = new MultitouchVisualizerView(*model);
        host = std::make_unique<test::PageHost>(view, scheme);
        host->setFixedSize(632, 300);
        host->show();
        QCoreApplication::processEvents();
        return *view;
    }
    void TearDown() override {
        host.reset();
        model.reset();
        AuthoringPageTest::TearDown();
    }
    static std::vector<TouchContact> threeContacts() {
        return {TouchContact{1, 0.2, 0.7, 0.3, 0.1, 0}, TouchContact{2, 0.5, 0.25, 0, 0, 1},
                TouchContact{3, 0.8, 0.5, 0, -0.2, 3.5}};
    }
};

TEST_F(MultitouchVisualizer, TheCanvasDrawsEachFingerAndTheCardStandsOutWhileOneTouches) {
    MultitouchVisualizerView& card = show();
    EXPECT_EQ(card.canvas()->height(), 155);
    EXPECT_FALSE(card.card()->highlightBorder());
    const QImage empty = card.canvas()->grab().toImage();

    state->setLiveTouchContacts({TouchContact{2, 0.5, 0.25, 0, 0, 1}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(card.card()->highlightBorder());
    const QImage touched = card.canvas()->grab().toImage();
    const double w = card.canvas()->width();
    // The core's indigo at the glyph's centre (w/2, 116.25), the background beyond the halo.
    const QColor centre = touched.pixelColor(int(w / 2) + 6, 116);
    EXPECT_GT(centre.blue(), centre.red() + 40) << centre.name().toStdString();
    EXPECT_EQ(touched.pixelColor(int(w / 2), 20), empty.pixelColor(int(w / 2), 20));

    state->setLiveTouchContacts({});
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.card()->highlightBorder());
}

TEST_F(MultitouchVisualizer, SimulateButtonsShowTheNameAndDispatch) {
    MultitouchVisualizerView& card = show();
    ASSERT_EQ(card.simulateButtons().size(), 5u);
    EXPECT_TRUE(card.statusLabel()->isVisibleTo(&card));
    EXPECT_FALSE(card.gestureBadge()->isVisibleTo(&card));
    EXPECT_EQ(card.statusLabel()->text(), state->isMultitouchAvailable() ? "Sensor Ready" : "Simulator Mode");

    card.simulateButtons()[4]->click();  // "3F Tap"
    executor.runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(card.gestureBadge()->isVisibleTo(&card));
    EXPECT_EQ(card.gestureBadge()->text(), "3-Finger Tap");
    ASSERT_EQ(panels.hud->shows.size(), 1u);
    EXPECT_EQ(panels.hud->shows[0].title, "3-Finger Tap");
    EXPECT_EQ(panels.hud->shows[0].subtitle, "Simulated");
    EXPECT_EQ(test::AuthoringPageTest::unnamedControls(card), QStringList());
}

TEST_F(MultitouchVisualizer, PicturesWithThreeContacts) {
    for (const test::Look& look : test::kLooks) {
        withRules({});
        setLanguage(look.language);
        state->startServices();
        executor.runUntilIdle();
        MultitouchVisualizerView& card = show(look.scheme);
        state->setLiveTouchContacts(threeContacts());
        QCoreApplication::processEvents();
        test::saveArtefact(*host, "authoring", test::lookName("visualizer", look));
        (void)card;
        host.reset();
        model.reset();
        closeAll();
    }
}

}  // namespace
}  // namespace cvn
