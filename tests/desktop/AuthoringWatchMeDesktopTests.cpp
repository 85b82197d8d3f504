// Runs inside tests/desktop/x-session: Watch Me as the program puts it together — the state with every Linux backend
// (the X11 tap), the tray in trayer and the main window — over a Qt window of another process. The tray's row opens
// the sheet; a chord pressed through the X server reaches the sheet as the tap's report (the tap holds the keyboard,
// so the sheet sees no key event); a click on "Sol Yarı" and on Save store the rule; with the main window closed
// the chord snaps the test window to the left half of its monitor. It runs with xcompmgr and without.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

// The panels' window system first: the session support reaches into it.
#include "Corvane/App/Panels/PanelWindowSystem.hpp"
#include "PanelDesktopSupport.hpp"

#include "CVNKit/Input/CGEventTapManager.hpp"
#include "CVNKit/Input/MacroRecorder.hpp"
#include "Corvane/App/Authoring/WatchMeFlow.hpp"
#include "Corvane/App/MenuBarController.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Authoring/MacroRecorderSheetView.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Qt/TrayIcon.hpp"
#include "Corvane/Windows/MainWindowView.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

// Counts the key events that reach a widget or anything inside it.
class KeyEventCounter : public QObject {
public:
    explicit KeyEventCounter(QWidget& watched) : watched_(watched) { qApp->installEventFilter(this); }
    ~KeyEventCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (widget && (widget == &watched_ || watched_.isAncestorOf(widget))) ++count;
        }
        return false;
    }

private:
    QWidget& watched_;
};

// A click on the middle of a widget through the X server, as a person clicks.
void click(QWidget& widget) {
    const QPoint middle = widget.mapToGlobal(widget.rect().center());
    ASSERT_EQ(test::runProgram({"xdotool", "mousemove", std::to_string(middle.x()), std::to_string(middle.y()),
                                "click", "1"}),
              0);
}

TEST(AuthoringWatchMe, TheTrayRowOpensTheSheetAChordAndSolYariMakeARuleAndTheChordSnapsTheWindow) {
    test::qtApp();
    test::PanelDesktopSession session;
    session.open([](CVNConfiguration& c) {
        c.rules.clear();
        c.snippets.clear();
        c.preferences.hasCompletedOnboarding = true;
    });
    AppState& state = *session.state;
    MainWindowModel windowModel(state, MainWindowActions{[] {}, [] { return QSystemTrayIcon::isSystemTrayAvailable(); }});
    MainWindowView window(windowModel);
    auto menu = std::make_shared<MenuBarController>(
        session.state, [] { MainWindowView::openMainWindow(); }, [] {});
    TrayIcon tray(*menu);
    tray.show();
    ASSERT_TRUE(processEventsUntil([&] { return tray.trayIcon().geometry().isValid(); }, 10s)) << "trayer embeds it";

    // The tray's menu, opened by a click on the icon, and its Watch Me row clicked.
    const QPoint icon = tray.trayIcon().geometry().center();
    ASSERT_EQ(test::runProgram({"xdotool", "mousemove", std::to_string(icon.x()), std::to_string(icon.y()), "click",
                                "1"}),
              0);
    ASSERT_TRUE(processEventsUntil([&] { return tray.menu().isVisible(); }, 10s));
    QAction* watchMe = nullptr;
    for (QAction* action : tray.menu().actions())
        if (action->text() == TrayIcon::menuText(state.language().t("menu.watchMe"))) watchMe = action;
    ASSERT_NE(watchMe, nullptr);
    QTest::qWait(200);  // the menu takes the pointer once it is mapped
    const QPoint row = tray.menu().mapToGlobal(tray.menu().actionGeometry(watchMe).center());
    ASSERT_EQ(test::runProgram({"xdotool", "mousemove", std::to_string(row.x()), std::to_string(row.y()), "click",
                                "1"}),
              0);

    ASSERT_TRUE(processEventsUntil(
        [&] { return window.isVisible() && window.sheet() && window.sheet()->isVisible(); }, 10s))
        << "the main window shows first, then the sheet";
    auto* sheet = qobject_cast<MacroRecorderSheetView*>(window.sheet());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == sheet; }, 10s)) << "the sheet is focused";
    ASSERT_TRUE(processEventsUntil([&] { return sheet->flow().isRecording(); }, 5s));
    auto interest = state.eventTapManager().currentInterest();
    EXPECT_NE(std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()), interest.end());
    test::saveArtefact(*sheet, "authoring", "desktop-watch-me-step1");

    {
        KeyEventCounter keys(*sheet);
        ASSERT_EQ(test::runProgram({"xdotool", "key", "ctrl+alt+k"}), 0);
        ASSERT_TRUE(processEventsUntil([&] { return sheet->shownStep() == 1; }, 10s));
        EXPECT_EQ(sheet->capturedTrigger(1)->text(), "Ctrl+Alt+K");
        QTest::qWait(300);  // a key event the X server still had to hand out would come now
        EXPECT_EQ(keys.count, 0) << "the tap held the keyboard: the sheet saw no key";
        EXPECT_EQ(QApplication::activeWindow(), sheet);
    }
    test::saveArtefact(*sheet, "authoring", "desktop-watch-me-step2");
    // As the screen shows it: the sheet over the main window, with a compositor and without.
    EXPECT_FALSE(test::saveRootCrop(*session.x, sheet->frameGeometry(),
                                    test::composited() ? "watch-me-over-the-main-window-composited"
                                                       : "watch-me-over-the-main-window")
                     .empty());

    click(*sheet->quickActionButtons()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->shownStep() == 2; }, 10s));
    EXPECT_FALSE(sheet->flow().isRecording());
    test::saveArtefact(*sheet, "authoring", "desktop-watch-me-step3");
    click(*sheet->saveButton());
    ASSERT_TRUE(processEventsUntil([&] { return window.sheet() == nullptr; }, 10s));
    EXPECT_FALSE(state.showMacroRecorderSheet());
    EXPECT_EQ(state.macroRecorder().phase(), MacroRecorder::Phase::idle());
    const TriggerRule& saved = session.store->configuration().rules.back();
    EXPECT_EQ(saved.name, "Ctrl+Alt+K \u2192 Snap: Left Half");

    // The main window closed (into the tray), the test window in front: the chord fills its monitor's left half.
    window.close();
    ASSERT_TRUE(processEventsUntil([&] { return !window.isVisible(); }));
    test::requestActivation(*session.x, session.window);
    ASSERT_TRUE(processEventsUntil([&] { return session.activeWindow() == session.window; }, 10s));
    const std::optional<QRect> expected = test::leftHalfOfLeftMonitor(session.ports->ports().displays,
                                                                      session.store->configuration().windowSnapConfig);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(processEventsUntil(
        [&] {
            test::runProgram({"xdotool", "key", "ctrl+alt+k"});
            return processEventsUntil([&] { return test::frameOf(*session.x, session.window) == *expected; }, 1s);
        },
        20s))
        << "the new rule snaps the window";
}

}  // namespace
}  // namespace cvn
