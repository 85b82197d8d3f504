// The floating panels as widgets, offscreen on two screens: the notice, the snap preview and the trail placed on
// the desktop by the Qt screen provider, their window flags and hints, stacking by level, the shaped look without
// a compositor, and their pictures in English and Turkish, light and dark.
#include <gtest/gtest.h>

#include <QCursor>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include "Corvane/App/Panels/DrawingTrail.hpp"
#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/App/Panels/SnapPreview.hpp"
#include "Corvane/Panels/DrawingTrailView.hpp"
#include "Corvane/Panels/HudPillView.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"
#include "Corvane/Panels/SnapPreviewOverlayView.hpp"

namespace cvn {
namespace {

using PanelWidgets = test::PanelWidgetTest;

const std::string kChord = "Ctrl+Alt+K";

TEST_F(PanelWidgets, NoticeComesOutAtTheTopCentreOfThePointersScreenWithoutTakingFocus) {
    QCursor::setPos(2000, 500);
    HudNotice notice(time.executor, screens);
    HudPillView view(notice, windowSystem, stack);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(windowSystem.prepared.empty()) << "no window before the first notice";

    for (bool centered : {false, true}) {
        SCOPED_TRACE(centered ? "centered" : "not centered");
        notice.show("Left Half", kChord, std::nullopt, centered);
        ASSERT_TRUE(view.isVisible());
        const QRect frame = view.geometry();
        EXPECT_EQ(frame.top(), 4);
        EXPECT_NEAR(frame.x() + frame.width() / 2.0, 2400, 0.5);
        EXPECT_TRUE(QRect(1440, 0, 1920, 1080).contains(frame));
    }
    ASSERT_EQ(windowSystem.prepared.size(), 1u) << "hints before the one mapping";
    EXPECT_EQ(windowSystem.prepared[0].window, view.winId());
    EXPECT_EQ(windowSystem.prepared[0].hints,
              (PanelWindowHints{.type = PanelWindowType::notification, .aboveOthers = true, .allDesktops = true}));
    ASSERT_FALSE(windowSystem.inputShapes.empty());
    EXPECT_EQ(windowSystem.inputShapes.back().first, view.winId());
    EXPECT_EQ(windowSystem.inputShapes.back().second, std::vector<Rect>{}) << "clicks land nowhere on it";

    const Qt::WindowFlags flags = view.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput)) << "clicks pass through the notice";
    EXPECT_TRUE(view.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(view.testAttribute(Qt::WA_TranslucentBackground));

    // Its opacity follows the twin's fade, frame by frame.
    EXPECT_NEAR(view.windowOpacity(), 0, 0.01);
    time.at(0.07);
    EXPECT_NEAR(view.windowOpacity(), 0.5, 0.13);
    time.at(0.5);
    EXPECT_NEAR(view.windowOpacity(), 1, 0.01);
    time.at(1.05);
    EXPECT_NEAR(view.windowOpacity(), 0.5, 0.1);
    time.at(1.15);
    EXPECT_FALSE(view.isVisible());

    QCursor::setPos(300, 300);
    notice.show("Left Half", kChord, std::nullopt, false);
    EXPECT_TRUE(QRect(0, 0, 1440, 900).contains(view.geometry())) << "on A now";
    EXPECT_EQ(windowSystem.prepared.size(), 2u) << "the hints again before the next mapping";
}

TEST_F(PanelWidgets, NoticeTakesItsLinesSizeButNeverMoreThanItsScreen) {
    QCursor::setPos(2000, 500);
    HudNotice notice(time.executor, screens);
    HudPillView view(notice, windowSystem, stack);
    notice.show("Left Half", std::nullopt, std::nullopt, false);
    const QSize oneLine = view.size();
    notice.show("Left Half", std::string(), std::nullopt, false);
    EXPECT_EQ(view.size(), oneLine) << "an empty subtitle is no subtitle";
    notice.show("Left Half", kChord, std::nullopt, false);
    EXPECT_GT(view.height(), oneLine.height()) << "a second line";
    EXPECT_GE(oneLine.height(), 36) << "the badge with 6 above and below";

    // 5,000 characters: far wider than X11 can map a window, cut in the middle to B's width.
    const std::string longTitle = "Start " + std::string(5000, 'W') + " End";
    EXPECT_GT(HudPillView::measure({longTitle, std::nullopt, "bolt.fill"}, 1e9).width, 32767);
    notice.show(longTitle, std::nullopt, std::nullopt, false);
    EXPECT_TRUE(QRect(1440, 0, 1920, 1080).contains(view.geometry())) << view.width();
    EXPECT_LE(view.width(), 1920);
    const QImage picture = view.render({.translucent = true, .scheme = ColorScheme::light});
    test::saveImage(picture.copy(0, 0, 400, picture.height()), "notice-long-title-start");
    test::saveImage(picture.copy(picture.width() - 400, 0, 400, picture.height()), "notice-long-title-end");
    // Nothing is drawn in the right padding but the pill itself: the text stops before it.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const QColor fill = argb.pixelColor(argb.width() / 2, 2);
    for (int y = 4; y < argb.height() - 4; ++y)
        EXPECT_LE(test::colourDistance(argb.pixelColor(argb.width() - 10, y), fill), 8) << "row " << y;
}

TEST_F(PanelWidgets, PreviewAndTrailLandOnTheDesktopWhereTheirTwinsSay) {
    SnapPreview preview(time.executor, screens);
    SnapPreviewOverlayView previewView(preview, windowSystem, stack);
    // B's right half in window-system space.
    preview.showPreview({{2400, -180}, {960, 1080}}, "Right Half");
    EXPECT_EQ(previewView.geometry(), QRect(2400, 0, 960, 1080));
    EXPECT_TRUE(previewView.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(windowSystem.prepared.back().hints.type, PanelWindowType::utility);
    preview.showPreview({{1440, -180}, {960, 1080}}, "Left Half");
    time.at(0.07);
    EXPECT_LT(previewView.geometry().x(), 2400) << "gliding";
    EXPECT_GT(previewView.geometry().x(), 1440);
    time.at(0.14);
    EXPECT_EQ(previewView.geometry(), QRect(1440, 0, 960, 1080));

    DrawingTrail trail(time.executor, screens);
    DrawingTrailView trailView(trail, windowSystem, stack);
    trail.beginStroke({1500, 100});
    EXPECT_EQ(trailView.geometry(), QRect(1440, 0, 1920, 1080));
    for (int i = 1; i <= 40; ++i) trail.appendPoint({1500 + 5.0 * i, 100 + 40 * std::sin(i / 4.0)});
    time.executor.advance(FloatingPanelModel::kFrameInterval);
    ASSERT_EQ(trailView.drawnPoints().size(), 41u);
    EXPECT_EQ(trailView.drawnPoints().front(), QPointF(60, 100));
    EXPECT_EQ(trail.endStroke().size(), 41u);
    EXPECT_FALSE(trailView.isVisible());
}

// The three panels with their widgets, the notice and the preview out on B.
struct ThreePanels {
    ThreePanels(test::PanelWidgetTest& t)
        : notice(t.time.executor, t.screens),
          noticeView(notice, t.windowSystem, t.stack),
          preview(t.time.executor, t.screens),
          previewView(preview, t.windowSystem, t.stack),
          trail(t.time.executor, t.screens),
          trailView(trail, t.windowSystem, t.stack) {
        QCursor::setPos(2000, 500);
        notice.show("Left Half", kChord, std::nullopt, false);
        preview.showPreview({{2400, -180}, {960, 1080}}, "Right Half");
    }
    HudNotice notice;
    HudPillView noticeView;
    SnapPreview preview;
    SnapPreviewOverlayView previewView;
    DrawingTrail trail;
    DrawingTrailView trailView;
};

TEST_F(PanelWidgets, PanelsAreRaisedInLevelOrder) {
    ThreePanels panels(*this);
    auto& [notice, noticeView, preview, previewView, trail, trailView] = panels;

    const PanelWindowId n = noticeView.winId(), p = previewView.winId(), t = trailView.winId();
    EXPECT_EQ(windowSystem.raised, (std::vector<PanelWindowId>{n, p, n})) << "the notice stays over the preview";
    windowSystem.raised.clear();
    trail.beginStroke({1500, 100});
    EXPECT_EQ(windowSystem.raised, (std::vector<PanelWindowId>{p, n, t}));
}

TEST_F(PanelWidgets, WithoutACompositorPanelsAreShapedToWhatTheyDrawInOpaqueColours) {
    ThreePanels panels(*this);
    auto& [notice, noticeView, preview, previewView, trail, trailView] = panels;
    trail.beginStroke({1500, 100});
    for (int i = 1; i <= 40; ++i) trail.appendPoint({1500 + 5.0 * i, 100 + 3.0 * i});
    time.executor.advance(FloatingPanelModel::kFrameInterval);
    EXPECT_TRUE(noticeView.mask().isEmpty()) << "with a compositor, no shape";

    windowSystem.setCompositing(false);
    for (FloatingPanel* view : std::vector<FloatingPanel*>{&noticeView, &previewView, &trailView}) {
        SCOPED_TRACE(view->objectName().toStdString());
        EXPECT_TRUE(view->isShaped());
        EXPECT_FALSE(view->mask().isEmpty());
        EXPECT_TRUE(test::onlyOpaqueOrClear(view->render(view->look())));
    }
    const QRegion pill = noticeView.mask();
    EXPECT_TRUE(pill.contains(noticeView.rect().center()));
    EXPECT_FALSE(pill.contains(QPoint(0, 0))) << "the capsule's corner passes what lies below";
    const QRegion frame = previewView.mask();
    EXPECT_TRUE(frame.contains(QPoint(5, 540))) << "the outline";
    EXPECT_FALSE(frame.contains(QPoint(200, 200))) << "the inside shows the window below";
    EXPECT_TRUE(frame.contains(QPoint(480, 540))) << "the caption badge";
    const QRegion stroke = trailView.mask();
    EXPECT_TRUE(stroke.contains(QPoint(60 + 50, 100 + 30)));
    EXPECT_FALSE(stroke.contains(QPoint(900, 900))) << "nothing of the screen turns black";

    // A click on the trail before it has drawn anything: a shape of nothing, not the whole screen.
    trail.beginStroke({1500, 100});
    EXPECT_FALSE(trailView.mask().contains(QPoint(60, 100)));
    EXPECT_EQ(trailView.mask().boundingRect(), QRect(-1, -1, 1, 1));

    windowSystem.setCompositing(true);
    EXPECT_FALSE(noticeView.isShaped());
    EXPECT_TRUE(noticeView.mask().isEmpty());
}

// A panel that takes clicks where it draws: a disc in a square window.
class DiscPanel final : public FloatingPanel {
public:
    DiscPanel(FloatingPanelModel& model, PanelWindowSystem& windowSystem, PanelStack& stack)
        : FloatingPanel(model, windowSystem, stack, {.type = PanelWindowType::utility, .input = Input::drawnArea}) {}

protected:
    void paintPanel(QPainter& painter, const Look&) const override {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CVNTheme::indigo());
        painter.drawEllipse(QRectF(rect()));
    }
};

TEST_F(PanelWidgets, APanelThatTakesClicksTakesThemOnlyWhereItDraws) {
    FloatingPanelModel model(time.executor, PanelLevel::floating);
    DiscPanel disc(model, windowSystem, stack);
    EXPECT_FALSE(disc.windowFlags().testFlag(Qt::WindowTransparentForInput));
    model.setFrame({{100, 100}, {100, 100}});
    model.orderFront();
    ASSERT_FALSE(windowSystem.inputShapes.empty());
    EXPECT_EQ(windowSystem.inputShapes.back().first, disc.winId());
    ASSERT_TRUE(windowSystem.inputShapes.back().second);
    QRegion area;
    for (const Rect& r : *windowSystem.inputShapes.back().second)
        area += QRect(static_cast<int>(r.minX()), static_cast<int>(r.minY()), static_cast<int>(r.width()),
                      static_cast<int>(r.height()));
    EXPECT_TRUE(area.contains(QPoint(50, 50)));
    EXPECT_FALSE(area.contains(QPoint(3, 3))) << "the transparent corner passes clicks on";
}

// Pictures of the three panels by grab(), with a compositor and without, in both languages and schemes.
TEST_F(PanelWidgets, Pictures) {
    struct Language {
        std::string name;
        std::string title;
    };
    const std::vector<Language> languages = {{"en", "Left Half"}, {"tr", "Sol Yarı"}};
    QCursor::setPos(2000, 500);
    for (bool compositing : {true, false}) {
        windowSystem.setCompositing(compositing);
        const std::string mode = compositing ? "translucent" : "shaped";
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (const Language& language : languages) {
                const std::string suffix = language.name + "-" + test::schemeName(scheme) + "-" + mode;
                HudNotice notice(time.executor, screens);
                HudPillView noticeView(notice, windowSystem, stack);
                test::applyPanelScheme(noticeView, scheme);
                notice.show(language.title, kChord, std::nullopt, false);
                time.executor.advance(std::chrono::milliseconds(200));
                const QImage pill = noticeView.grab().toImage();
                test::saveImage(pill, "notice-" + suffix);
                test::saveImage(test::over(pill, test::backdrop(pill.size(), scheme)), "notice-" + suffix + "-over");
                // The badge's middle is on the brand gradient, the corner is clear.
                const QColor badge = pill.pixelColor(14 + 3, pill.height() / 2);
                EXPECT_LT(test::colourDistance(badge, CVNTheme::indigo()), 60) << suffix;
                EXPECT_EQ(pill.pixelColor(0, 0).alpha(), 0) << suffix;

                SnapPreview preview(time.executor, screens);
                SnapPreviewOverlayView previewView(preview, windowSystem, stack);
                test::applyPanelScheme(previewView, scheme);
                preview.showPreview({{1440, 360}, {480, 360}}, language.title);
                time.executor.advance(std::chrono::milliseconds(200));
                const QImage box = previewView.grab().toImage();
                test::saveImage(box, "preview-" + suffix);
                test::saveImage(test::over(box, test::backdrop(box.size(), scheme)), "preview-" + suffix + "-over");
                // The inside is tinted with a compositor (0.22, then indigo at 0.18 over it) and clear without.
                EXPECT_NEAR(box.pixelColor(60, 60).alpha(), compositing ? 92 : 0, 3) << suffix;
            }
            DrawingTrail trail(time.executor, screens);
            DrawingTrailView trailView(trail, windowSystem, stack);
            test::applyPanelScheme(trailView, scheme);
            trail.beginStroke({1500, 100});
            for (int i = 1; i <= 120; ++i)
                trail.appendPoint({1540 + 3.0 * i, 200 + 80 * std::sin(i / 12.0) + 0.4 * i});
            time.executor.advance(FloatingPanelModel::kFrameInterval);
            const QImage stroke = trailView.grab(QRect(40, 60, 460, 300)).toImage();
            const std::string suffix = test::schemeName(scheme) + "-" + mode;
            test::saveImage(stroke, "trail-" + suffix);
            test::saveImage(test::over(stroke, test::backdrop(stroke.size(), scheme)), "trail-" + suffix + "-over");
            trail.endStroke();
        }
    }
}

}  // namespace
}  // namespace cvn
