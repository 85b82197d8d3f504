// The floating menus page of the program for real, in a private X session with openbox: the state with every Linux
// backend (the X11 input tap among them), the program's own panels and its own-window input, the page in a window,
// and a plain test client of another connection that records the keys it gets. xdotool clicks the recorder and
// presses the chords as a person would: the chord is stored and reaches no window, Escape leaves a second recording,
// and the stored chord then opens the radial menu under the pointer without taking the focus.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"
#include "Corvane/App/Pages/FloatingMenusPageModel.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Panels/RadialMenuView.hpp"
#include "Corvane/Qt/OwnWindowInput.hpp"
#include "Corvane/Windows/FloatingMenusView.hpp"
#include "KeyWatchWindow.hpp"
#include "PanelDesktopSupport.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
using test::run;

constexpr std::uint16_t kKeyG = 5, kKeyK = 40;
constexpr std::uint8_t kKXKeycode = KEY_K + 8;
const CVNModifierFlags kCtrlAlt = CVNModifierFlags::command | CVNModifierFlags::option;

RadialMenuView* radial() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* view = dynamic_cast<RadialMenuView*>(widget)) return view;
    return nullptr;
}
bool radialShown() {
    RadialMenuView* view = radial();
    return view && view->isVisible();
}

class FloatingMenus : public ::testing::Test {
protected:
    void SetUp() override {
        test::qtApp();
        session_ = std::make_unique<test::PanelDesktopSession>();
        session().open([](CVNConfiguration& c) {
            c.preferences.hasCompletedOnboarding = true;
            c.floatingMenuConfig.radialMenuEnabled = true;
            c.floatingMenuConfig.radialSectors = FloatingMenuConfig::defaultRadialSectors();
            c.floatingMenuConfig.radialMenuShortcut = {kKeyG, kCtrlAlt, "G", KeyPressMode::singlePress};
        });
        if (HasFatalFailure()) return;
        ownInput = OwnWindowInput::install(test::qtApp(), session().state);
        twin = std::make_unique<FloatingMenusPageModel>(*session().state);
        window = std::make_unique<QWidget>();
        window->setWindowTitle("Floating menus page");
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new FloatingMenusView(*twin);
        layout->addWidget(page);
        window->setGeometry(1000, 60, 860, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        if (radialShown()) run("xdotool mousemove 2900 400 click 1");
        window.reset();
        twin.reset();
        ownInput.reset();
        session_.reset();
    }
    ShortcutRecorderView& recorder() { return *page->recorder(); }
    KeyboardShortcutSpec stored() const { return session().store->configuration().floatingMenuConfig.radialMenuShortcut; }
    bool tapHoldsTheKeyboard() const {
        auto interest = session().state->eventTapManager().currentInterest();
        return std::find(interest.begin(), interest.end(), InterestItem::wholeKeyboard()) != interest.end();
    }
    void clickRecorder() {
        QWidget& top = *recorder().window();
        const QPoint middle = recorder().mapTo(&top, recorder().rect().center());
        ASSERT_EQ(test::runProgram({"xdotool", "mousemove", "--window", std::to_string(top.winId()),
                                    std::to_string(middle.x()), std::to_string(middle.y()), "click", "1"}),
                  0);
        ASSERT_TRUE(processEventsUntil([&] { return recorder().model().isRecording(); })) << "the click listens";
    }
    void activate(std::uint32_t id) {
        test::requestActivation(*session().x, id);
        ASSERT_TRUE(processEventsUntil([&] { return session().activeWindow() == id; }));
    }

    // Made once the application object exists: its executor needs one.
    std::unique_ptr<test::PanelDesktopSession> session_;
    test::PanelDesktopSession& session() const { return *session_; }
    std::unique_ptr<QObject> ownInput;
    std::unique_ptr<FloatingMenusPageModel> twin;
    std::unique_ptr<QWidget> window;
    FloatingMenusView* page = nullptr;
};

TEST_F(FloatingMenus, TheRecordedChordReachesNoWindowAndThenOpensTheRadialMenuUnderThePointer) {
    test::TestWindow client;
    client.activate();
    EXPECT_EQ(recorder().text(), "Ctrl+Alt+G");

    // Record Ctrl+Alt+K while the client has the focus: the tap takes it for the recorder alone.
    clickRecorder();
    EXPECT_TRUE(tapHoldsTheKeyboard());
    activate(client.id());
    client.clear();
    ASSERT_EQ(test::runProgram({"xdotool", "key", "ctrl+alt+k"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return stored().keyCode == kKeyK; }, 10s));
    EXPECT_EQ(stored(), (KeyboardShortcutSpec{kKeyK, kCtrlAlt, "K", KeyPressMode::singlePress}));
    EXPECT_FALSE(recorder().model().isRecording());
    EXPECT_FALSE(tapHoldsTheKeyboard());
    client.settle();  // the marker after the chord arrives, so the chord would have by now
    EXPECT_FALSE(client.got(XCB_KEY_PRESS, kKXKeycode)) << "the client got the recorded chord";
    EXPECT_FALSE(radialShown()) << "no rule fired while recording";
    processEventsUntil([] { return false; }, 200ms);
    EXPECT_EQ(recorder().text(), "Ctrl+Alt+K");
    std::printf("picture: %s\n", test::saveRootCrop(*session().x, window->frameGeometry(),
                                                     std::string("floating-menus-page-") +
                                                         (test::composited() ? "composited" : "plain"),
                                                     0)
                                     .c_str());

    // A second recording left with Escape keeps the chord.
    clickRecorder();
    ASSERT_EQ(test::runProgram({"xdotool", "key", "Escape"}), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !recorder().model().isRecording(); }, 10s));
    EXPECT_EQ(stored(), (KeyboardShortcutSpec{kKeyK, kCtrlAlt, "K", KeyPressMode::singlePress}));
    EXPECT_FALSE(tapHoldsTheKeyboard());

    // The stored chord opens the menu under the pointer, over the client, which keeps the focus.
    activate(client.id());
    run("xdotool mousemove 600 420");
    ASSERT_EQ(test::runProgram({"xdotool", "key", "ctrl+alt+k"}), 0);
    ASSERT_TRUE(processEventsUntil([] { return radialShown(); }, 10s)) << "the chord opens the menu";
    EXPECT_TRUE(processEventsUntil([] { return radial()->geometry() == QRect(600 - 170, 420 - 170, 340, 340); }, 5s))
        << "centred on the pointer";
    EXPECT_TRUE(processEventsUntil(
        [] { return run("xwininfo -id " + std::to_string(radial()->winId())).find("IsViewable") != std::string::npos; },
        5s))
        << "its window is mapped";
    processEventsUntil([] { return false; }, 400ms);
    EXPECT_EQ(session().activeWindow(), client.id()) << "the menu never takes the focus";
    std::printf("picture: %s\n",
                test::saveRootCrop(*session().x, radial()->geometry(),
                                   std::string("floating-menus-radial-") + (test::composited() ? "composited" : "plain"))
                    .c_str());
    // Escape pressed over the client is the client's, not the menu's.
    ASSERT_EQ(test::runProgram({"xdotool", "key", "Escape"}), 0);
    processEventsUntil([] { return false; }, 300ms);
    EXPECT_TRUE(radialShown());
    // A click elsewhere closes it.
    run("xdotool mousemove 2900 400 click 1");
    EXPECT_TRUE(processEventsUntil([] { return !radialShown(); }, 5s)) << "a click elsewhere closes it";
}

}  // namespace
}  // namespace cvn
