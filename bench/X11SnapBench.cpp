// From a chord to the window at its new frame: ⌃⌥← and ⌃⌥→ posted through XTest by another client, caught by the
// real X11 tap and its rule callback, the snap engine (over the real workspace, which names the application in
// front) moving the focused window through the EWMH windows backend and the window manager, until the snap has
// returned on the main queue and the X server has the window at the left or right half of the screen. Two windows:
// a plain one, whose frame lands exactly, and an xterm, which sizes itself in character cells (its half is the one
// the cells allow, at the half's origin). Runs on an Xvfb and an openbox of its own; skips, saying why, where one cannot start.
#include <benchmark/benchmark.h>
#include <linux/input-event-codes.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "CVNKit/Actions/Windows/SnapEngine.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "CVNKit/Input/CGEventTapManager.hpp"
#include "Platform/Linux/Common/UnavailablePorts.hpp"
#include "Platform/Linux/X11/X11Accessibility.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11Geometry.hpp"
#include "Platform/Linux/X11/X11InputTap.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "tests/desktop/X11WindowFixtures.hpp"
#include "tests/desktop/XSessionSupport.hpp"
#include "tests/desktop/XTapFixtures.hpp"

namespace {

using namespace cvn;
using namespace cvn::linux_backend;
using namespace std::chrono_literals;

constexpr std::uint16_t kLeftArrow = 123, kRightArrow = 124;

// openbox with no key chords of its own, stopped with the session.
class WindowManager {
public:
    explicit WindowManager(const std::string& display) {
        folder_ = std::filesystem::temp_directory_path() / ("cvn-snap-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "rc.xml")
            << "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><focus><focusNew>yes</focusNew></focus>"
               "<desktops><number>1</number></desktops><keyboard></keyboard></openbox_config>";
        std::string config = (folder_ / "rc.xml").string(), displayVariable = "DISPLAY=" + display,
                    home = "HOME=" + folder_.string();  // so it writes nothing into the real home folder
        const char* argv[] = {"openbox", "--config-file", config.c_str(), nullptr};
        const char* envp[] = {displayVariable.c_str(), home.c_str(), "PATH=/usr/bin:/bin", nullptr};
        if (::posix_spawnp(&pid_, "openbox", nullptr, nullptr, const_cast<char* const*>(argv),
                           const_cast<char* const*>(envp)) != 0)
            pid_ = -1;
    }
    ~WindowManager() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(folder_);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    std::filesystem::path folder_;
};

TriggerRule chordRule(std::string name, std::uint16_t key, CVNModifierFlags modifiers) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.trigger = TriggerKind::keyboardShortcut({key, modifiers, rule.name, KeyPressMode::singlePress});
    return rule;
}

struct Session {
    std::unique_ptr<test::PrivateXServer> server = std::make_unique<test::PrivateXServer>();
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<test::Xterm> terminal;
    std::unique_ptr<XcbConnection> user;  // the window's owner, the chord's poster and the watcher of the result
    std::unique_ptr<SerialQueue> main = std::make_unique<SerialQueue>("com.corvane.bench.main");
    std::unique_ptr<X11Accessibility> accessibility;
    std::unique_ptr<X11Displays> displays;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<SnapEngine> engine;
    VirtualClock clock;
    ManualExecutor tapExecutor{clock};
    ManualExecutor ticks{clock};
    std::unique_ptr<X11InputTap> tap;
    std::shared_ptr<CGEventTapManager> tapManager;
    std::atomic<int> snaps{0};  // snaps that have returned on the main queue
    XWindow plain = 0, xterm = 0;
    Rect screen;
    std::string skipReason;

    Session() { skipReason = start(); }
    ~Session() {
        tapManager.reset();
        tap.reset();
        main->sync([this] {
            engine.reset();
            workspace.reset();
        });
        accessibility.reset();
        displays.reset();
        main.reset();
        terminal.reset();
        user.reset();
        windowManager.reset();
    }

