#pragma once
// What a key types on an X server: the live keymap and modifier state of the core keyboard through xkbcommon, with
// the locale's compose sequences (dead keys, the compose key). The owner feeds it the server's XKB state changes
// and tells it when the keymap changed.
//
// One thread at a time: the input tap's thread owns it.

#include <cstdint>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Error.hpp"

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace cvn::linux_backend {

class XkbTypedText {
public:
    // The XKB extension must already be set up on the connection (xkb_x11_setup_xkb_extension). `locale` picks the
    // compose sequences; without a table for it, keys type without composing.
    static Result<std::unique_ptr<XkbTypedText>> create(xcb_connection_t* connection, const std::string& locale);
    ~XkbTypedText();
    XkbTypedText(const XkbTypedText&) = delete;
    XkbTypedText& operator=(const XkbTypedText&) = delete;

    std::int32_t deviceId() const { return deviceId_; }

    // The keymap changed on the server (a new keyboard, a remapped key): read it again. False keeps the old one.
    bool reloadKeymap();

    // The same in two steps, for a reader that is behind the server: the keymap is read as soon as the change is
    // seen and put in force when the events before it have been handled (a client that remaps a key for a moment
    // may have put it back by then).
    class Keymap;
    std::shared_ptr<Keymap> fetchKeymap() const;
    void useKeymap(const std::shared_ptr<Keymap>& keymap);
    // The server's state after a change (XkbStateNotify).
    void updateState(std::uint8_t baseMods, std::uint8_t latchedMods, std::uint8_t lockedMods, std::int16_t baseGroup,
                     std::int16_t latchedGroup, std::uint8_t lockedGroup);

    // What the key types now, UTF-8 (control characters included, empty for keys that type nothing). A press goes
    // through the compose sequences: while one is under way it types nothing, and its last key types the result.
    std::string keyText(std::uint8_t keycode, bool isPress);

    bool isCapsLockLocked() const;

private:
    XkbTypedText() = default;

    xcb_connection_t* connection_ = nullptr;
    std::int32_t deviceId_ = -1;
    xkb_context* context_ = nullptr;
    std::shared_ptr<Keymap> keymap_;
    xkb_state* state_ = nullptr;
    struct Mask {
        std::uint8_t base = 0, latched = 0, locked = 0;
        std::int16_t baseGroup = 0, latchedGroup = 0;
        std::uint8_t lockedGroup = 0;
    } mask_;
    xkb_compose_table* composeTable_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
};

}  // namespace cvn::linux_backend
