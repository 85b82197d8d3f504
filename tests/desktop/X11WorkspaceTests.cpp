// Runs inside tests/desktop/x-session: a private Xvfb, with openbox unless the test's name says otherwise.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "CVNKit/Input/LinearMouseEngine.hpp"
#include "Platform/Linux/X11/X11Permissions.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "Platform/Linux/X11/XInputPointerPreferences.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "XSessionSupport.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
// Readable failures: "activated org.example.Beta (Beta)".
void PrintTo(const WorkspaceNotification& n, std::ostream* os) {
    static const char* const kinds[] = {"launched", "activated", "woke"};
    *os << kinds[static_cast<int>(n.kind)];
    if (n.application)
        *os << ' ' << n.application->bundleIdentifier.value_or("?") << " ("
            << n.application->localizedName.value_or("?") << ')';
}
}  // namespace cvn

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

using test::eventually;

std::unique_ptr<XcbConnection> connect() {
    auto opened = XcbConnection::open(Environment::process());
    EXPECT_TRUE(opened.ok()) << opened.error().description;
    return opened ? std::move(*opened) : nullptr;
}

void setString(XcbConnection& x, XWindow w, std::string_view name, std::string_view type, std::string_view value) {
    xcb_change_property(x.raw(), XCB_PROP_MODE_REPLACE, w, x.atom(name), x.atom(type), 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
}

// A top-level window with the hints a real application sets.
XWindow makeWindow(XcbConnection& x, std::string_view wmClass, std::optional<std::string_view> gtkId = {}) {
    xcb_connection_t* c = x.raw();
    XWindow w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), 100, 100, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      x.screen()->root_visual, 0, nullptr);
    setString(x, w, "WM_CLASS", "STRING", wmClass);
    setString(x, w, "_NET_WM_NAME", "UTF8_STRING", "window");
    if (gtkId) setString(x, w, "_GTK_APPLICATION_ID", "UTF8_STRING", *gtkId);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

void activate(XcbConnection& x, XWindow w) {
    test::requestActivation(x, w);
}

bool listed(XcbConnection& x, std::initializer_list<XWindow> windows) {
    auto list = x.clientList();
    return std::all_of(windows.begin(), windows.end(),
                       [&](XWindow w) { return std::count(list.begin(), list.end(), w) == 1; });
}

// ---- Workspace notifications -------------------------------------------------------------------------------

struct X11WorkspaceTest : ::testing::Test {
    test::TemporaryFolder data;
    MapEnvironment env;
    ManualExecutor main;
    std::unique_ptr<XcbConnection> x = connect();
    std::vector<WorkspaceNotification> heard;

    void SetUp() override {
        ASSERT_TRUE(x);
        env.set("DISPLAY", *Environment::process().get("DISPLAY"));
        env.set("XDG_DATA_HOME", (data / "home").string());
        env.set("XDG_DATA_DIRS", (data / "system").string());
        entry("org.example.Alpha", "Name=Alpha\nExec=alpha\nStartupWMClass=AlphaWin\n");
        entry("org.example.Beta", "Name=Beta\nExec=beta\n");
        entry("org.example.Gamma", "Name=Gamma\nExec=gamma\nStartupWMClass=GammaWin\n");
        entry("org.example.Notes", "Name=Notes\nExec=xmessage\nStartupWMClass=Xmessage\n");
    }
    void entry(const std::string& id, const std::string& keys) {
        auto file = data / "system" / "applications" / (id + ".desktop");
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(writeFileAtomically(file, "[Desktop Entry]\nType=Application\n" + keys).ok());
    }
    std::unique_ptr<X11Workspace> start() {
        auto workspace = X11Workspace::start(main, env);
        EXPECT_TRUE(workspace->displayStatus().ok()) << workspace->displayStatus().error().description;
        for (auto kind :
             {WorkspaceNotificationKind::applicationLaunched, WorkspaceNotificationKind::applicationActivated})
            (void)workspace->addNotificationObserver(kind,
                                                     [this](const WorkspaceNotification& n) { heard.push_back(n); });
        return workspace;
    }
    std::vector<WorkspaceNotification> of(WorkspaceNotificationKind kind) const {
        std::vector<WorkspaceNotification> result;
        for (const auto& n : heard)
            if (n.kind == kind) result.push_back(n);
        return result;
    }
    bool hear(WorkspaceNotificationKind kind, std::size_t count) {
        return main.runUntil([&] { return of(kind).size() >= count; }, 5s);
    }
};

