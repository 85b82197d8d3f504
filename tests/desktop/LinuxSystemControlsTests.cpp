// Runs inside tests/desktop/x-session and, within it, tests/desktop/secret-session --no-keyring: a private Xvfb with
// openbox and a private session bus. Each test starts what it talks to: a PulseAudio server with a null sink, MPRIS
// players, a logind stand-in on the private bus in place of the system bus, and a screen saver.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/VirtualClock.hpp"
#include "FakeDBusService.hpp"
#include "Platform/Linux/Common/LinuxSystemControls.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "PrivateSoundServer.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;
using test::FakeDBusService;

std::string sessionBus() {
    return Environment::process().get("DBUS_SESSION_BUS_ADDRESS").value_or("");
}

// The session of the test: its display and its private bus, which also stands in for the system bus.
MapEnvironment sessionEnvironment() {
    MapEnvironment env;
    if (auto display = Environment::process().get("DISPLAY")) env.set("DISPLAY", *display);
    env.set("DBUS_SESSION_BUS_ADDRESS", sessionBus());
    env.set("DBUS_SYSTEM_BUS_ADDRESS", sessionBus());
    return env;
}

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Performs a control that must succeed.
void perform(LinuxSystemControls& controls, SystemControl control) {
    Status status = controls.perform(control);
    EXPECT_TRUE(status) << status.error().description;
}

struct SessionCheck : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(Environment::process().get("CVN_SECRET_SESSION").value_or("(none)"), "no-keyring")
            << "run through tests/desktop/secret-session --no-keyring";
        ASSERT_TRUE(Environment::process().get("DISPLAY")) << "run through tests/desktop/x-session";
    }
};

// ---- Volume ----------------------------------------------------------------------------------------------------

struct SinkState {
    std::vector<long> volumes;  // one a channel
    bool muted = false;
};

// What pactl says of the null sink.
SinkState readSink(test::PrivateSoundServer& server) {
    auto run = [&](const std::string& what) {
        std::string command = "pactl --server=" + server.address() + " " + what + " test";
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            ::pclose(pipe);
        }
        return out;
    };
    SinkState state;
    std::string volume = run("get-sink-volume");
    static const std::regex channel(R"(: (\d+) /)");
    for (std::sregex_iterator it(volume.begin(), volume.end(), channel), end; it != end; ++it)
        state.volumes.push_back(std::stol((*it)[1]));
    state.muted = run("get-sink-mute").find("yes") != std::string::npos;
    return state;
}

struct Volume : SessionCheck {
    test::PrivateSoundServer server;
    std::unique_ptr<LinuxSystemControls> controls;

    void SetUp() override {
        SessionCheck::SetUp();
        ASSERT_TRUE(server.ready());
        controls = std::make_unique<LinuxSystemControls>(sessionEnvironment(),
                                                         LinuxSystemControlsOptions{.soundServer = server.address()});
    }
    void setVolume(const std::string& value) { ASSERT_EQ(server.pactl({"set-sink-volume", "test", value}), 0); }
    std::vector<long> both(long value) { return {value, value}; }
};

TEST_F(Volume, UpAndDownStepBySixteenthsOfFullAndNeverPastIt) {
    setVolume("32768");  // half
    perform(*controls, SystemControl::volumeUp);
    EXPECT_EQ(readSink(server).volumes, both(32768 + 4096));
    perform(*controls, SystemControl::volumeDown);
    perform(*controls, SystemControl::volumeDown);
    EXPECT_EQ(readSink(server).volumes, both(32768 - 4096));

    setVolume("63000");
    perform(*controls, SystemControl::volumeUp);
    EXPECT_EQ(readSink(server).volumes, both(65536)) << "up stops at full";
    setVolume("98304");  // raised to 150% by the user
    perform(*controls, SystemControl::volumeUp);
    EXPECT_EQ(readSink(server).volumes, both(98304)) << "the key never lowers a volume past full";
    setVolume("2000");
    perform(*controls, SystemControl::volumeDown);
    EXPECT_EQ(readSink(server).volumes, both(0));
}

TEST_F(Volume, TheBalanceOfTheChannelsIsKept) {
    ASSERT_EQ(server.pactl({"set-sink-volume", "test", "20000", "40000"}), 0);
    perform(*controls, SystemControl::volumeUp);
    auto volumes = readSink(server).volumes;
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[1], 40000 + 4096);
    EXPECT_NEAR(volumes[0], 20000 + 2048, 2) << "the quieter channel grows in proportion";
}

