#pragma once
// The window side of the Accessibility port over EWMH and ICCCM: the windows of _NET_CLIENT_LIST, keyed and
// hashed by their XID, and the applications they belong to by the identity their desktop entries give them
// (X11WindowIdentities, as the workspace groups them).
//
// - A window's role is a window; its subrole comes from _NET_WM_WINDOW_TYPE (a normal window is a standard one, a
//   dialog or a transient window without a type a dialog, utilities and toolbars floating). Its title is
//   _NET_WM_NAME, else WM_NAME; it is minimised while _NET_WM_STATE says hidden; it is main while it is
//   _NET_ACTIVE_WINDOW.
// - Position and size are its outer frame in event space: the client area plus _NET_FRAME_EXTENTS, relative to the
//   primary monitor's top left; a client-side decorated window's invisible shadow (_GTK_FRAME_EXTENTS) is left
//   out. Writes, of a whole frame at once or of its size or position, go through one _NET_MOVERESIZE_WINDOW (a
//   maximised window is unmaximised first) asking for the size the window's WM_NORMAL_HINTS allow (a terminal's
//   whole cells, its minimum), and are read back: a write succeeds once the window has that frame, or at least
//   moved or resized towards it and come to rest; one the window manager refuses fails with cannotComplete.
//   Docks and the desktop, and windows the window manager does not allow to move or resize, are not settable.
// - A process's application is every client window whose identity resolves to the application of one of the
//   process's windows (_NET_WM_PID), whatever its own process: xterm runs one process per window. Its windows are
//   those on the current desktop (_NET_WM_DESKTOP is _NET_CURRENT_DESKTOP, or 0xFFFFFFFF: on every desktop), topmost
//   first; windows of other desktops are not visible. Its focused window is the active one when that is one of its
//   windows, else its topmost one. The system-wide element's focused application is the active window's.
// - A window leaving the client list, or destroyed, is reported once to the window-destroyed observers.
//
// Everything else (menus, the focused element, selected text, focus notifications, other attributes and actions)
// is the other side's: it goes to the delegate given, which answers for its own part.
//
// The X connection lives on a worker thread of its own; calls wait for it, observers run on the main executor. The
// focused window's frame is read there without the caller waiting: the active window, bounded in time
// (X11FocusedWindowRead), answered on the main executor.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Platform/Accessibility.hpp"
#include "Platform/Linux/X11/X11Geometry.hpp"
#include "Platform/Linux/X11/X11WindowIdentities.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "Platform/Linux/X11/XcbWorker.hpp"

namespace cvn::linux_backend {

// A window's client area (inside the window manager's frame) in root coordinates; nothing for a window gone.
std::optional<Rect> readClientArea(XcbConnection& x, XWindow window);

class X11Accessibility final : public Accessibility {
public:
    struct Options {
        // How long a frame write waits for the window manager to move the window before it counts as refused.
        Duration writeTimeout = std::chrono::milliseconds(250);
        // Once the window has moved, how long it must stay still to count as settled where it is.
        Duration settleTime = std::chrono::milliseconds(40);
        // Where windows' processes are read for their identities, and how often the desktop entries are read again
        // for a window none of them names.
        std::filesystem::path procRoot = "/proc";
        Duration entryReloadInterval = std::chrono::seconds(30);
        // How long a reading of the focused window's frame waits for the server's replies in all.
        Duration focusedWindowReadBound = std::chrono::milliseconds(50);
    };

    // The delegate answers everything that is not a window's: menus, the focused element, selected text.
    static Result<std::unique_ptr<X11Accessibility>> open(Executor& mainExecutor, const Environment& environment,
                                                          std::unique_ptr<Accessibility> delegate, Options options);
    static Result<std::unique_ptr<X11Accessibility>> open(Executor& mainExecutor, const Environment& environment,
                                                          std::unique_ptr<Accessibility> delegate) {
        return open(mainExecutor, environment, std::move(delegate), Options{});
    }
    ~X11Accessibility() override;
    X11Accessibility(const X11Accessibility&) = delete;
    X11Accessibility& operator=(const X11Accessibility&) = delete;

