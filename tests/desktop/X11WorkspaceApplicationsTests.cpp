// Runs inside tests/desktop/x-session and, within it, tests/desktop/secret-session --no-keyring: the desktop entries
// and the URL handler live in that session's throwaway XDG_DATA_HOME, which GIO reads as well.

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <fstream>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/ManualExecutor.hpp"
#include "FakeDBusService.hpp"
#include "Platform/Linux/X11/X11Workspace.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "support/TestSupport.hpp"

namespace cvn::linux_backend {
namespace {

using namespace std::chrono_literals;

constexpr ProcessId kOtherPid = 3999999;  // no process: only its window says it

struct WorkspaceApplications : ::testing::Test {
    std::filesystem::path data = Environment::process().dataHome();
    std::filesystem::path markers = data / "markers";
    ManualExecutor main;
    MapEnvironment env;
    std::unique_ptr<XcbConnection> x;
    std::unique_ptr<X11Workspace> workspace;

    void SetUp() override {
        ASSERT_EQ(Environment::process().get("CVN_SECRET_SESSION").value_or("(none)"), "no-keyring")
            << "run through tests/desktop/secret-session --no-keyring, so XDG_DATA_HOME is a throwaway folder";
        auto display = Environment::process().get("DISPLAY");
        ASSERT_TRUE(display) << "run through tests/desktop/x-session";
        std::filesystem::create_directories(markers);
        // The same files for every test, written before GIO first looks at the folder.
        entry("org.example.Marker", "Name=Marker\nExec=touch \"" + (markers / "launched;echo").string() + "\"\n");
        entry("org.example.Broken", "Name=Broken\nExec=/nonexistent/corvane/program\n");
        entry("org.example.Window", "Name=Test Window\nExec=true\nStartupWMClass=CvnTestWindow\n");
        entry("org.example.Handler",
              "Name=Handler\nExec=" + (markers / "handler").string() + " %u\nMimeType=x-scheme-handler/cvntest;\n");
        write(markers / "handler", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"" +
                                       (markers / "opened").string() + "\"\n");
        std::filesystem::permissions(markers / "handler", std::filesystem::perms::owner_all);
        write(data / "applications" / "mimeapps.list",
              "[Default Applications]\nx-scheme-handler/cvntest=org.example.Handler.desktop\n");

        env.set("DISPLAY", *display);
        env.set("XDG_DATA_HOME", data.string());
        env.set("XDG_DATA_DIRS", "/nonexistent/corvane");
        env.set("DBUS_SESSION_BUS_ADDRESS", Environment::process().get("DBUS_SESSION_BUS_ADDRESS").value_or(""));
        auto opened = XcbConnection::open(Environment::process());
        ASSERT_TRUE(opened) << opened.error().description;
        x = std::move(*opened);
        workspace = X11Workspace::start(main, env, {.listenToLogind = false});
        ASSERT_TRUE(workspace->displayStatus()) << workspace->displayStatus().error().description;
    }
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void entry(const std::string& id, const std::string& keys) {
        write(data / "applications" / (id + ".desktop"), "[Desktop Entry]\nType=Application\n" + keys);
    }

