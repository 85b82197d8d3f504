// The pinned screen references on the simulated desktop with a fake capture: sizing and placement by table, the
// private file of a capture gone on every path, the slider and the ghost lock, unlockAll, the count and its
// observers, and the tray's close row.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Corvane/App/AppDelegate.hpp"
#include "Corvane/App/MenuBarController.hpp"
#include "Corvane/App/Panels/DimmerPinsTestSupport.hpp"
#include "Corvane/App/Panels/PinGeometry.hpp"
#include "Corvane/App/Panels/PinSet.hpp"

namespace cvn {
namespace {

// The pins through the state, on two screens with A the main one.

struct PinnedReferences : test::PanelStateTest {
    std::vector<int> counts;
    ScopedObserver countObserver;
    std::vector<bool> completions;

    void SetUp() override {
        test::PanelStateTest::SetUp();
        screens.main = test::screenA();
        makeState();
        countObserver = panels.pins->observeActiveCount([this](int count) { counts.push_back(count); });
    }
    PinSet& pins() { return *panels.pins; }
    sim::SimulatedScreenCapture& capture() { return desktop.screenCapture(); }
    std::filesystem::path runtime() const { return folder / "runtime"; }
    bool runtimeHoldsPinFiles() const {
        for (const auto& entry : std::filesystem::directory_iterator(runtime()))
            if (entry.path().filename().string().rfind("cvn_pin_", 0) == 0) return true;
        return false;
    }
    void startCapture() {
        pins().captureAndPinInteractive([this](bool pinned) { completions.push_back(pinned); });
        time.executor.runUntilIdle();
        ASSERT_TRUE(capture().isCapturing());
    }
    // A capture the user completes with a picture of that size.
    PinPanel& pin(double width, double height) {
        const std::size_t before = pins().pins().size();
        startCapture();
        EXPECT_TRUE(capture().selectRegion(test::pictureBytes(width, height)));
        time.executor.runUntilIdle();
        EXPECT_EQ(pins().pins().size(), before + 1);
        return *pins().pins().back();
    }
};

// ---- Sizing and placement -------------------------------------------------------------------------------------

struct SizeCase {
    Size picture;
    Size panel;
};

TEST_F(PinnedReferences, SizingTable) {
    const std::vector<SizeCase> cases = {
        {{1040, 840}, {520, 454}},  // scaled by 0.5: a picture area of 520 × 420
        {{100, 50}, {240, 184}},    // at least 240 × 150 for the picture
        {{2000, 300}, {520, 184}},  // scaled by 0.26, the height held at 150
        {{400, 300}, {400, 334}},   // its own size
        {{520, 420}, {520, 454}},   // just fits
        {{0, 0}, {240, 184}},       // an empty picture gets the smallest pin
        {{300, 2100}, {240, 454}},  // tall: scaled by 0.2, the width held at 240
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture.width) + " x " + std::to_string(c.picture.height));
        const Size panel = PinSizing::panelSize(c.picture);
        EXPECT_NEAR(panel.width, c.panel.width, 1e-9);
        EXPECT_NEAR(panel.height, c.panel.height, 1e-9);
    }
}

TEST_F(PinnedReferences, PlacementTable) {
    const Rect usable{{0, 0}, {1440, 875}};
    struct Case {
        int open;
        Rect frame;
    };
    for (const Case& c :
         {Case{0, {{884, 385}, {520, 454}}}, Case{1, {{860, 361}, {520, 454}}}, Case{3, {{812, 313}, {520, 454}}}}) {
        SCOPED_TRACE(c.open);
        EXPECT_EQ(PinPlacement::frame(usable, {520, 454}, c.open), c.frame);
    }
    const PanelScreen b = test::screenB();
    EXPECT_EQ(PinPlacement::usableFrame(b, {test::screenA(), b}), b.usableFrame) << "the main screen";
    EXPECT_EQ(PinPlacement::usableFrame(std::nullopt, {test::screenA(), b}), test::screenA().usableFrame);
    EXPECT_EQ(PinPlacement::usableFrame(std::nullopt, {}), (Rect{{0, 0}, {1440, 900}}));
}