TEST_F(Volume, MuteTogglesAndUpUnmutes) {
    setVolume("32768");
    perform(*controls, SystemControl::volumeMute);
    EXPECT_TRUE(readSink(server).muted);
    perform(*controls, SystemControl::volumeDown);
    EXPECT_TRUE(readSink(server).muted) << "down keeps it muted";
    perform(*controls, SystemControl::volumeMute);
    EXPECT_FALSE(readSink(server).muted);
    perform(*controls, SystemControl::volumeMute);
    perform(*controls, SystemControl::volumeUp);
    auto sink = readSink(server);
    EXPECT_FALSE(sink.muted);
    EXPECT_EQ(sink.volumes, both(32768));
}

TEST_F(SessionCheck, ASoundServerThatWentAwayIsUnavailable) {
    std::optional<test::PrivateSoundServer> server(std::in_place);
    ASSERT_TRUE(server->ready());
    const std::string address = server->address();
    server.reset();
    LinuxSystemControls gone(sessionEnvironment(), {.soundServer = address});
    for (auto control : {SystemControl::volumeUp, SystemControl::volumeMute}) {
        Status status = gone.perform(control);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable))
            << status.error().description;
    }
}

// ---- Media keys --------------------------------------------------------------------------------------------------

constexpr const char* kPlayerXml = R"(<node><interface name="org.mpris.MediaPlayer2.Player">
  <method name="PlayPause"/><method name="Next"/><method name="Previous"/>
  <property name="PlaybackStatus" type="s" access="read"/></interface></node>)";

// A player whose status the test sets; it refuses commands when told to.
class TestPlayer {
public:
    TestPlayer(const std::string& suffix, std::string status)
        : status_(std::make_shared<Shared>()),
          service_(
              sessionBus(), "org.mpris.MediaPlayer2." + suffix, "/org/mpris/MediaPlayer2", kPlayerXml,
              [shared = status_](const std::string&, GVariant*) -> GVariant* {
                  return shared->refuse ? nullptr : g_variant_new("()");
              },
              [shared = status_](const std::string& name) -> GVariant* {
                  if (name != "PlaybackStatus") return nullptr;
                  std::lock_guard lock(shared->mutex);
                  return g_variant_new_string(shared->status.c_str());
              }) {
        setStatus(std::move(status));
    }
    bool serving() const { return service_.serving(); }
    void setStatus(std::string status) {
        std::lock_guard lock(status_->mutex);
        status_->status = std::move(status);
    }
    void refuse() { status_->refuse = true; }
    std::vector<std::string> commands() const {
        std::vector<std::string> names;
        for (const auto& call : service_.calls()) names.push_back(call.method);
        return names;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::string status;
        std::atomic<bool> refuse{false};
    };
    std::shared_ptr<Shared> status_;
    FakeDBusService service_;
};

using Strings = std::vector<std::string>;

TEST_F(SessionCheck, MediaKeysGoToThePlayingPlayerElseTheFirst) {
    LinuxSystemControls controls(sessionEnvironment());
    TestPlayer first("alpha", "Paused");
    TestPlayer playing("beta", "Playing");
    ASSERT_TRUE(first.serving() && playing.serving());

    perform(controls, SystemControl::playPause);
    perform(controls, SystemControl::nextTrack);
    EXPECT_EQ(playing.commands(), (Strings{"PlayPause", "Next"}));
    EXPECT_TRUE(first.commands().empty());

    playing.setStatus("Stopped");
    perform(controls, SystemControl::previousTrack);
    perform(controls, SystemControl::playPause);
    EXPECT_EQ(first.commands(), (Strings{"Previous", "PlayPause"})) << "none plays: the first by name";
    EXPECT_EQ(playing.commands().size(), 2u);
}

TEST_F(SessionCheck, MediaKeysWithoutAPlayerAreUnavailableAndARefusalFails) {
    LinuxSystemControls controls(sessionEnvironment());
    Status none = controls.perform(SystemControl::playPause);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable));
    EXPECT_EQ(none.error().description, "No media player is running.");

    TestPlayer stubborn("gamma", "Playing");
    ASSERT_TRUE(stubborn.serving());
    stubborn.refuse();
    Status refused = controls.perform(SystemControl::nextTrack);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::failed));
    EXPECT_NE(refused.error().description.find("refused by the test"), std::string::npos)
        << refused.error().description;
}