    void setString(XWindow w, std::string_view name, std::string_view type, std::string_view value) {
        xcb_change_property(x->raw(), XCB_PROP_MODE_REPLACE, w, x->atom(name), x->atom(type), 8,
                            static_cast<std::uint32_t>(value.size()), value.data());
    }
    void set32(XWindow w, std::string_view name, std::string_view type, std::uint32_t value) {
        xcb_change_property(x->raw(), XCB_PROP_MODE_REPLACE, w, x->atom(name), x->atom(type), 32, 1, &value);
    }
    // A top-level window of a process, as a real application sets it up (it takes WM_DELETE_WINDOW).
    XWindow window(std::string_view wmClass, ProcessId pid) {
        xcb_connection_t* c = x->raw();
        XWindow w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x->root(), 100, 100, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          x->screen()->root_visual, 0, nullptr);
        setString(w, "WM_CLASS", "STRING", wmClass);
        setString(w, "_NET_WM_NAME", "UTF8_STRING", "window");
        set32(w, "_NET_WM_PID", "CARDINAL", static_cast<std::uint32_t>(pid));
        set32(w, "WM_PROTOCOLS", "ATOM", x->atom("WM_DELETE_WINDOW"));
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    }
    std::optional<RunningApplication> running(ProcessId pid) {
        for (auto& app : workspace->runningApplications())
            if (app.processIdentifier == pid) return app;
        return std::nullopt;
    }
    bool frontIs(ProcessId pid) {
        auto front = workspace->frontmostApplication();
        return front && front->processIdentifier == pid;
    }
};

TEST_F(WorkspaceApplications, ADesktopEntryLaunchesItsProgramWithoutAShell) {
    auto app = workspace->applicationForIdentifier("org.example.Marker");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->localizedName, "Marker");
    EXPECT_EQ(app->location, (data / "applications" / "org.example.Marker.desktop").string());
    ASSERT_TRUE(workspace->launchApplication(*app, {}));
    // One argument with a semicolon in it: a shell would have made "launched" and run echo.
    EXPECT_TRUE(test::eventually([&] { return std::filesystem::exists(markers / "launched;echo"); }));
    EXPECT_FALSE(std::filesystem::exists(markers / "launched"));
}

TEST_F(WorkspaceApplications, WhatCannotBeLaunchedSaysWhy) {
    EXPECT_EQ(workspace->applicationForIdentifier("org.example.Missing"), std::nullopt);
    Status missing = workspace->launchApplication({"org.example.Missing", std::nullopt, ""}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::notInstalled));

    // Its entry is there, its program is not.
    auto broken = workspace->applicationForIdentifier("org.example.Broken");
    ASSERT_TRUE(broken);
    Status failed = workspace->launchApplication(*broken, {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::notInstalled));
    EXPECT_NE(failed.error().description.find("org.example.Broken.desktop"), std::string::npos)
        << failed.error().description;
}

TEST_F(WorkspaceApplications, AURLReachesTheHandlerRegisteredForItsScheme) {
    const std::string url = "cvntest://hello/world?x=1&y=two%20words";
    ASSERT_TRUE(workspace->openURL(url));
    ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(markers / "opened"); }));
    EXPECT_EQ(readFile(markers / "opened").valueOr(""), url);

    for (const char* bad : {"", "not a url", "relative/path", "cvntest://x\ny", "cvntest://a b", "-cvntest://x"}) {
        SCOPED_TRACE(bad);
        Status status = workspace->openURL(bad);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::invalidURL));
    }
    Status unhandled = workspace->openURL("cvn-nothing-handles-this://x");
    ASSERT_FALSE(unhandled);
    EXPECT_EQ(unhandled.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::refused));
}