    AccessibilityCapabilities capabilities() const override;
    AccessibilityElement applicationElement(ProcessId pid) override;
    AccessibilityElement systemWideElement() override;
    Result<AccessibilityElement> elementAtPosition(Point point) override;
    Result<ProcessId> processIdentifier(const AccessibilityElement& element) override;
    Result<AccessibilityValue> attribute(const AccessibilityElement& element, std::string_view name) override;
    Status setAttribute(const AccessibilityElement& element, std::string_view name,
                        const AccessibilityValue& value) override;
    Result<bool> isAttributeSettable(const AccessibilityElement& element, std::string_view name) override;
    Status performAction(const AccessibilityElement& element, std::string_view action) override;
    Status setFrame(const AccessibilityElement& window, const Rect& frame) override;
    void readFocusedWindowFrame(Executor& mainExecutor, FocusedWindowFrameHandler handler) override;
    ObserverToken addFocusedElementObserver(FocusHandler handler) override;
    bool removeFocusedElementObserver(ObserverToken token) override;
    ObserverToken addWindowDestroyedObserver(WindowDestroyedHandler handler) override;
    bool removeWindowDestroyedObserver(ObserverToken token) override;

    // A window's element by its XID, for tests and for the backends that meet windows by XID.
    AccessibilityElement windowElement(XWindow window);

    class Element;

private:
    X11Accessibility(Executor& mainExecutor, std::unique_ptr<Accessibility> delegate, Options options);

    // Worker only.
    struct Window;
    Status setUp(XcbConnection& x, const Environment& environment);
    void handle(XcbConnection& x, const XcbWorker::Events& events);
    void clientListChanged(XcbConnection& x);
    void gone(XWindow window);
    std::optional<Window> describe(XWindow window, bool listed);
    bool isListed(XWindow window);
    std::vector<XWindow> stackingTopFirst();
    // Who owns the window, asked once per window while it is listed.
    const WindowOwner& ownerOf(XWindow window);
    // The windows of the application the process belongs to, topmost first, on every desktop.
    std::vector<XWindow> applicationWindows(ProcessId pid);
    bool onCurrentDesktop(XWindow window);
    // The outer frame in root coordinates.
    std::optional<Rect> frameOf(XWindow window, const FrameExtents& extents);
    Point primaryOrigin();
    Result<AccessibilityValue> windowAttribute(XWindow window, std::string_view name);
    Result<AccessibilityValue> applicationAttribute(ProcessId pid, std::string_view name);
    Result<AccessibilityValue> systemWideAttribute(std::string_view name);
    Result<bool> windowSettable(XWindow window, std::string_view name);
    Status writeFrame(XWindow window, std::optional<Point> origin, std::optional<Size> size);
    Status setMinimized(XWindow window, bool minimized);
    bool unmaximize(XWindow window);
    void activate(XWindow window);
    void sendToRoot(XWindow window, std::string_view message, const std::uint32_t (&data)[5]);
    std::vector<std::string> atomNames(const std::vector<std::uint32_t>& atoms);
    std::vector<std::string> windowStates(XWindow window);
    SizeHints sizeHintsOf(XWindow window);

    Executor& mainExecutor_;
    std::unique_ptr<Accessibility> delegate_;
    Options options_;
    using DestroyedList = ObserverList<WindowHash>;
    std::shared_ptr<DestroyedList> destroyed_ = std::make_shared<DestroyedList>();
    struct WorkerState {
        std::set<XWindow> known;  // the client list as last seen, each window watched for its destruction
        std::optional<X11WindowIdentities> identities;
        std::map<XWindow, WindowOwner> owners;
    };
    WorkerState worker;
    XcbWorker worker_;  // last: its thread stops before the rest goes
};

}  // namespace cvn::linux_backend