// ---- logind ------------------------------------------------------------------------------------------------------

constexpr const char* kManagerXml = R"(<node><interface name="org.freedesktop.login1.Manager">
  <method name="LockSession"><arg name="id" type="s" direction="in"/></method>
  <method name="GetSession"><arg name="id" type="s" direction="in"/><arg name="path" type="o" direction="out"/></method>
  </interface></node>)";
constexpr const char* kSessionXml = R"(<node><interface name="org.freedesktop.login1.Session">
  <method name="SetBrightness"><arg name="subsystem" type="s" direction="in"/>
  <arg name="name" type="s" direction="in"/><arg name="brightness" type="u" direction="in"/></method>
  <property name="LockedHint" type="b" access="read"/>
  </interface></node>)";

// The stand-in's session: a screen locker (when there is one) locks it as LockSession asks.
struct LockState {
    std::atomic<bool> lockerListens{true};
    std::atomic<bool> locked{false};
};

struct Logind : SessionCheck {
    test::TemporaryFolder sys;
    std::shared_ptr<LockState> lockState = std::make_shared<LockState>();
    FakeDBusService logind{
        sessionBus(),
        "org.freedesktop.login1",
        {{"/org/freedesktop/login1", kManagerXml}, {"/org/freedesktop/login1/session/_37", kSessionXml}},
        [state = lockState](const std::string& method, GVariant*) -> GVariant* {
            if (method == "GetSession") return g_variant_new("(o)", "/org/freedesktop/login1/session/_37");
            if (method == "LockSession" && state->lockerListens) state->locked = true;
            return g_variant_new("()");
        },
        [state = lockState](const std::string& name) -> GVariant* {
            return name == "LockedHint" ? g_variant_new_boolean(state->locked) : nullptr;
        }};
    MapEnvironment env = sessionEnvironment();

    void SetUp() override {
        SessionCheck::SetUp();
        ASSERT_TRUE(logind.serving());
        env.set("XDG_SESSION_ID", "7");
    }
    void backlight(int level, int maximum) {
        write(sys / "backlight/acpi_video0/brightness", std::to_string(level) + "\n");
        write(sys / "backlight/acpi_video0/max_brightness", std::to_string(maximum) + "\n");
    }
    std::vector<std::string> calls() const {
        std::vector<std::string> printed;
        for (const auto& call : logind.calls()) printed.push_back(call.method + call.arguments);
        return printed;
    }
};

TEST_F(Logind, LockAsksForTheSessionOfTheEnvironmentOrTheCallersOwn) {
    LinuxSystemControls controls(env);
    perform(controls, SystemControl::lockScreen);
    lockState->locked = false;
    env.unset("XDG_SESSION_ID");
    LinuxSystemControls own(env);
    perform(own, SystemControl::lockScreen);
    Strings locks;
    for (const std::string& call : calls())
        if (call.starts_with("LockSession")) locks.push_back(call);
    EXPECT_EQ(locks, (Strings{"LockSession('7',)", "LockSession('auto',)"}));
}

// The wait for the locker's answer on a virtual clock: each pause moves it on, and may let the locker answer.
struct LockWait {
    VirtualClock clock;
    Duration elapsed() const { return clock.now(ClockKind::monotonic) - start; }
    Duration start = clock.now(ClockKind::monotonic);
    std::function<void()> onPause;
    LockAnswerWait wait() {
        LockAnswerWait wait;
        wait.clock = &clock;
        wait.pause = [this](Duration d) {
            clock.advance(d);
            if (onPause) onPause();
        };
        return wait;
    }
};

TEST_F(Logind, ALockCountsOnlyWhenTheSessionSaysLockedWithinTwoSeconds) {
    ASSERT_EQ(LockAnswerWait::kWait, 2s);
    struct Case {
        const char* name;
        std::optional<Duration> answersAfter;  // none: no locker listens
        bool locks;
    };
    for (const Case& c : {Case{"a locker that locks at once", 0s, true}, Case{"one that answers late", 1500ms, true},
                          Case{"one that answers too late", 2500ms, false}, Case{"none", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        lockState->locked = false;
        lockState->lockerListens = c.answersAfter == Duration(0s);
        LockWait wait;
        wait.onPause = [&] {
            if (c.answersAfter && wait.elapsed() >= *c.answersAfter) lockState->locked = true;
        };
        LinuxSystemControls controls(env, {}, wait.wait());
        Status locked = controls.perform(SystemControl::lockScreen);
        EXPECT_EQ(locked.ok(), c.locks);
        if (c.locks) continue;
        EXPECT_EQ(locked.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::failed));
        EXPECT_EQ(locked.error().description, "No screen locker answered");
        EXPECT_GE(wait.elapsed(), 2s);
        EXPECT_LT(wait.elapsed(), 2s + LockAnswerWait::kInterval * 2);
    }
}

constexpr const char* kScreenSaverXml = R"(<node><interface name="org.freedesktop.ScreenSaver">
  <method name="GetActive"><arg name="active" type="b" direction="out"/></method>
  </interface></node>)";

