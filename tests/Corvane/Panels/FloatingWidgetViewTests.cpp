// The statistics widget's card offscreen on two screens, drawn from its twin on the simulated desktop: its place on
// A, the read-outs and bars as samples come, a drag that stays through later syncs, the buttons and the close
// button, accessible names and symbols, and pictures in both languages and schemes, with a compositor and without
// (artefacts/panels/widget-…).
#include "Corvane/Panels/FloatingWidgetView.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

class MadeWidget final : public FloatingWidgetController {
public:
    MadeWidget(Executor& executor, const ScreenProvider& screens, std::weak_ptr<AppState> state,
               PanelWindowSystem& windowSystem, PanelStack& stack)
        : twin(executor, screens, std::move(state)), view(twin, windowSystem, stack) {}
    void show() override { twin.show(); }
    void hide() override { twin.hide(); }

    FloatingWidget twin;
    FloatingWidgetView view;
};

struct FloatingWidgetViewTest : test::AppStateTest {
    test::FixedDisplays displays;
    std::unique_ptr<QtScreenProvider> screens;
    test::FakePanelWindowSystem windowSystem;
    PanelStack stack;
    MadeWidget* made = nullptr;

    void SetUp() override {
        test::qtApp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs on the two-screen offscreen configuration";
        screens = std::make_unique<QtScreenProvider>(displays);
        panels.widgetMaker = [this](std::weak_ptr<AppState> state) {
            auto widget = std::make_unique<MadeWidget>(executor, *screens, std::move(state), windowSystem, stack);
            made = widget.get();
            return widget;
        };
        makeStore();
        edit([](CVNConfiguration& c) { c.rules.clear(); });
        makeState();
        state->startServices();
        executor.runUntilIdle();
    }
    void TearDown() override {
        if (made) made->twin.hide();
        executor.runUntilIdle();
        test::AppStateTest::TearDown();
    }
    FloatingWidget& twin() { return made->twin; }
    FloatingWidgetView& view() { return made->view; }
    void enable(bool on = true) {
        edit([on](CVNConfiguration& c) { c.floatingMenuConfig.floatingWidgetEnabled = on; });
        executor.runUntilIdle();
        if (on) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
        }
    }
    // A press on the card's background, a move and a release, as a person drags it.
    void drag(QPoint from, QPoint by) {
        const QPoint global = view().mapToGlobal(from);
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, view().mapFromGlobal(at), at, Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&view(), &event);
        };
        send(QEvent::MouseButtonPress, global, Qt::LeftButton);
        send(QEvent::MouseMove, global + by / 2, Qt::LeftButton);
        send(QEvent::MouseMove, global + by, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, global + by, Qt::NoButton);
    }
};

