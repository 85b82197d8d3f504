#pragma once
// For the window and display tests of the X11 tier and their benchmark: plain XCB windows whose frames are exact
// (a terminal rounds its size to character cells), xterms (one process per window, sizes in cells), and a workspace
// that knows only which application is in front.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Platform/Accessibility.hpp"
#include "CVNKit/Platform/Workspace.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

extern char** environ;

namespace cvn::test {

struct PlainWindowSpec {
    Rect client{{200, 150}, {400, 300}};
    std::string title = "plain";
    std::vector<std::string> types;   // _NET_WM_WINDOW_TYPE_…
    std::vector<std::string> states;  // _NET_WM_STATE_… to start with
    std::optional<std::uint32_t> desktop;  // _NET_WM_DESKTOP to start on (0xFFFFFFFF: every desktop)
    bool undecorated = false;               // asks for no frame (_MOTIF_WM_HINTS), as client-side decorations do
    std::string wmClass = std::string("plain\0Plain\0", 12);  // WM_CLASS: instance and class, each ended by NUL
};

// A mapped top-level window of this process, asking for the frame, types and states it is given.
inline linux_backend::XWindow makePlainWindow(linux_backend::XcbConnection& x, const PlainWindowSpec& spec) {
    xcb_connection_t* c = x.raw();
    linux_backend::XWindow w = xcb_generate_id(c);
    std::uint32_t background = x.screen()->white_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), static_cast<std::int16_t>(spec.client.minX()),
                      static_cast<std::int16_t>(spec.client.minY()), static_cast<std::uint16_t>(spec.client.width()),
                      static_cast<std::uint16_t>(spec.client.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      x.screen()->root_visual, XCB_CW_BACK_PIXEL, &background);
    auto set8 = [&](const char* name, const char* type, const std::string& value) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(name), x.atom(type), 8,
                            static_cast<std::uint32_t>(value.size()), value.data());
    };
    auto setAtoms = [&](const char* name, const std::vector<std::string>& names) {
        std::vector<std::uint32_t> atoms;
        for (const auto& n : names) atoms.push_back(x.atom(n));
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom(name), XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    };
    set8("WM_NAME", "STRING", spec.title);
    set8("_NET_WM_NAME", "UTF8_STRING", spec.title);
    set8("WM_CLASS", "STRING", spec.wmClass);
    std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // The position is the user's (USPosition), so the window manager keeps it.
    std::uint32_t hints[18] = {1u | 4u, static_cast<std::uint32_t>(spec.client.minX()),
                               static_cast<std::uint32_t>(spec.client.minY())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    if (!spec.types.empty()) setAtoms("_NET_WM_WINDOW_TYPE", spec.types);
    if (!spec.states.empty()) setAtoms("_NET_WM_STATE", spec.states);
    if (spec.undecorated) {
        const std::uint32_t motif[5] = {2, 0, 0, 0, 0};  // the decorations flag, and none of them
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom("_MOTIF_WM_HINTS"), x.atom("_MOTIF_WM_HINTS"), 32, 5,
                            motif);
    }
    if (spec.desktop)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 32, 1,
                            &*spec.desktop);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

// Until the window manager lists the window and has framed it.
inline bool waitManaged(linux_backend::XcbConnection& x, linux_backend::XWindow w,
                        std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        auto list = x.clientList();
        if (std::find(list.begin(), list.end(), w) != list.end() && x.property32(w, "_NET_FRAME_EXTENTS", "CARDINAL"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// An xterm started with these arguments after `xterm`, in the given environment ("NAME=value" each; none: this
// process's), stopped and reaped with its owner.
class Xterm {
public:
    explicit Xterm(std::vector<std::string> arguments = {}, std::vector<std::string> environment = {}) {
        // The font every X server has, so its cells are the same everywhere (and xterm warns of none missing).
        arguments.insert(arguments.begin(), {"xterm", "-fn", "fixed"});
        std::vector<char*> argv, envp;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (::posix_spawnp(&pid_, "xterm", nullptr, nullptr, argv.data(), environment.empty() ? environ : envp.data()) !=
            0)
            pid_ = -1;
    }
    ~Xterm() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Xterm(const Xterm&) = delete;
    Xterm& operator=(const Xterm&) = delete;

    pid_t pid() const { return pid_; }
    // Its window once the window manager has framed it (xterm names its process in _NET_WM_PID); 0 at the deadline.
    linux_backend::XWindow window(linux_backend::XcbConnection& x,
                                  std::chrono::milliseconds deadline = std::chrono::milliseconds(10000)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
            for (linux_backend::XWindow w : x.clientList())
                if (x.windowPid(w) == pid_ && x.property32(w, "_NET_FRAME_EXTENTS", "CARDINAL")) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

private:
    pid_t pid_ = -1;
};

// Knows which application is in front (the active window's, through the Accessibility port) and nothing else: the
// window manager finds the focused window through it.
class FrontmostByActiveWindow final : public Workspace {
public:
    explicit FrontmostByActiveWindow(Accessibility& accessibility) : accessibility_(accessibility) {}

    WorkspaceCapabilities capabilities() const override {
        return {.runningApplications = true,
                .controlApplications = false,
                .launchApplications = false,
                .openURLs = false,
                .appearance = false};
    }
    ObserverToken addNotificationObserver(WorkspaceNotificationKind, NotificationHandler handler) override {
        return observers_.add([handler = std::move(handler)](const WorkspaceNotification& n) { handler(n); });
    }
    bool removeNotificationObserver(ObserverToken token) override { return observers_.remove(token); }
    std::optional<RunningApplication> frontmostApplication() override {
        auto app = accessibility_.attribute(accessibility_.systemWideElement(), AXNames::focusedApplication);
        if (!app || !app->element()) return std::nullopt;
        auto pid = accessibility_.processIdentifier(*app->element());
        if (!pid) return std::nullopt;
        RunningApplication running;
        running.processIdentifier = *pid;
        running.isActive = true;
        return running;
    }
    std::vector<RunningApplication> runningApplications() override {
        auto front = frontmostApplication();
        return front ? std::vector<RunningApplication>{*front} : std::vector<RunningApplication>{};
    }
    Status unhide(ProcessId) override { return refused(); }
    Status activate(ProcessId, ActivationOptions) override { return refused(); }
    Status hide(ProcessId) override { return refused(); }
    Status terminate(ProcessId) override { return refused(); }
    std::optional<InstalledApplication> applicationForIdentifier(std::string_view) override { return std::nullopt; }
    Status launchApplication(const InstalledApplication&, LaunchOptions) override { return refused(); }
    Status openURL(std::string_view) override { return refused(); }
    std::optional<bool> isDarkAppearance() override { return std::nullopt; }
    Status toggleDarkAppearance() override { return refused(); }
    ApplicationIdentity ownIdentity() const override { return {}; }

private:
    static Status refused() {
        return fail(kWorkspaceErrorDomain, static_cast<std::int64_t>(WorkspaceErrorCode::unavailable), "not here");
    }
    Accessibility& accessibility_;
    ObserverList<WorkspaceNotification> observers_;
};

}  // namespace cvn::test