TEST_F(Logind, TheSessionBussScreenSaverAnswersForALockerThatLeavesTheHintAlone) {
    lockState->lockerListens = false;
    FakeDBusService saver(sessionBus(), "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", kScreenSaverXml,
                          [](const std::string& method, GVariant*) -> GVariant* {
                              if (method == "GetActive") return g_variant_new("(b)", TRUE);
                              return nullptr;
                          });
    ASSERT_TRUE(saver.serving());
    LockWait wait;
    LinuxSystemControls controls(env, {}, wait.wait());
    perform(controls, SystemControl::lockScreen);
    EXPECT_EQ(wait.elapsed(), 0s);
    ASSERT_FALSE(saver.calls().empty());
    EXPECT_EQ(saver.calls().front().method, "GetActive");
}

TEST_F(Logind, BrightnessStepsTheFirstBacklightBySixteenthsWithinItsRange) {
    struct Case {
        int level;
        SystemControl control;
        unsigned expected;
    };
    for (const Case& c : {Case{40, SystemControl::brightnessUp, 46}, Case{40, SystemControl::brightnessDown, 34},
                          Case{98, SystemControl::brightnessUp, 100}, Case{3, SystemControl::brightnessDown, 0}}) {
        SCOPED_TRACE(c.level);
        backlight(c.level, 100);
        LinuxSystemControls controls(env, {.soundServer = std::nullopt, .backlights = sys / "backlight"});
        ASSERT_TRUE(controls.capabilities().supports(c.control));
        std::size_t before = logind.calls().size();
        perform(controls, c.control);
        auto all = calls();
        ASSERT_EQ(all.size(), before + 2);
        EXPECT_EQ(all[before], "GetSession('7',)");
        EXPECT_EQ(all[before + 1],
                  "SetBrightness('backlight', 'acpi_video0', uint32 " + std::to_string(c.expected) + ")");
    }
}

TEST_F(SessionCheck, WithoutLogindLockAndBrightnessAreUnavailable) {
    test::TemporaryFolder sys;
    write(sys / "backlight/a/brightness", "5");
    write(sys / "backlight/a/max_brightness", "10");
    LinuxSystemControls controls(sessionEnvironment(), {.soundServer = std::nullopt, .backlights = sys / "backlight"});
    for (auto control : {SystemControl::lockScreen, SystemControl::brightnessUp}) {
        Status status = controls.perform(control);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable))
            << status.error().description;
    }
}

// ---- The display -------------------------------------------------------------------------------------------------

TEST_F(SessionCheck, ShowDesktopTogglesTheWindowManagersStateAndDisplaySleepNeedsDpms) {
    auto opened = XcbConnection::open(Environment::process());
    ASSERT_TRUE(opened);
    XcbConnection& x = **opened;
    auto showing = [&] {
        auto value = x.property32(x.root(), "_NET_SHOWING_DESKTOP", "CARDINAL");
        return value && !value->empty() && (*value)[0] == 1;
    };
    LinuxSystemControls controls(sessionEnvironment());
    ASSERT_TRUE(controls.capabilities().supports(SystemControl::showDesktop));
    ASSERT_FALSE(showing());
    perform(controls, SystemControl::showDesktop);
    EXPECT_TRUE(test::eventually(showing));
    perform(controls, SystemControl::showDesktop);
    EXPECT_TRUE(test::eventually([&] { return !showing(); }));

    // Xvfb has no DPMS.
    EXPECT_FALSE(controls.capabilities().supports(SystemControl::displaySleep));
    Status sleep = controls.perform(SystemControl::displaySleep);
    ASSERT_FALSE(sleep);
    EXPECT_EQ(sleep.error().code, static_cast<std::int64_t>(SystemControlsErrorCode::unavailable));
}

}  // namespace
}  // namespace cvn::linux_backend
