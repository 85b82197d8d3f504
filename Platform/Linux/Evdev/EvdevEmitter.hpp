#pragma once
// From the tap's verdicts back to evdev records for the one output (uinput) device. It follows what the output
// holds, so that the desktop's modifiers match each event's flags (a changed event's added modifiers are pressed
// before it and released once an event no longer carries them), nothing is released that the output never
// pressed, and releaseAll() can let go of everything when the tap stops.
//
// Events that go on as they came are sent as the device's own records; changed and posted ones are rebuilt. Pixel
// scrolls become high-resolution wheel amounts (kHighResolutionPerNotch per kPointsPerNotch points, fractions
// carried to the next one), with a line record whenever a whole notch is reached, for desktops that read lines.
// Posted text is typed key by key with the modifier keys its characters need.
//
// Not thread-safe: it belongs to the tap thread.

#include <linux/input.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Platform/Linux/Evdev/EvdevKeymap.hpp"
#include "Platform/Linux/Evdev/EvdevTranslator.hpp"

namespace cvn::linux_backend {

class EvdevEmitter {
public:
    // The keymap types posted text; null types none.
    explicit EvdevEmitter(std::shared_ptr<const EvdevKeymap> keymap);

    // An event the tap let go on unchanged.
    std::vector<input_event> passAsCame(const TranslatedEvent& source);
    // An event the tap let go on as the callback left it.
    std::vector<input_event> passChanged(const TranslatedEvent& source, const InputEvent& changed);
    // An event the tap swallowed: nothing of it goes on, but modifiers its flags no longer hold are released.
    std::vector<input_event> swallowed(const TranslatedEvent& source);
    // The release of every key and button the output holds.
    std::vector<input_event> releaseAll();
    // After one of the program's own events is through: the output's modifiers go back to the ones these flags
    // (the user's own) hold, so a posted chord leaves no modifier down behind it.
    std::vector<input_event> restoreModifiers(std::uint64_t userFlags);

    const std::set<std::uint16_t>& held() const { return held_; }

private:
    void build(const TranslatedEvent& source, const InputEvent& event, bool asCame, std::vector<input_event>& out);
    void buildKey(const TranslatedEvent& source, const InputEvent& event, std::uint8_t desired,
                  std::vector<input_event>& out);
    void buildScroll(const InputEvent& event, std::vector<input_event>& out);
    void typeText(const std::string& text, std::vector<input_event>& out);
    void syncModifiers(std::uint8_t desired, bool mayPress, std::vector<input_event>& out);
    void emitKey(std::uint16_t code, std::int32_t value, std::vector<input_event>& out);
    std::uint8_t desiredModifiers(std::uint64_t flags) const;
    void noteRecords(const std::vector<input_event>& records);

    std::shared_ptr<const EvdevKeymap> keymap_;
    std::set<std::uint16_t> held_;      // keys and buttons down on the output
    std::set<std::uint16_t> withheld_;  // modifier keys whose press was swallowed: their flag is not the output's
    std::int32_t carryY_ = 0;           // high-resolution amounts short of a notch, per axis
    std::int32_t carryX_ = 0;
    double fractionY_ = 0;  // pixel amounts short of one high-resolution unit
    double fractionX_ = 0;
};

}  // namespace cvn::linux_backend
