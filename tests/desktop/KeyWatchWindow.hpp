#pragma once
// A plain window of the test's own, on a connection of its own, that records the key and button events it receives:
// what the focused application gets while xdotool plays the user.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "XSessionSupport.hpp"
#include "support/TestSupport.hpp"

namespace cvn::test {

// The X keycode of the marker key "x" (evdev + 8), never bound by a test.
inline constexpr std::uint8_t kMarkerKeycode = KEY_X + 8;

inline void runXdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A plain window that records the key and button events it receives.
class TestWindow {
public:
    struct Received {
        std::uint8_t type;  // XCB_KEY_PRESS …
        std::uint8_t detail;
        std::uint16_t state;
        bool sent = false;  // a SendEvent's, not the server's own
    };

    TestWindow() {
        connection_ = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                     XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 200, 200, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        const char wmClass[] = "tap-test\0TapTest";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        reader_ = std::thread([this] { read(); });
    }
    ~TestWindow() {
        stop_ = true;
        reader_.join();
        xcb_disconnect(connection_);
    }

    std::uint32_t id() const { return window_; }

    // Focuses the window through the window manager and puts the pointer over it.
    void activate() {
        auto opened = linux_backend::XcbConnection::open(Environment::process());
        ASSERT_TRUE(opened.ok());
        linux_backend::XcbConnection& x = **opened;
        ASSERT_TRUE(eventually([&] {
            auto list = x.clientList();
            return std::find(list.begin(), list.end(), window_) != list.end();
        }));
        test::requestActivation(x, window_);
        ASSERT_TRUE(eventually([&] { return x.activeWindow() == window_; }));
        runXdotool("mousemove --window " + std::to_string(window_) + " 50 50");
        // Keys reach it: the marker comes through.
        settle();
    }

    std::vector<Received> received() const { return events_.copy(); }
    void clear() { events_.set({}); }

    bool got(std::uint8_t type, std::uint8_t detail) const {
        auto all = received();
        return std::any_of(all.begin(), all.end(),
                           [&](const Received& r) { return r.type == type && r.detail == detail; });
    }
    std::optional<Received> first(std::uint8_t type, std::uint8_t detail) const {
        for (const Received& r : received())
            if (r.type == type && r.detail == detail) return r;
        return std::nullopt;
    }
    // Types the marker and waits until it arrives: whatever was typed before it has been delivered by then.
    void settle() {
        clear();
        runXdotool("key x");
        ASSERT_TRUE(eventually([&] { return got(XCB_KEY_RELEASE, kMarkerKeycode); })) << "the marker never arrived";
    }

private:
    void read() {
        while (!stop_) {
            pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&p, 1, 20);
            while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                const std::uint8_t type = e->response_type & 0x7F;
                const bool sent = (e->response_type & 0x80) != 0;
                if (type >= XCB_KEY_PRESS && type <= XCB_BUTTON_RELEASE) {
                    const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
                    events_.withLock(
                        [&](std::vector<Received>& all) { all.push_back({type, k->detail, k->state, sent}); });
                }
                std::free(e);
            }
        }
    }

    xcb_connection_t* connection_;
    std::uint32_t window_;
    Guarded<std::vector<Received>> events_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace cvn::test