TEST_F(PinnedReferences, ACaptureGoesToAPrivateFileThatIsGoneOnceThePinIsOpen) {
    startCapture();
    ASSERT_EQ(capture().requests().size(), 1u);
    const std::filesystem::path file = capture().requests().back().path;
    EXPECT_EQ(capture().requests().back().destination, ScreenCaptureDestination::file);
    EXPECT_EQ(file.parent_path(), runtime()) << "in the session's runtime folder";
    EXPECT_EQ(file.filename().string().rfind("cvn_pin_", 0), 0u);
    EXPECT_EQ(file.extension(), ".png");

    ASSERT_TRUE(capture().selectRegion(test::pictureBytes(1040, 840)));
    // Written, before the capture's end is handled: private.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    time.executor.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(runtimeHoldsPinFiles());
    ASSERT_EQ(pins().activeCount(), 1);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(PinnedReferences, CancelledFailedAndUndecodableCapturesOpenNoPinAndLeaveNoFile) {
    struct Case {
        const char* description;
        std::function<bool(sim::SimulatedScreenCapture&)> user;
    };
    const std::vector<Case> cases = {
        {"Escape", [](sim::SimulatedScreenCapture& c) { return c.pressEscape(); }},
        {"a save that fails", [](sim::SimulatedScreenCapture& c) { return c.failToSave(1); }},
        {"a picture that does not decode", [](sim::SimulatedScreenCapture& c) { return c.selectRegion("not a png"); }},
        {"an empty file", [](sim::SimulatedScreenCapture& c) { return c.selectRegion(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        completions.clear();
        startCapture();
        ASSERT_TRUE(c.user(capture()));
        time.executor.runUntilIdle();
        EXPECT_EQ(completions, std::vector<bool>{false});
        EXPECT_EQ(pins().activeCount(), 0);
        EXPECT_FALSE(runtimeHoldsPinFiles());
    }
    // A desktop without a region selector: the same.
    completions.clear();
    capture().setCapabilities({.interactive = false});
    pins().captureAndPinInteractive([this](bool pinned) { completions.push_back(pinned); });
    time.executor.runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_TRUE(counts.empty()) << "the count never moved";
}

TEST_F(PinnedReferences, PinsOpenAtTheTopRightAndEachNextOneByTheNumberOpen) {
    // A: 1440 × 900, usable to 875 from its bottom; 36 in from the usable frame's top right, desktop space.
    PinPanel& first = pin(1040, 840);
    EXPECT_EQ(first.panel().frame(), (Rect{{884, 61}, {520, 454}}));
    EXPECT_EQ(first.panel().level(), PanelLevel::floating);
    EXPECT_TRUE(first.panel().isVisible());
    EXPECT_EQ(pin(100, 50).panel().frame(), (Rect{{1440 - 240 - 36 - 24, 61 + 24}, {240, 184}}));
    EXPECT_EQ(pin(2000, 300).panel().frame(), (Rect{{1440 - 520 - 36 - 48, 61 + 48}, {520, 184}}));

    // The first goes: the next is placed by the two still open.
    pins().close(pins().pins().front()->id());
    EXPECT_EQ(pin(1040, 840).panel().frame(), (Rect{{884 - 48, 61 + 48}, {520, 454}}));

    // On the main screen, whichever it is.
    screens.main = test::screenB();
    pins().closeAll();
    EXPECT_EQ(pin(400, 300).panel().frame(), (Rect{{3360 - 400 - 36, 36}, {400, 334}}));
}

TEST_F(PinnedReferences, TheSliderShowsNinetyFivePercentWhileThePinStaysOpaqueUntilItMoves) {
    PinPanel& shown = pin(400, 300);
    EXPECT_DOUBLE_EQ(shown.opacity(), 0.95);
    EXPECT_EQ(shown.percentText(), "95%");
    EXPECT_DOUBLE_EQ(shown.panel().alpha(), 1) << "opaque until the slider first moves";
    EXPECT_TRUE(shown.canBeTranslucent());

    struct Move {
        double to;
        double opacity;
        std::string percent;
    };
    for (const Move& m : {Move{0.5, 0.5, "50%"}, Move{0.29, 0.29, "29%"}, Move{0.2, 0.2, "20%"}, Move{0.05, 0.2, "20%"},
                          Move{1.0, 1.0, "100%"}, Move{1.7, 1.0, "100%"}, Move{0.57, 0.57, "57%"}}) {
        SCOPED_TRACE(m.to);
        shown.setOpacity(m.to);
        EXPECT_DOUBLE_EQ(shown.opacity(), m.opacity);
        EXPECT_EQ(shown.percentText(), m.percent);
        EXPECT_DOUBLE_EQ(shown.panel().alpha(), m.opacity);
    }

    windowSystem.setCompositing(false);
    EXPECT_FALSE(shown.canBeTranslucent()) << "no compositor: the slider can change nothing";
    EXPECT_EQ(shown.translucencyUnavailable(), "Translucency needs a compositing manager");
}

TEST_F(PinnedReferences, GhostModeLetsClicksThroughAndUnlockAllEndsThatWhileTheLockStaysClosed) {
    PinPanel& ghost = pin(400, 300);
    PinPanel& plain = pin(400, 300);
    EXPECT_FALSE(ghost.ghostMode());
    EXPECT_FALSE(ghost.isClickThrough());

    ghost.toggleGhost();
    EXPECT_TRUE(ghost.ghostMode());
    EXPECT_TRUE(ghost.isClickThrough());
    EXPECT_FALSE(plain.isClickThrough());

    pins().unlockAll();
    EXPECT_FALSE(ghost.isClickThrough()) << "clicks reach it again";
    EXPECT_TRUE(ghost.ghostMode()) << "the lock still shows closed (amber)";

    // The lock once: ghost mode off, no change in clicks; twice: on again.
    ghost.toggleGhost();
    EXPECT_FALSE(ghost.ghostMode());
    EXPECT_FALSE(ghost.isClickThrough());
    ghost.toggleGhost();
    EXPECT_TRUE(ghost.ghostMode());
    EXPECT_TRUE(ghost.isClickThrough());
    EXPECT_EQ(ghost.ghostLabel(), "Ghost Click-Through");
}

TEST_F(PinnedReferences, TheCountFollowsEveryOpenAndClose) {
    pin(400, 300);
    pin(400, 300);
    PinPanel& third = pin(400, 300);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));

    // Its own close button: once the click is over.
    third.close();
    EXPECT_EQ(pins().activeCount(), 3);
    time.executor.runUntilIdle();
    EXPECT_EQ(pins().activeCount(), 2);
    pins().close(Uuid::random());
    pins().closeAll();
    EXPECT_EQ(pins().activeCount(), 0);
    pins().closeAll();
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 2, 0})) << "only changes are told";
    EXPECT_EQ(state->pinnedReferenceController().activeCount(), 0);
}