WorkspaceNotification activated(const char* id, const char* name) {
    return {WorkspaceNotificationKind::applicationActivated, cvn::ApplicationIdentity{id, name}};
}
WorkspaceNotification launched(const char* id, const char* name) {
    return {WorkspaceNotificationKind::applicationLaunched, cvn::ApplicationIdentity{id, name}};
}

TEST_F(X11WorkspaceTest, ActivatingAnotherApplicationsWindowFiresActivationWithItsIdentity) {
    XWindow alpha = makeWindow(*x, std::string_view("alpha\0AlphaWin\0", 15));
    XWindow beta = makeWindow(*x, std::string_view("beta\0Beta\0", 10), "org.example.Beta");
    XWindow alpha2 = makeWindow(*x, std::string_view("alpha\0AlphaWin\0", 15));
    ASSERT_TRUE(eventually([&] { return listed(*x, {alpha, beta, alpha2}); }));
    activate(*x, alpha2);
    ASSERT_TRUE(eventually([&] { return x->activeWindow() == alpha2; }));

    // What is in front already when watching starts is no activation.
    auto workspace = start();
    struct Step {
        XWindow window;
        std::optional<WorkspaceNotification> expected;
    };
    std::vector<Step> steps = {
        {beta, activated("org.example.Beta", "Beta")},     // by its GTK application id
        {alpha, activated("org.example.Alpha", "Alpha")},  // by StartupWMClass
        {alpha2, std::nullopt},                            // the same application's other window
        {beta, activated("org.example.Beta", "Beta")},
    };
    std::vector<WorkspaceNotification> expected;
    for (const auto& step : steps) {
        activate(*x, step.window);
        ASSERT_TRUE(eventually([&] { return x->activeWindow() == step.window; }));
        // The watcher reads the active window when it handles the change; one that lags behind two quick
        // activations sees only the later one. Each step waits until its notification is heard.
        if (step.expected) {
            expected.push_back(*step.expected);
            ASSERT_TRUE(hear(WorkspaceNotificationKind::applicationActivated, expected.size()));
        }
    }
    // Notifications come in order: once the last is heard, a spurious one in between would show.
    ASSERT_TRUE(hear(WorkspaceNotificationKind::applicationActivated, expected.size()));
    main.runUntilIdle();
    EXPECT_EQ(of(WorkspaceNotificationKind::applicationActivated), expected);
    EXPECT_TRUE(of(WorkspaceNotificationKind::applicationLaunched).empty());
}

TEST_F(X11WorkspaceTest, ANewClientFiresOneLaunchWhateverItsWindowCount) {
    XWindow before = makeWindow(*x, std::string_view("alpha\0AlphaWin\0", 15));
    ASSERT_TRUE(eventually([&] { return listed(*x, {before}); }));
    auto workspace = start();

    // A new client with two windows of one application.
    auto client = connect();
    ASSERT_TRUE(client);
    XWindow first = makeWindow(*client, std::string_view("gamma\0GammaWin\0", 15));
    XWindow second = makeWindow(*client, std::string_view("gamma\0GammaWin\0", 15));
    ASSERT_TRUE(eventually([&] { return listed(*x, {first, second}); }));

    // A real program as the next client: its launch is heard after everything the first client caused.
    std::string display = *env.get("DISPLAY");
    std::string displayArg = "DISPLAY=" + display;
    char* childEnv[] = {displayArg.data(), nullptr};
    const char* argv[] = {"xmessage", "-name", "notes", "launched", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "xmessage", nullptr, nullptr, const_cast<char**>(argv), childEnv), 0);
    bool heardBoth = hear(WorkspaceNotificationKind::applicationLaunched, 2);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(heardBoth);
    main.runUntilIdle();
    std::vector<WorkspaceNotification> expected = {launched("org.example.Gamma", "Gamma"),
                                                   launched("org.example.Notes", "Notes")};
    EXPECT_EQ(of(WorkspaceNotificationKind::applicationLaunched), expected);

    // Once its last window has gone the application has quit; a new window is a new launch.
    xcb_destroy_window(client->raw(), first);
    xcb_destroy_window(client->raw(), second);
    xcb_flush(client->raw());
    ASSERT_TRUE(eventually([&] {
        auto list = x->clientList();
        return std::count(list.begin(), list.end(), first) + std::count(list.begin(), list.end(), second) == 0;
    }));
    XWindow again = makeWindow(*client, std::string_view("gamma\0GammaWin\0", 15));
    ASSERT_TRUE(hear(WorkspaceNotificationKind::applicationLaunched, 3));
    EXPECT_EQ(of(WorkspaceNotificationKind::applicationLaunched).back(), launched("org.example.Gamma", "Gamma"));
    xcb_destroy_window(client->raw(), again);
    xcb_destroy_window(x->raw(), before);
    xcb_flush(x->raw());
}

