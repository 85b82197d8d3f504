// The pinned references and the dimmer as widgets, offscreen on two screens: a pin's window (a tool window that
// takes clicks, on every desktop, at the main screen's top right), its controls with their names and symbols, the
// slider and the ghost lock as the window takes them, moving and resizing it, its picture through a real capture's
// PNG, the shaped look without a compositor; the dimmer's panels with their hole; and pictures of both in English
// and Turkish, light and dark, with and without a compositor.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/App/Panels/OverlaySet.hpp"
#include "Corvane/App/Panels/PinCapture.hpp"
#include "Corvane/App/Panels/PinSet.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/DimmerOverlayView.hpp"
#include "Corvane/Panels/HudPillView.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"
#include "Corvane/Panels/PinPanelView.hpp"
#include "Platform/Simulated/SimulatedDesktop.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

// A reference worth pinning: a small table with a bar chart, 360 × 240.
QImage referencePicture() {
    QImage image(360, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF7, 0xF8, 0xFA));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(0, 0, 360, 36), QColor(0x2B, 0x31, 0x3C));
    painter.setPen(Qt::white);
    painter.setFont(kitFont(13, FontWeight::semibold));
    painter.drawText(QRect(12, 0, 336, 36), Qt::AlignVCenter, "Q3 · 2024");
    const std::vector<int> bars = {120, 80, 150, 60, 170, 110};
    const std::vector<QColor> colours = {CVNTheme::indigo(), CVNTheme::cyan(),  CVNTheme::emerald(),
                                         CVNTheme::amber(),  CVNTheme::coral(), CVNTheme::indigoDeep()};
    for (std::size_t i = 0; i < bars.size(); ++i)
        painter.fillRect(QRect(24 + static_cast<int>(i) * 54, 220 - bars[i], 36, bars[i]), colours[i]);
    painter.setPen(QColor(0x9A, 0xA0, 0xAA));
    painter.drawLine(16, 220, 344, 220);
    return image;
}

std::string pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

struct PinPanelView : test::PanelWidgetTest {
    test::TemporaryFolder folder;
    MapEnvironment environment{{"XDG_RUNTIME_DIR", folder.path().string()}, {"HOME", folder.path().string()}};
    sim::SimulatedDesktop desktop{time.executor};
    LanguageManager language{AppLanguage::en};
    std::unique_ptr<PinSet> pins;

    void SetUp() override {
        test::PanelWidgetTest::SetUp();
        pins = std::make_unique<PinSet>(
            time.executor, screens, windowSystem, language,
            std::make_unique<PinCapture>(time.executor, desktop.screenCapture(), environment, decodePinPicture));
        pins->setViewMaker([this](PinPanel& pin) -> std::unique_ptr<PanelView> {
            return std::make_unique<cvn::PinPanelView>(pin, windowSystem, stack);
        });
    }
    void TearDown() override {
        pins.reset();
        time.executor.runUntilIdle();
    }
    PinPanel& open(const QImage& image = referencePicture()) {
        return pins->open(std::make_shared<PinPictureImage>(image));
    }
    // The dimmer's panels with their widgets, one screen's made.
    std::unique_ptr<OverlaySet> dimmerOverlays() {
        auto overlays = std::make_unique<OverlaySet>(time.executor);
        overlays->setViewMaker([this](DimmerOverlay& overlay) -> std::unique_ptr<PanelView> {
            return std::make_unique<DimmerOverlayView>(overlay, windowSystem, stack);
        });
        overlays->ensure(1);
        return overlays;
    }
    static DimmerOverlayView* dimmerView() {
        DimmerOverlayView* found = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<DimmerOverlayView*>(widget)) found = view;
        return found;
    }
    static cvn::PinPanelView& viewOf(PinPanel& pin) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* view = dynamic_cast<cvn::PinPanelView*>(widget); view && &view->pin() == &pin) return *view;
        ADD_FAILURE() << "no view";
        std::abort();
    }
};

