#pragma once
// The one owner of the event tap's recording mode. Whoever wants the next chord or extra mouse button the user
// presses (the shortcut recorder, later Watch Me) begins a capture and holds its token: while any token lives the
// tap records (on X11 it holds the whole keyboard, so no key reaches any window and no chord fires its rule), and
// each recorded chord or button goes to the newest live token only. When the last token ends, recording is off.
//
// A token ends when its holder ends it or drops it, or when the owner ends every capture (the program quitting,
// the state going); then the holder hears it through its handler's onEnded.
//
// Beside the tap, the program's own window can see keys itself (the simulated desktop, a session without input):
// the shell installs the translation of such a key press into a stored chord, which the holders use.
//
// Threads: the main executor, for every member; tokens too.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CVNKit/Models/InputKinds.hpp"
#include "CVNKit/Models/KeyboardShortcutSpec.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"

namespace cvn {

struct ShortcutCaptureHandler {
    // A chord the tap recorded: its key code, the modifiers held (fn included, caps lock not) and its label.
    std::function<void(const KeyboardShortcutSpec&)> onShortcut;
    // An extra mouse button or wheel tilt pressed while recording; may be empty.
    std::function<void(MouseButtonType, CVNModifierFlags)> onMouseButton;
    // The owner ended the capture (not called when the holder ends or drops its token itself); may be empty.
    std::function<void()> onEnded;
};

// A key press as one of the program's own windows saw it: the X keycode (the evdev code + 8) and the Linux
// modifiers held.
struct NativeKeyPress {
    std::uint32_t scanCode = 0;
    bool control = false;
    bool alt = false;
    bool super = false;
    bool shift = false;
    bool operator==(const NativeKeyPress&) const = default;
};

// The stored position and modifiers of a native key press; none for a key with no stored position and for the
// modifier keys themselves, which make no chord.
struct NativeChord {
    std::uint16_t keyCode = 0;
    CVNModifierFlags modifiers;
    bool operator==(const NativeChord&) const = default;
};
using NativeKeyTranslator = std::function<std::optional<NativeChord>(const NativeKeyPress&)>;

class ShortcutCaptures;

class ShortcutCaptureToken {
public:
    ShortcutCaptureToken() = default;
    ShortcutCaptureToken(ShortcutCaptureToken&& other) noexcept;
    ShortcutCaptureToken& operator=(ShortcutCaptureToken&& other) noexcept;
    ShortcutCaptureToken(const ShortcutCaptureToken&) = delete;
    ShortcutCaptureToken& operator=(const ShortcutCaptureToken&) = delete;
    ~ShortcutCaptureToken();

    // Ends the capture; its handler hears nothing more. Nothing when it has ended already.
    void end();
    bool isActive() const;

private:
    friend class ShortcutCaptures;
    struct Registry;
    ShortcutCaptureToken(std::weak_ptr<Registry> registry, std::uint64_t id);

    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
};

class ShortcutCaptures {
public:
    // `setRecording` switches the tap's recording mode; it is called with true when the first capture begins and
    // with false when the last one ends.
    explicit ShortcutCaptures(std::function<void(bool)> setRecording);
    // Ends every capture that is left, telling each holder.
    ~ShortcutCaptures();
    ShortcutCaptures(const ShortcutCaptures&) = delete;
    ShortcutCaptures& operator=(const ShortcutCaptures&) = delete;

    [[nodiscard]] ShortcutCaptureToken begin(ShortcutCaptureHandler handler);
    // Hands a recorded chord or button to the newest live capture; false when there is none.
    bool deliverShortcut(const KeyboardShortcutSpec& shortcut);
    bool deliverMouseButton(MouseButtonType button, CVNModifierFlags modifiers);
    // Ends every capture, newest first, telling each holder; recording goes off.
    void endAll();
    bool isCapturing() const;
    std::size_t count() const;

    void setNativeKeyTranslator(NativeKeyTranslator translator);
    // None without a translator, or for a press that makes no chord.
    std::optional<NativeChord> translate(const NativeKeyPress& press) const;

private:
    std::shared_ptr<ShortcutCaptureToken::Registry> registry_;
    NativeKeyTranslator translator_;
};

}  // namespace cvn