TEST_F(FloatingWidgetViewTest, ItShowsInATopCornerOfAAtTheFloatingLevelWithoutTakingTheFocus) {
    enable();
    EXPECT_EQ(view().geometry(), QRect(1188, 24, 228, 158));
    EXPECT_TRUE(view().windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(view().windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(twin().panel().level(), PanelLevel::floating);
    ASSERT_FALSE(windowSystem.prepared.empty());
    EXPECT_EQ(windowSystem.prepared.back().hints,
              (PanelWindowHints{.type = PanelWindowType::utility, .aboveOthers = true, .allDesktops = true}));
}

TEST_F(FloatingWidgetViewTest, TheReadOutsAndBarsFollowTheSamples) {
    desktop.hostStatistics().setPhysicalMemory(0);
    enable();
    EXPECT_EQ(view().cpuValue().text(), "0%");
    EXPECT_EQ(view().memoryValue().text(), "0.0 / 0 GB");
    EXPECT_EQ(view().memoryBarValue(), 0) << "no total: an empty bar";
    desktop.hostStatistics().setPhysicalMemory(16ull << 30);
    desktop.hostStatistics().addTicks({.user = 30, .system = 7, .idle = 63, .nice = 0});
    executor.advance(1s);
    EXPECT_EQ(view().cpuValue().text(), "37%");
    EXPECT_EQ(view().memoryValue().text(), "4.0 / 16 GB");
    EXPECT_DOUBLE_EQ(view().cpuBarValue(), 0.37);
    EXPECT_DOUBLE_EQ(view().memoryBarValue(), 0.25);
}

TEST_F(FloatingWidgetViewTest, DraggedItStaysWhereItWasPutWhenAnySettingChanges) {
    enable();
    drag({100, 4}, {-400, 300});
    EXPECT_EQ(view().geometry(), QRect(788, 324, 228, 158));
    executor.advance(FloatingWidget::kDragSettle);
    // Window-system space: 900 − 324 − 158.
    EXPECT_EQ(store->configuration().floatingMenuConfig.floatingWidgetPosition, (Point{788, 418}));
    edit([](CVNConfiguration& c) { c.floatingMenuConfig.notchHoverDelayMs = 500; });
    executor.runUntilIdle();
    EXPECT_EQ(view().geometry(), QRect(788, 324, 228, 158));
}

TEST_F(FloatingWidgetViewTest, TheButtonsRunTheirCommandsAndTheCloseButtonHidesItAtTheNextSync) {
    enable();
    desktop.systemControls().takePerformed();
    QTest::mouseClick(&view().button(FloatingWidget::Button::volumeUp), Qt::LeftButton);
    QTest::mouseClick(&view().button(FloatingWidget::Button::playPause), Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.systemControls().takePerformed(),
              (std::vector<SystemControl>{SystemControl::volumeUp, SystemControl::playPause}));
    QTest::mouseClick(&view().closeButton(), Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_FALSE(view().isVisible());
    EXPECT_FALSE(store->configuration().floatingMenuConfig.floatingWidgetEnabled);
    EXPECT_EQ(store->configuration().floatingMenuConfig.floatingWidgetPosition, (Point{1188, 718}));
}

TEST_F(FloatingWidgetViewTest, EveryControlHasAnAccessibleNameAndEverySymbolShows) {
    enable();
    for (QAbstractButton* button : view().findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
    EXPECT_EQ(view().button(FloatingWidget::Button::volumeDown).accessibleName(), "Volume down");
    EXPECT_EQ(view().closeButton().accessibleName(), "Close the widget");
    EXPECT_EQ(view().accessibleName(), "Statistics widget");
    for (const char* symbol :
         {"speaker.wave.1.fill", "speaker.wave.3.fill", "playpause.fill", "circle.grid.cross", "xmark.circle.fill"})
        EXPECT_NE(SymbolIcons::resolve(symbol).source, SymbolIcons::Source::missing) << symbol;
    language.setLanguage(AppLanguage::tr);
    twin().show();
    EXPECT_EQ(view().button(FloatingWidget::Button::radialMenu).accessibleName(), "Radyal menü");
    EXPECT_EQ(view().closeButton().accessibleName(), "Widget'ı kapat");
}

TEST_F(FloatingWidgetViewTest, Pictures) {
    enable();
    desktop.hostStatistics().addTicks({.user = 30, .system = 7, .idle = 63, .nice = 0});
    executor.advance(1s);
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        language.setLanguage(lang);
        twin().show();
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            test::applyPanelScheme(view(), scheme);
            for (bool composited : {true, false}) {
                windowSystem.setCompositing(composited);
                const std::string suffix = std::string(lang == AppLanguage::tr ? "tr" : "en") + "-" +
                                           test::schemeName(scheme) + "-" + (composited ? "composited" : "plain");
                const QImage picture = view().grab().toImage();
                EXPECT_EQ(picture.size(), QSize(228, 158));
                test::saveImage(picture, "widget-" + suffix);
                test::saveImage(test::over(picture, test::backdrop(picture.size(), scheme)), "widget-" + suffix + "-over");
            }
        }
    }
    windowSystem.setCompositing(true);
}

}  // namespace
}  // namespace cvn