TEST_F(PinPanelView, APinIsAToolWindowThatTakesClicksOnEveryDesktopAtTheMainScreensTopRight) {
    PinPanel& pin = open(QImage(1040, 840, QImage::Format_ARGB32_Premultiplied));
    cvn::PinPanelView& view = viewOf(pin);
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.geometry(), QRect(1440 - 520 - 36, 36, 520, 454)) << "on A, the primary, 36 in";
    const Qt::WindowFlags flags = view.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput)) << "a pin takes clicks";
    EXPECT_FALSE(view.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(view.minimumSize(), QSize(220, 140));
    ASSERT_FALSE(windowSystem.prepared.empty());
    EXPECT_EQ(windowSystem.prepared.back().window, view.winId());
    EXPECT_EQ(windowSystem.prepared.back().hints,
              (PanelWindowHints{.type = PanelWindowType::utility, .aboveOthers = true, .allDesktops = true}));
    ASSERT_FALSE(windowSystem.inputShapes.empty());
    ASSERT_TRUE(windowSystem.inputShapes.back().second);
    EXPECT_FALSE(windowSystem.inputShapes.back().second->empty()) << "clicks land on the card";

    // A second pin 24 left and 24 lower.
    EXPECT_EQ(viewOf(open(QImage(1040, 840, QImage::Format_ARGB32_Premultiplied))).geometry(),
              QRect(1440 - 520 - 36 - 24, 36 + 24, 520, 454));
}

TEST_F(PinPanelView, EveryControlHasANameAndEverySymbolIsDrawn) {
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        language.setLanguage(lang);
        cvn::PinPanelView& view = viewOf(open());
        const bool tr = lang == AppLanguage::tr;
        EXPECT_EQ(view.slider().accessibleName().toStdString(), tr ? "Opaklık" : "Opacity");
        EXPECT_EQ(view.opacityLabel().text().toStdString(), tr ? "Opaklık" : "Opacity");
        EXPECT_EQ(view.ghostButton().accessibleName().toStdString(),
                  tr ? "Hayalet Mod (Tıklamalar Geçer)" : "Ghost Click-Through");
        EXPECT_EQ(view.ghostButton().toolTip(), view.ghostButton().accessibleName());
        EXPECT_EQ(view.closeButton().accessibleName().toStdString(), tr ? "Sabiti Kapat" : "Close Pin");
        for (const std::string& symbol : view.symbols()) EXPECT_TRUE(SymbolIcons::has(symbol)) << symbol;
        EXPECT_EQ(view.symbols(), (std::vector<std::string>{"pin.fill", "lock.open", "xmark.circle.fill"}));
    }
}

TEST_F(PinPanelView, TheSliderShowsNinetyFiveWhileThePinStaysOpaqueUntilItMoves) {
    PinPanel& pin = open();
    cvn::PinPanelView& view = viewOf(pin);
    EXPECT_EQ(view.slider().value(), 95);
    EXPECT_EQ(view.percentLabel().text(), "95%");
    EXPECT_DOUBLE_EQ(view.windowOpacity(), 1);
    EXPECT_TRUE(view.slider().isEnabled());
    EXPECT_TRUE(view.slider().toolTip().isEmpty());

    view.slider().setValue(50);  // as a drag of the handle does
    EXPECT_DOUBLE_EQ(pin.opacity(), 0.5);
    EXPECT_NEAR(view.windowOpacity(), 0.5, 0.01);
    EXPECT_EQ(view.percentLabel().text(), "50%");
    view.slider().setValue(view.slider().minimum());
    EXPECT_EQ(view.percentLabel().text(), "20%");
    EXPECT_NEAR(view.windowOpacity(), 0.2, 0.01);
}