TEST_F(WorkspaceApplications, ApplicationsAreListedHiddenActivatedAndAskedToQuit) {
    const ProcessId self = static_cast<ProcessId>(::getpid());
    const XWindow mine = window(std::string_view("cvn-test\0CvnTestWindow", 22), self);
    const XWindow other = window(std::string_view("other\0OtherApp", 14), kOtherPid);
    (void)other;
    ASSERT_TRUE(test::eventually([&] { return running(self) && running(kOtherPid); }));
    auto app = *running(self);
    EXPECT_EQ(app.identity.bundleIdentifier, "org.example.Window");
    EXPECT_EQ(app.identity.localizedName, "Test Window");
    EXPECT_FALSE(app.isHidden);
    EXPECT_EQ(running(kOtherPid)->identity.bundleIdentifier, "OtherApp") << "no entry: the window's class";
    auto capabilities = workspace->capabilities();
    EXPECT_TRUE(capabilities.runningApplications && capabilities.controlApplications);

    ASSERT_TRUE(workspace->activate(self, ActivationOptions::frontWindowOnly));
    EXPECT_TRUE(test::eventually([&] { return frontIs(self) && x->activeWindow() == mine; }));

    ASSERT_TRUE(workspace->hide(self));
    EXPECT_TRUE(test::eventually([&] { return running(self)->isHidden; }));
    EXPECT_TRUE(test::eventually([&] { return !frontIs(self); })) << "another application comes to the front";

    ASSERT_TRUE(workspace->activate(self, ActivationOptions::allWindows));
    EXPECT_TRUE(test::eventually([&] { return !running(self)->isHidden && frontIs(self); }));

    ASSERT_TRUE(workspace->hide(self));
    ASSERT_TRUE(test::eventually([&] { return running(self)->isHidden; }));
    ASSERT_TRUE(workspace->unhide(self));
    EXPECT_TRUE(test::eventually([&] { return !running(self)->isHidden; }));

    // Quitting asks the window to close, as its close button would; the application decides.
    ASSERT_TRUE(workspace->terminate(self));
    const XAtom protocols = x->atom("WM_PROTOCOLS"), deleteWindow = x->atom("WM_DELETE_WINDOW");
    bool asked = test::eventually([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x->raw())) {
            bool match = false;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                match =
                    message->window == mine && message->type == protocols && message->data.data32[0] == deleteWindow;
            }
            std::free(event);
            if (match) return true;
        }
        return false;
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(running(self)) << "it has not closed its window";

    for (Status status : {workspace->activate(1, ActivationOptions::frontWindowOnly), workspace->hide(1),
                          workspace->unhide(1), workspace->terminate(1)}) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, static_cast<std::int64_t>(WorkspaceErrorCode::noSuchApplication));
    }
}

TEST_F(WorkspaceApplications, LaunchingARunningApplicationBringsItForward) {
    const ProcessId self = static_cast<ProcessId>(::getpid());
    window(std::string_view("cvn-test\0CvnTestWindow", 22), self);
    const XWindow other = window(std::string_view("other\0OtherApp", 14), kOtherPid);
    ASSERT_TRUE(test::eventually([&] { return running(self) && running(kOtherPid); }));
    ASSERT_TRUE(workspace->activate(kOtherPid, ActivationOptions::frontWindowOnly));
    ASSERT_TRUE(test::eventually([&] { return x->activeWindow() == other; }));
    auto app = workspace->applicationForIdentifier("org.example.Window");
    ASSERT_TRUE(app);
    ASSERT_TRUE(workspace->launchApplication(*app, {.activates = true}));
    EXPECT_TRUE(test::eventually([&] { return frontIs(self); }));
}

constexpr const char* kPortalSettingsXml = R"(<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg name="namespace" type="s" direction="in"/><arg name="key" type="s" direction="in"/>
  <arg name="value" type="v" direction="out"/></method></interface></node>)";

// A portal stand-in on the session bus answers the appearance; without a preference GSettings decides.
TEST_F(WorkspaceApplications, TheAppearanceIsThePortalsPreferenceElseGSettings) {
    auto scheme = std::make_shared<std::atomic<std::uint32_t>>(1);  // prefers dark
    test::FakeDBusService portal(
        *env.get("DBUS_SESSION_BUS_ADDRESS"), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        kPortalSettingsXml, [scheme](const std::string&, GVariant* parameters) -> GVariant* {
            const gchar *space = nullptr, *key = nullptr;
            g_variant_get(parameters, "(&s&s)", &space, &key);
            if (std::string(space) != "org.freedesktop.appearance" || std::string(key) != "color-scheme")
                return nullptr;
            // Read wraps the value in one variant more than it says.
            GVariant* value = g_variant_new_variant(g_variant_new_uint32(scheme->load()));
            return g_variant_new("(v)", value);
        });
    ASSERT_TRUE(portal.serving());
    EXPECT_TRUE(workspace->capabilities().appearance);
    EXPECT_EQ(workspace->isDarkAppearance(), true);
    scheme->store(2);  // prefers light
    EXPECT_EQ(workspace->isDarkAppearance(), false);
    scheme->store(0);  // no preference: GSettings' color-scheme, "default" in this fresh session
    EXPECT_EQ(workspace->isDarkAppearance(), false);
    EXPECT_GE(portal.calls().size(), 3u) << "each reading asks the portal afresh";
}

}  // namespace
}  // namespace cvn::linux_backend
