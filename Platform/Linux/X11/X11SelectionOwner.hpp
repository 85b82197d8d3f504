#pragma once
// Who owns an X selection (CLIPBOARD for the pasteboard), followed through XFixes selection-owner events on a
// connection of its own: the owner window, its process (the window's _NET_WM_PID, else the X-Resource extension's
// client pid) and the application that process is (the desktop-entry resolver).
//
// Not thread-safe: one thread (the program's GUI thread) watches fileDescriptor() and calls everything.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "Platform/Linux/Session/DesktopEntries.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

struct SelectionOwner {
    XWindow window = 0;  // 0: nobody owns the selection
    std::optional<int> processIdentifier;
    std::optional<ApplicationIdentity> application;
    // Counts the owner changes seen so far (a new owner, or the owner window or its client gone): two answers with
    // the same count describe the same change.
    std::uint64_t change = 0;

    bool operator==(const SelectionOwner&) const = default;
};

class X11SelectionOwner {
public:
    struct Options {
        std::string selection = "CLIPBOARD";
        std::filesystem::path procRoot = "/proc";
        // An owner whose application no desktop entry names makes the entries be read again, at most this often
        // (an application installed while the program runs).
        Duration entryReloadInterval = std::chrono::seconds(30);
    };

    // Connects to $DISPLAY; fails without a display or without XFixes (then no change can be followed).
    static Result<std::unique_ptr<X11SelectionOwner>> open(const Environment& environment, Options options);
    static Result<std::unique_ptr<X11SelectionOwner>> open(const Environment& environment) {
        return open(environment, Options{});
    }
    ~X11SelectionOwner();
    X11SelectionOwner(const X11SelectionOwner&) = delete;
    X11SelectionOwner& operator=(const X11SelectionOwner&) = delete;

    // Readable when events arrived: call processEvents() then.
    int fileDescriptor() const;
    void processEvents();

    // The owner as of now: a round trip first, so every change the server made before this call has been seen.
    // The process and application are looked up once per owner window. A lost connection answers the last owner.
    SelectionOwner current();

    // Whether the X-Resource extension can name the process of a window that does not say it.
    bool hasClientPids() const { return hasXRes_; }
    // The connection's failure, once it broke.
    const Status& connectionStatus() const { return status_; }

private:
    X11SelectionOwner(std::unique_ptr<XcbConnection> x, const Environment& environment, Options options);
    void handle(xcb_generic_event_t* event);
    void checkConnection();
    std::optional<int> clientPid(XWindow window);
    void describe(SelectionOwner& owner);

    std::unique_ptr<XcbConnection> x_;
    Options options_;
    std::string language_;
    XAtom selection_ = 0;
    std::uint8_t xfixesFirstEvent_ = 0;
    bool hasXRes_ = false;
    ReloadingDesktopEntries entries_;
    SelectionOwner latest_;
    bool described_ = false;  // latest_ has its process and application looked up
    Status status_;
};

}  // namespace cvn::linux_backend