    std::string start() {
        if (!server->display()) return "no X server of its own: " + server->failure();
        MapEnvironment env{{"DISPLAY", *server->display()}};
        auto opened = XcbConnection::open(env);
        if (!opened) return "cannot reach its X server: " + opened.error().description;
        user = std::move(opened).value();
        windowManager = std::make_unique<WindowManager>(*server->display());
        if (!windowManager->started()) return "openbox could not be started";
        if (!waitUntil([&] { return user->property32(user->root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW"); }, 10s))
            return "openbox did not come up";
        if (!windowManagerTakesWindows()) return "openbox takes no windows";
        auto windows = X11Accessibility::open(*main, env, makeUnavailableAccessibility("not in the benchmark"));
        if (!windows) return "no windows: " + windows.error().description;
        accessibility = std::move(windows).value();
        auto monitors = X11Displays::open(*main, env);
        if (!monitors) return "no displays: " + monitors.error().description;
        displays = std::move(monitors).value();
        workspace = X11Workspace::start(*main, env);
        engine = std::make_unique<SnapEngine>(*accessibility, *workspace, *displays);
        WindowSnapConfig config;
        config.gapPadding = 0;
        config.outerPadding = 0;
        engine->updateConfig(config, {});
        auto screens = displays->screens();
        if (screens.empty()) return "no monitor";
        screen = screens.front().visibleFrame;

        auto input = X11InputTap::open(env);
        if (!input) return "no tap: " + input.error().description;
        tap = std::move(input).value();
        CGEventTapManager::Callbacks callbacks([this](const TriggerRule& rule) {
            SnapLayout layout = rule.name == "left" ? SnapLayout::leftHalf : SnapLayout::rightHalf;
            main->post([this, layout] {
                engine->snapFocusedWindow(layout);
                ++snaps;
            });
        });
        tapManager = CGEventTapManager::create({*tap, tapExecutor, clock, &ticks}, callbacks);
        if (!tapManager->start()) return "the tap did not start";
        const auto chord = CVNModifierFlags::control | CVNModifierFlags::option;
        tapManager->updateRules({chordRule("left", kLeftArrow, chord), chordRule("right", kRightArrow, chord)});
        if (!tapManager->status().refused.empty()) return "the chords were refused";

        plain = test::makePlainWindow(*user, test::PlainWindowSpec{});
        if (!test::waitManaged(*user, plain)) return "the window manager did not take the window";
        terminal = std::make_unique<test::Xterm>(
            std::vector<std::string>{"-geometry", "80x24+100+100", "-e", "sleep", "100000"},
            std::vector<std::string>{"DISPLAY=" + *server->display(), "PATH=/usr/bin:/bin",
                                     "HOME=" + std::filesystem::temp_directory_path().string()});
        xterm = terminal->window(*user);
        if (!xterm) return "the xterm did not appear";
        // openbox gives a new window the focus once it has mapped it: that must be over before the benchmark chooses
        // which window is in front.
        if (!waitUntil([&] { return user->activeWindow() == xterm; }, 5s)) return "the xterm was not given the focus";
        return {};
    }
    // openbox names itself before it has finished starting, and a window mapped meanwhile may stay unmanaged or be
    // placed again later: a window of its own, mapped again until it is managed, says it has.
    bool windowManagerTakesWindows() {
        xcb_connection_t* c = user->raw();
        test::PlainWindowSpec spec;
        spec.title = "probe";
        XWindow probe = test::makePlainWindow(*user, spec);
        bool managed = false;
        for (int attempt = 0; attempt < 10 && !managed; ++attempt) {
            managed = test::waitManaged(*user, probe, 500ms);
            if (!managed) {
                xcb_unmap_window(c, probe);
                xcb_map_window(c, probe);
                xcb_flush(c);
            }
        }
        xcb_destroy_window(c, probe);
        xcb_flush(c);
        return managed && waitUntil([&] {
            auto list = user->clientList();
            return std::find(list.begin(), list.end(), probe) == list.end();
        }, 5s);
    }
    template <class F>
    static bool waitUntil(F&& condition, std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
    bool activate(XWindow window) {
        test::requestActivation(*user, window);
        return waitUntil([&] { return user->activeWindow() == window; }, 5s);
    }

    void chord(std::uint8_t key) {
        const std::uint8_t super = KEY_LEFTMETA + 8, alt = KEY_LEFTALT + 8;
        xcb_connection_t* c = user->raw();
        for (std::uint8_t k : {super, alt, key})
            xcb_test_fake_input(c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (std::uint8_t k : {key, alt, super})
            xcb_test_fake_input(c, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    }
    FrameExtents extents(XWindow window) {
        return X11Geometry::frameExtents(
            user->property32(window, "_NET_FRAME_EXTENTS", "CARDINAL").value_or(std::vector<std::uint32_t>{}));
    }
    Rect outerFrame(XWindow window) {
        return X11Geometry::outerFrame(readClientArea(*user, window).value_or(Rect{}), extents(window));
    }
    // The frame the window takes for a target: the xterm's size in whole character cells, at the target's origin.
    Rect allowedFrame(XWindow window, const Rect& target) {
        Rect client = X11Geometry::clientFrame(target, extents(window));
        client.size = X11Geometry::allowedClientSize(
            client.size, X11Geometry::sizeHints(user->property32(window, "WM_NORMAL_HINTS", "WM_SIZE_HINTS")
                                                    .value_or(std::vector<std::uint32_t>{})));
        return X11Geometry::outerFrame(client, extents(window));
    }
};

Session& session() {
    static Session shared;
    return shared;
}

void chordToMoved(benchmark::State& state, bool terminal) {
    Session& s = session();
    if (!s.skipReason.empty()) {
        state.SkipWithError(s.skipReason.c_str());
        return;
    }
    const XWindow window = terminal ? s.xterm : s.plain;
    if (!s.activate(window)) {
        state.SkipWithError("the window did not become active");
        return;
    }
    // The usable frame's halves, in event space (one monitor, no dock: the same as the root's).
    const double half = s.screen.width() / 2;
    const Rect left{{0, 0}, {half, s.screen.height()}}, right{{half, 0}, {half, s.screen.height()}};
    bool toLeft = true;
    for (auto _ : state) {
        const int before = s.snaps.load();
        s.chord(toLeft ? KEY_LEFT + 8 : KEY_RIGHT + 8);
        const Rect target = s.allowedFrame(window, toLeft ? left : right);
        if (!Session::waitUntil([&] { return s.snaps.load() > before && s.outerFrame(window) == target; }, 5s)) {
            const Rect at = s.outerFrame(window);
            std::string where = "the window did not reach its new frame: it is at " + std::to_string(at.minX()) + "," +
                                std::to_string(at.minY()) + " " + std::to_string(at.width()) + "x" +
                                std::to_string(at.height());
            state.SkipWithError(where.c_str());
            return;
        }
        toLeft = !toLeft;
    }
}

void chordToMovedPlainWindow(benchmark::State& state) {
    chordToMoved(state, false);
}
void chordToMovedXterm(benchmark::State& state) {
    chordToMoved(state, true);
}
BENCHMARK(chordToMovedPlainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(chordToMovedXterm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
