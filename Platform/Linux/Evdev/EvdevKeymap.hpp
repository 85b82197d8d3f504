#pragma once
// Typed text for the evdev input tap, through xkbcommon: a keymap compiled from rule names (evdev devices carry no
// keymap of their own, so the names stand for the session's layout) and the locale's compose table.
//
// EvdevKeymap is immutable once compiled and may be shared between threads. EvdevKeyboardState follows the keys
// of one seat; it belongs to one thread. Caps lock is not fed to xkb: the tap decides whether a caps lock press
// reached the desktop (the Hyper key swallows it), and passes the lock state with each lookup.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace cvn {
class Environment;
}

namespace cvn::linux_backend {

struct XkbNames {
    std::string rules;  // empty: xkbcommon's default for each
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;

    // XKB_DEFAULT_RULES … XKB_DEFAULT_OPTIONS from the environment, else the system's keyboard configuration file
    // (XKBMODEL, XKBLAYOUT, XKBVARIANT, XKBOPTIONS), else xkbcommon's defaults.
    static XkbNames fromSystem(const Environment& environment,
                               const std::filesystem::path& keyboardFile = "/etc/default/keyboard");
    bool operator==(const XkbNames&) const = default;
};

class EvdevKeymap {
public:
    // How to type one character: the key and the modifier keys (evdev codes) held around it.
    struct Stroke {
        std::uint16_t evdevCode = 0;
        std::vector<std::uint16_t> modifierKeys;
        bool operator==(const Stroke&) const = default;
    };

    // Null when xkbcommon cannot compile the keymap. An empty locale (or one without a compose table) types
    // without compose sequences.
    static std::shared_ptr<const EvdevKeymap> compile(const XkbNames& names, const std::string& locale);
    // The locale compose tables are looked up by: LC_ALL, LC_CTYPE, LANG, else "C".
    static std::string localeFrom(const Environment& environment);

    ~EvdevKeymap();
    EvdevKeymap(const EvdevKeymap&) = delete;
    EvdevKeymap& operator=(const EvdevKeymap&) = delete;

    // The first-level key with the fewest modifiers that types this character in the first layout; none when the
    // layout cannot type it (the evdev backend cannot change the desktop's keymap). '\n' types as Return.
    std::optional<Stroke> strokeFor(char32_t character) const;
    // Every character of the UTF-8 text, or none when one of them cannot be typed or the text is not UTF-8.
    std::optional<std::vector<Stroke>> strokesFor(std::string_view utf8) const;
    bool hasCompose() const { return compose_ != nullptr; }

private:
    friend class EvdevKeyboardState;
    EvdevKeymap() = default;
    void indexStrokes();

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_compose_table* compose_ = nullptr;
    std::uint32_t capsLockIndex_ = 0xffffffff;          // the caps lock modifier's index, looked up once
    std::vector<std::pair<char32_t, Stroke>> strokes_;  // sorted by character
};

class EvdevKeyboardState {
public:
    explicit EvdevKeyboardState(std::shared_ptr<const EvdevKeymap> keymap);
    ~EvdevKeyboardState();
    EvdevKeyboardState(const EvdevKeyboardState&) = delete;
    EvdevKeyboardState& operator=(const EvdevKeyboardState&) = delete;

    // The text of a key event with the keys held so far, then the key's own effect on the state. A press runs
    // through the compose table: a dead key or the start of a sequence types nothing, its end types the result.
    std::string press(std::uint16_t evdevCode, bool capsLockOn);
    std::string repeat(std::uint16_t evdevCode, bool capsLockOn);
    std::string release(std::uint16_t evdevCode, bool capsLockOn);

private:
    std::string textOf(std::uint16_t evdevCode, bool capsLockOn, bool compose);

    std::shared_ptr<const EvdevKeymap> keymap_;
    xkb_state* state_ = nullptr;  // held keys (all but caps lock)
    xkb_state* view_ = nullptr;   // the same with the caps lock state applied, for lookups
    xkb_compose_state* compose_ = nullptr;
};

}  // namespace cvn::linux_backend