// ---- Permissions ---------------------------------------------------------------------------------------------

TEST(X11Permissions, GrantedUnderAWindowManagerWithXTestAndXInput2) {
    X11Permissions permissions(Environment::process(), "/nonexistent/corvane-devices");
    EXPECT_TRUE(permissions.accessibilityStatus().ok()) << permissions.accessibilityStatus().error().description;
    EXPECT_TRUE(permissions.isAccessibilityTrusted());
    EXPECT_TRUE(permissions.isAccessibilityTrustedPrompting());
    EXPECT_TRUE(permissions.preflightListenEventAccess());
    EXPECT_TRUE(permissions.requestListenEventAccess());
    EXPECT_FALSE(permissions.openAccessibilitySettings());
}

TEST(X11PermissionsWithoutWindowManager, AccessibilityIsNotGrantedAndInputMonitoringStillIs) {
    X11Permissions permissions(Environment::process(), "/nonexistent/corvane-devices");
    EXPECT_FALSE(permissions.isAccessibilityTrusted());
    ASSERT_FALSE(permissions.accessibilityStatus().ok());
    EXPECT_EQ(permissions.accessibilityStatus().error().code, 3);
    EXPECT_TRUE(permissions.preflightListenEventAccess()) << "XInput 2 needs no window manager";

    // A manager that died leaves its check property behind, naming a window that is gone.
    auto x = connect();
    ASSERT_TRUE(x);
    XWindow gone = xcb_generate_id(x->raw());
    xcb_change_property(x->raw(), XCB_PROP_MODE_REPLACE, x->root(), x->atom("_NET_SUPPORTING_WM_CHECK"),
                        x->atom("WINDOW"), 32, 1, &gone);
    ASSERT_TRUE(eventually([&] { return x->property32(x->root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW").has_value(); }));
    EXPECT_FALSE(permissions.isAccessibilityTrusted());
    xcb_delete_property(x->raw(), x->root(), x->atom("_NET_SUPPORTING_WM_CHECK"));
    xcb_flush(x->raw());
}

// ---- Pointer acceleration ------------------------------------------------------------------------------------

// Xvfb's devices have no libinput driver, but the server lets a client give a device any property: the test
// gives its pointers the profile properties a libinput device has.
struct XInputPointerTest : ::testing::Test {
    std::unique_ptr<XcbConnection> x = connect();

    void SetUp() override {
        ASSERT_TRUE(x);
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_input_xi_query_version_reply(x->raw(), xcb_input_xi_query_version(x->raw(), 2, 2), &error));
        std::free(error);
    }
    void TearDown() override {
        for (const char* name : {"Xvfb mouse", "Virtual core XTEST pointer"}) {
            std::uint16_t id = device(name);
            for (auto property :
                 {XInputPointerPreferences::kProfileProperty, XInputPointerPreferences::kAvailableProperty})
                xcb_input_xi_delete_property(x->raw(), id, x->atom(property));
        }
        xcb_delete_property(x->raw(), x->root(), x->atom(XInputPointerPreferences::kOriginalsProperty));
        xcb_flush(x->raw());
    }
    std::uint16_t device(std::string_view name) {
        std::uint16_t id = 0;
        auto* reply = xcb_input_xi_query_device_reply(
            x->raw(), xcb_input_xi_query_device(x->raw(), XCB_INPUT_DEVICE_ALL), nullptr);
        for (auto it = xcb_input_xi_query_device_infos_iterator(reply); it.rem; xcb_input_xi_device_info_next(&it))
            if (std::string_view(xcb_input_xi_device_info_name(it.data), it.data->name_len) == name)
                id = it.data->deviceid;
        std::free(reply);
        EXPECT_NE(id, 0) << name;
        return id;
    }
    void give(std::string_view name, std::vector<std::uint8_t> enabled) {
        std::uint16_t id = device(name);
        std::vector<std::uint8_t> available(enabled.size(), 1);
        for (auto [property, value] : {std::pair{XInputPointerPreferences::kProfileProperty, &enabled},
                                       std::pair{XInputPointerPreferences::kAvailableProperty, &available}}) {
            std::size_t count = value->size();
            value->resize((count + 3) / 4 * 4, 0);  // XCB copies the padding too
            xcb_generic_error_t* error =
                xcb_request_check(x->raw(), xcb_input_xi_change_property_checked(
                                                x->raw(), id, XCB_PROP_MODE_REPLACE, 8, x->atom(property),
                                                XCB_ATOM_INTEGER, static_cast<std::uint32_t>(count), value->data()));
            ASSERT_EQ(error, nullptr) << "the server refused a device property";
        }
    }
    std::optional<std::vector<std::uint8_t>> profile(std::string_view name) {
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_input_xi_get_property_reply(
            x->raw(),
            xcb_input_xi_get_property(x->raw(), device(name), 0, x->atom(XInputPointerPreferences::kProfileProperty),
                                      XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
            &error);
        std::free(error);
        std::optional<std::vector<std::uint8_t>> result;
        if (reply && reply->type == XCB_ATOM_INTEGER && reply->format == 8) {
            auto* data = static_cast<const std::uint8_t*>(xcb_input_xi_get_property_items(reply));
            result.emplace(data, data + reply->num_items);
        }
        std::free(reply);
        return result;
    }
    static std::unique_ptr<XInputPointerPreferences> open() {
        auto opened = XInputPointerPreferences::open(Environment::process());
        EXPECT_TRUE(opened.ok()) << opened.error().description;
        return opened ? std::move(*opened) : nullptr;
    }
};

TEST_F(XInputPointerTest, TheManagersRoundTripGivesEachDeviceItsOwnProfileBack) {
    using Flags = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        std::optional<Flags> mouse, xtest;  // the user's profiles; none: the device has no such property
        bool linearBefore;
    };
    std::vector<Case> cases = {
        {"one adaptive device, one not adjustable", Flags{1, 0, 0}, std::nullopt, false},
        {"adaptive and custom", Flags{1, 0, 0}, Flags{0, 0, 1}, false},
        {"a two-profile driver already flat", Flags{0, 1}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        if (c.mouse) give("Xvfb mouse", *c.mouse);
        if (c.xtest) give("Virtual core XTEST pointer", *c.xtest);
        auto preferences = open();
        ASSERT_TRUE(preferences);

        auto devices = preferences->devices();
        ASSERT_TRUE(devices.ok());
        for (const auto& d : *devices) {
            bool faked = d.profile.deviceName == "Xvfb mouse" ? c.mouse.has_value() : c.xtest.has_value();
            EXPECT_EQ(d.adjustable, faked) << d.profile.deviceName;
        }
        EXPECT_EQ(preferences->linearPointer(), c.linearBefore);

        LinearMouseManager manager(*preferences);
        LinearMouseConfig config;
        config.disableAcceleration = true;
        manager.apply(config);
        EXPECT_EQ(profile("Xvfb mouse"), c.mouse->size() == 3 ? Flags({0, 1, 0}) : Flags({0, 1}));
        EXPECT_EQ(profile("Virtual core XTEST pointer"), c.xtest ? std::optional(Flags{0, 1, 0}) : std::nullopt);
        EXPECT_EQ(preferences->linearPointer(), true);
        EXPECT_EQ(preferences->keptOriginals().size(), c.xtest ? 2u : 1u) << "kept on the root window";

        config.disableAcceleration = false;
        manager.apply(config);
        EXPECT_EQ(profile("Xvfb mouse"), c.mouse);
        EXPECT_EQ(profile("Virtual core XTEST pointer"), c.xtest);
        EXPECT_EQ(preferences->linearPointer(), c.linearBefore);
        if (!c.linearBefore) {
            EXPECT_TRUE(preferences->keptOriginals().empty());
        }
    }
}

TEST_F(XInputPointerTest, WithNoAdjustableDeviceTheSwitchIsUnsetAndCannotBeTurnedOn) {
    auto preferences = open();
    ASSERT_TRUE(preferences);
    EXPECT_EQ(preferences->linearPointer(), std::nullopt);
    Status on = preferences->setLinearPointer(true);
    ASSERT_FALSE(on.ok());
    EXPECT_EQ(on.error().code, static_cast<std::int64_t>(PointerPreferencesErrorCode::notAdjustable));
    EXPECT_TRUE(preferences->setLinearPointer(false).ok()) << "nothing to give back";
    EXPECT_TRUE(preferences->keptOriginals().empty());
}

TEST_F(XInputPointerTest, AnInstanceThatWentWithoutRestoringIsUndoneByTheNextOne) {
    give("Xvfb mouse", {1, 0, 0});
    auto first = open();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->setLinearPointer(true).ok());
    ASSERT_EQ(profile("Xvfb mouse"), (std::vector<std::uint8_t>{0, 1, 0}));

    // While the first instance lives, a second leaves its override alone.
    auto second = open();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->restoredAtOpen(), 0u);
    EXPECT_EQ(profile("Xvfb mouse"), (std::vector<std::uint8_t>{0, 1, 0}));
    second.reset();

    // The first goes as in a crash: its connection closes with the override in force.
    first.reset();
    auto third = open();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->restoredAtOpen(), 1u);
    EXPECT_EQ(profile("Xvfb mouse"), (std::vector<std::uint8_t>{1, 0, 0})) << "the user's profile, not the program's";
    EXPECT_TRUE(third->keptOriginals().empty());
    // So a manager starting now captures the user's value.
    EXPECT_EQ(third->linearPointer(), false);
}

// ---- Wake from logind's sleep signal (runs inside tests/desktop/secret-session: its bus stands in for the system's)

TEST(X11WorkspaceSleepSignal, LogindsResumeIsHeardAtOnceAndTheClockGapOfTheSameSleepIsNoSecondWake) {
    auto address = Environment::process().get("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(address) << "runs on a private bus";
    ManualExecutor main;
    test::TemporaryFolder data;
    MapEnvironment env{{"DBUS_SYSTEM_BUS_ADDRESS", *address},
                       {"XDG_DATA_HOME", data.path().string()},
                       {"XDG_DATA_DIRS", "/nonexistent/corvane"}};
    auto workspace = X11Workspace::start(main, env);
    int wakes = 0;
    (void)workspace->addNotificationObserver(WorkspaceNotificationKind::systemWoke,
                                             [&](const WorkspaceNotification&) { ++wakes; });
    ASSERT_TRUE(eventually([&] { return workspace->hearsSleepSignal(); }));

    // The test plays logind.
    GError* error = nullptr;
    GDBusConnection* logind = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_TRUE(logind) << error->message;
    GVariant* owned =
        g_dbus_connection_call_sync(logind, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    ASSERT_TRUE(owned) << error->message;
    g_variant_unref(owned);
    auto emit = [&](bool goingToSleep) {
        ASSERT_TRUE(g_dbus_connection_emit_signal(logind, nullptr, "/org/freedesktop/login1",
                                                  "org.freedesktop.login1.Manager", "PrepareForSleep",
                                                  g_variant_new("(b)", goingToSleep), &error));
        ASSERT_TRUE(g_dbus_connection_flush_sync(logind, nullptr, &error));
    };

    emit(true);
    main.suspend(10min);  // monotonic time stands still: the clock watcher has not looked yet
    emit(false);
    ASSERT_TRUE(main.runUntil([&] { return wakes == 1; }, 5s));
    main.advance(SuspendWatcher::kDefaultInterval);  // the clock watcher sees the same sleep
    main.runUntilIdle();
    EXPECT_EQ(wakes, 1);

    // A later sleep that only the clocks show is still a wake.
    main.advance(1min);
    main.suspend(5min);
    main.advance(SuspendWatcher::kDefaultInterval);
    EXPECT_EQ(wakes, 2);

    workspace.reset();
    g_object_unref(logind);
}

}  // namespace
}  // namespace cvn::linux_backend