TEST_F(PinnedReferences, TheTraysCloseRowAppearsOnlyWithPins) {
    AppDelegate delegate(state);
    delegate.applicationDidFinishLaunching([] {}, [] {});
    time.executor.runUntilIdle();
    MenuBarController& menu = *delegate.menuBarController();
    EXPECT_EQ(menu.menu().row(MenuAction::closeAllPins), nullptr);

    menu.perform(MenuAction::pinReference);
    time.executor.runUntilIdle();
    ASSERT_TRUE(capture().pressEscape());
    time.executor.runUntilIdle();
    EXPECT_EQ(menu.menu().row(MenuAction::closeAllPins), nullptr) << "a cancelled capture adds no row";

    menu.perform(MenuAction::pinReference);
    time.executor.runUntilIdle();
    ASSERT_TRUE(capture().selectRegion(test::pictureBytes(640, 480)));
    time.executor.runUntilIdle();
    ASSERT_EQ(pins().activeCount(), 1);
    ASSERT_NE(menu.menu().row(MenuAction::closeAllPins), nullptr);
    EXPECT_EQ(menu.menu().row(MenuAction::closeAllPins)->title, "Close Pinned References");

    menu.perform(MenuAction::closeAllPins);
    EXPECT_EQ(pins().activeCount(), 0);
    EXPECT_EQ(menu.menu().row(MenuAction::closeAllPins), nullptr);
}

TEST_F(PinnedReferences, ThePinsGoneACaptureThatEndsLaterDoesNothingAndLeavesNoFile) {
    startCapture();
    const std::filesystem::path file = capture().requests().back().path;
    state.reset();  // the pins with it; their capture on the screen is cancelled
    time.executor.runUntilIdle();
    EXPECT_FALSE(capture().isCapturing());
    EXPECT_FALSE(capture().selectRegion(test::pictureBytes(400, 300)));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace cvn