TEST_F(PinPanelView, GhostModeMakesTheShownWindowTransparentForInputAndUnlockAllEndsItWithTheLockStillClosed) {
    PinPanel& pin = open();
    cvn::PinPanelView& view = viewOf(pin);
    ASSERT_TRUE(view.isVisible());
    QTest::mouseClick(&view.ghostButton(), Qt::LeftButton);
    EXPECT_TRUE(pin.ghostMode());
    EXPECT_TRUE(view.isVisible()) << "the window stays shown";
    EXPECT_TRUE(view.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(windowSystem.inputShapes.back().second, std::vector<Rect>{}) << "and its frame takes none either";
    EXPECT_TRUE(view.ghostButton().isChecked());
    EXPECT_EQ(view.symbols()[1], "lock.fill");

    pins->unlockAll();
    EXPECT_FALSE(view.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
    ASSERT_TRUE(windowSystem.inputShapes.back().second);
    EXPECT_FALSE(windowSystem.inputShapes.back().second->empty());
    EXPECT_TRUE(view.ghostButton().isChecked()) << "the lock stays closed";
    EXPECT_EQ(view.symbols()[1], "lock.fill");
    const QImage shown = view.grab().toImage();
    const QRect lock = view.ghostButton().geometry();
    bool amber = false;
    for (int y = lock.top(); y <= lock.bottom(); ++y)
        for (int x = lock.left(); x <= lock.right(); ++x)
            amber = amber || test::colourDistance(shown.pixelColor(x, y), CVNTheme::amber()) < 40;
    EXPECT_TRUE(amber) << "drawn amber";
}

TEST_F(PinPanelView, TheCloseButtonClosesThePinOnceItsClickIsOver) {
    PinPanel& pin = open();
    cvn::PinPanelView& view = viewOf(pin);
    QTest::mouseClick(&view.closeButton(), Qt::LeftButton);
    EXPECT_EQ(pins->activeCount(), 1);
    time.executor.runUntilIdle();
    EXPECT_EQ(pins->activeCount(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<cvn::PinPanelView*>(widget), nullptr);
}

TEST_F(PinPanelView, DraggingThePictureMovesThePinAndAnEdgeResizesItNeverBelowTheMinimum) {
    PinPanel& pin = open();
    cvn::PinPanelView& view = viewOf(pin);
    const QRect start = view.geometry();
    const QPoint inside = view.pictureRect().center();
    QTest::mousePress(&view, Qt::LeftButton, {}, inside);
    QTest::mouseMove(&view, inside + QPoint(-100, 40));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, inside + QPoint(-100, 40));
    EXPECT_EQ(view.geometry(), start.translated(-100, 40));
    EXPECT_EQ(pin.panel().frame(), (Rect{{static_cast<double>(start.x() - 100), static_cast<double>(start.y() + 40)},
                                         {static_cast<double>(start.width()), static_cast<double>(start.height())}}))
        << "the twin follows";

    const QRect moved = view.geometry();
    const QPoint corner(view.width() - 2, view.height() - 2);
    QTest::mousePress(&view, Qt::LeftButton, {}, corner);
    QTest::mouseMove(&view, corner - QPoint(600, 600));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, corner - QPoint(600, 600));
    EXPECT_EQ(view.geometry().topLeft(), moved.topLeft());
    EXPECT_EQ(view.size(), QSize(220, 140)) << "the minimum";
    EXPECT_FALSE(view.pictureRect().isEmpty()) << "the picture fits what is left";
    EXPECT_LE(view.pictureRect().height(), 140 - cvn::PinPanelView::kRowHeight);
}

TEST_F(PinPanelView, ARealCapturesPictureIsWhatThePinShows) {
    bool pinned = false;
    pins->captureAndPinInteractive([&](bool done) { pinned = done; });
    time.executor.runUntilIdle();
    const QImage picture = referencePicture();
    ASSERT_TRUE(desktop.screenCapture().selectRegion(pngOf(picture)));
    time.executor.runUntilIdle();
    ASSERT_TRUE(pinned);
    ASSERT_EQ(pins->activeCount(), 1);
    cvn::PinPanelView& view = viewOf(*pins->pins().front());
    EXPECT_EQ(view.size(), QSize(360, 240 + 34));
    EXPECT_EQ(view.pictureRect(), QRect(0, 34, 360, 240));
    const QImage shown = view.grab().toImage();
    for (QPoint at : {QPoint(24 + 18, 200), QPoint(24 + 2 * 54 + 18, 150), QPoint(300, 60)})
        EXPECT_LE(test::colourDistance(shown.pixelColor(at + QPoint(0, 34)), picture.pixelColor(at)), 6)
            << at.x() << ", " << at.y();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "the capture's file is gone";

    // A file that is not a picture opens nothing.
    pins->captureAndPinInteractive([&](bool done) { pinned = done; });
    time.executor.runUntilIdle();
    ASSERT_TRUE(desktop.screenCapture().selectRegion("\x89PNG but not really"));
    time.executor.runUntilIdle();
    EXPECT_FALSE(pinned);
    EXPECT_EQ(pins->activeCount(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(PinPanelView, WithoutACompositorTheSliderIsDisabledAndSaysWhyAndThePinIsShaped) {
    PinPanel& pin = open();
    cvn::PinPanelView& view = viewOf(pin);
    windowSystem.setCompositing(false);
    EXPECT_FALSE(view.slider().isEnabled());
    EXPECT_EQ(view.slider().toolTip().toStdString(), "Translucency needs a compositing manager");
    EXPECT_TRUE(view.isShaped());
    EXPECT_FALSE(view.mask().contains(QPoint(0, 0))) << "the rounded corner passes what lies below";
    EXPECT_TRUE(view.mask().contains(view.rect().center()));
    EXPECT_TRUE(test::onlyOpaqueOrClear(view.render(view.look())));
    windowSystem.setCompositing(true);
    EXPECT_TRUE(view.slider().isEnabled());
    EXPECT_TRUE(view.slider().toolTip().isEmpty());
}

// ---- The dimmer's panels --------------------------------------------------------------------------------------

TEST_F(PinPanelView, TheDimmersPanelLetsEveryClickThroughAndLeavesItsHoleClear) {
    auto overlays = dimmerOverlays();
    DimmerOverlay& overlay = overlays->at(0);
    DimmerOverlayView* view = dimmerView();
    ASSERT_NE(view, nullptr);
    overlay.panel().setFrame({{0, 0}, {1440, 900}});
    overlay.setShape({0.38, Rect{{100, 100}, {800, 600}}, 12});
    overlay.panel().orderFront();
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 1440, 900));
    const QImage drawn = view->render(view->look());
    EXPECT_EQ(drawn.pixelColor(500, 400).alpha(), 0) << "the hole";
    EXPECT_NEAR(drawn.pixelColor(50, 50).alpha(), 0.38 * 255, 1.5) << "black at the dimmer's opacity";
    EXPECT_EQ(drawn.pixelColor(50, 50).red(), 0);
    EXPECT_EQ(drawn.pixelColor(101, 101).alpha(), drawn.pixelColor(50, 50).alpha()) << "a rounded corner";

    // Without a compositor it draws nothing at all, never opaque black.
    windowSystem.setCompositing(false);
    EXPECT_EQ(view->render(view->look()).pixelColor(50, 50).alpha(), 0);
}

TEST_F(PinPanelView, TheDimmerIsRaisedWhenItAppearsButNeverAboveAPinShownLater) {
    auto overlays = dimmerOverlays();
    DimmerOverlay& overlay = overlays->at(0);
    overlay.panel().setFrame({{0, 0}, {1440, 900}});
    overlay.panel().orderFront();
    ASSERT_FALSE(windowSystem.raised.empty()) << "raised as it appears";
    cvn::PinPanelView& pin = viewOf(open());
    EXPECT_EQ(windowSystem.raised.back(), pin.winId()) << "the pin shown later goes over it";

    // The dimmer's refreshes move its hole but raise nothing.
    windowSystem.raised.clear();
    for (int i = 0; i < 5; ++i) {
        overlay.setShape({0.38, Rect{{100.0 + i, 100}, {800, 600}}, 12});
        overlay.panel().orderFront();
    }
    EXPECT_TRUE(windowSystem.raised.empty());
    ASSERT_EQ(stack.order().size(), 2u);
}

// ---- Pictures ---------------------------------------------------------------------------------------------------

// A desktop with two windows, the focused one at (100, 100, 800, 600).
QImage desktopPicture(ColorScheme scheme) {
    QImage image = test::backdrop(QSize(1440, 900), scheme);
    QPainter painter(&image);
    auto window = [&](QRect frame, const char* title) {
        painter.fillRect(frame, CVNTheme::surfaceBackground(scheme));
        painter.fillRect(QRect(frame.topLeft(), QSize(frame.width(), 28)), CVNTheme::borderColor(scheme));
        painter.setPen(CVNTheme::primaryLabel(scheme));
        painter.setFont(kitFont(12, FontWeight::semibold));
        painter.drawText(frame.adjusted(12, 0, 0, 0).topLeft() + QPoint(0, 19), title);
        painter.setFont(kitFont(12));
        for (int line = 0; line < 12; ++line)
            painter.drawText(frame.topLeft() + QPoint(16, 60 + 26 * line), "Lorem ipsum dolor sit amet, consectetur");
    };
    window(QRect(840, 300, 560, 480), "Mail");
    window(QRect(100, 100, 800, 600), "Editor");
    return image;
}

TEST_F(PinPanelView, Pictures) {
    struct Language {
        std::string name;
        AppLanguage language;
        std::string dimmerTitle, on;
    };
    const std::vector<Language> languages = {{"en", AppLanguage::en, "Cinematic Focus Dimmer", "ON"},
                                             {"tr", AppLanguage::tr, "Sinematik Odak Karartma", "ON"}};
    // The notice over the desktop as it is: the dimmer's without a compositor, or its ON over the dimmed one.
    auto withNotice = [&](QImage screen, ColorScheme scheme, const std::string& title, const std::string& subtitle) {
        HudNotice notice(time.executor, screens);
        HudPillView pill(notice, windowSystem, stack);
        test::applyPanelScheme(pill, scheme);
        notice.show(title, subtitle, std::string("circle.lefthalf.filled.righthalf.striped.horizontal"), false);
        time.executor.advance(std::chrono::milliseconds(200));
        const QImage drawn = pill.grab().toImage();
        QPainter painter(&screen);
        painter.drawImage(QPoint((1440 - drawn.width()) / 2, 4), drawn);
        return screen;
    };
    for (bool compositing : {true, false}) {
        windowSystem.setCompositing(compositing);
        const std::string mode = compositing ? "translucent" : "shaped";
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (const Language& l : languages) {
                const std::string suffix = l.name + "-" + test::schemeName(scheme) + "-" + mode;
                language.setLanguage(l.language);
                PinPanel& pin = open();
                if (l.name == "tr") pin.toggleGhost();
                cvn::PinPanelView& view = viewOf(pin);
                test::applyPanelScheme(view, scheme);
                const QImage card = view.grab().toImage();
                test::saveImage(
                    test::over(
                        card,
                        test::backdrop(card.size() + QSize(48, 48), scheme).copy(24, 24, card.width(), card.height())),
                    "pin-" + suffix);
                EXPECT_EQ(card.pixelColor(0, 0).alpha(), 0) << "the rounded corner, " << suffix;
                pins->closeAll();

                if (!compositing) {
                    // The dimmer does not show without one; it says why.
                    const std::string why = language.t("notice.dimmerNeedsCompositor");
                    test::saveImage(withNotice(desktopPicture(scheme), scheme, l.dimmerTitle, why), "dimmer-" + suffix);
                    continue;
                }
                auto overlays = dimmerOverlays();
                DimmerOverlay& overlay = overlays->at(0);
                overlay.panel().setFrame({{0, 0}, {1440, 900}});
                overlay.setShape({0.38, Rect{{100, 100}, {800, 600}}, 12});
                DimmerOverlayView* dimmer = dimmerView();
                ASSERT_NE(dimmer, nullptr);
                const QImage screen = withNotice(test::over(dimmer->render(dimmer->look()), desktopPicture(scheme)),
                                                 scheme, l.dimmerTitle, l.on);
                test::saveImage(screen, "dimmer-" + suffix);
                const QImage plain = desktopPicture(scheme);
                EXPECT_LE(test::colourDistance(screen.pixelColor(500, 400), plain.pixelColor(500, 400)), 2)
                    << "the focused window at full brightness";
                // The rest at 62 % of its brightness.
                for (QPoint at : {QPoint(1200, 600), QPoint(40, 800), QPoint(1000, 150)})
                    EXPECT_NEAR(screen.pixelColor(at).value(), plain.pixelColor(at).value() * 0.62, 2.5)
                        << at.x() << ", " << at.y() << " " << suffix;
            }
        }
    }
}

}  // namespace
}  // namespace cvn
