#include "Platform/Linux/Evdev/EvdevEmitter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Keys/ModifierMap.hpp"

namespace cvn::linux_backend {
namespace {

constexpr std::uint8_t kModifierBits[] = {LinuxModifier::shift, LinuxModifier::control, LinuxModifier::alt,
                                          LinuxModifier::super};

bool isKeyType(InputEventType type) {
    return isKeyboardEventType(type);
}

bool isMotionType(InputEventType type) {
    return type == InputEventType::mouseMoved || type == InputEventType::leftMouseDragged ||
           type == InputEventType::rightMouseDragged || type == InputEventType::otherMouseDragged;
}

// The button and its press (1) or release (0) of a button event; none for other types.
std::optional<std::pair<std::int64_t, std::int32_t>> buttonOf(const InputEvent& event) {
    switch (event.type) {
        case InputEventType::leftMouseDown:
            return std::pair<std::int64_t, std::int32_t>{MouseButtonNumber::left, 1};
        case InputEventType::leftMouseUp:
            return std::pair<std::int64_t, std::int32_t>{MouseButtonNumber::left, 0};
        case InputEventType::rightMouseDown:
            return std::pair<std::int64_t, std::int32_t>{MouseButtonNumber::right, 1};
        case InputEventType::rightMouseUp:
            return std::pair<std::int64_t, std::int32_t>{MouseButtonNumber::right, 0};
        case InputEventType::otherMouseDown:
            return std::pair<std::int64_t, std::int32_t>{event.buttonNumber, 1};
        case InputEventType::otherMouseUp:
            return std::pair<std::int64_t, std::int32_t>{event.buttonNumber, 0};
        default:
            return std::nullopt;
    }
}

std::int32_t clampToField(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(std::round(value), lo, hi));
}

std::int32_t clampToField(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

EvdevEmitter::EvdevEmitter(std::shared_ptr<const EvdevKeymap> keymap) : keymap_(std::move(keymap)) {}

std::uint8_t EvdevEmitter::desiredModifiers(std::uint64_t flags) const {
    std::uint8_t desired = ModifierMap::linuxModifiers(flags);
    for (std::uint16_t code : withheld_)
        if (auto modifier = ModifierMap::modifierOfKey(code)) desired &= static_cast<std::uint8_t>(~*modifier);
    return desired;
}

void EvdevEmitter::emitKey(std::uint16_t code, std::int32_t value, std::vector<input_event>& out) {
    const bool isHeld = held_.count(code) > 0;
    if (value == 1 && isHeld) return;
    if (value != 1 && !isHeld) return;
    if (value == 1) held_.insert(code);
    if (value == 0) held_.erase(code);
    out.push_back(evdevRecord(EV_KEY, code, value));
}

void EvdevEmitter::syncModifiers(std::uint8_t desired, bool mayPress, std::vector<input_event>& out) {
    for (std::uint8_t modifier : kModifierBits) {
        std::vector<std::uint16_t> keys;
        for (std::uint16_t code : held_)
            if (ModifierMap::modifierOfKey(code) == modifier) keys.push_back(code);
        if ((desired & modifier) && keys.empty() && mayPress) emitKey(ModifierMap::keyForModifier(modifier), 1, out);
        if (!(desired & modifier))
            for (std::uint16_t code : keys) emitKey(code, 0, out);
    }
}

void EvdevEmitter::noteRecords(const std::vector<input_event>& records) {
    for (const input_event& e : records)
        if (e.type == EV_KEY && e.value == 0) withheld_.erase(e.code);
}

std::vector<input_event> EvdevEmitter::passAsCame(const TranslatedEvent& source) {
    std::vector<input_event> out;
    noteRecords(source.origin.records);
    if (source.origin.posted) {
        build(source, source.event, false, out);
    } else {
        build(source, source.event, true, out);
    }
    if (!out.empty()) out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
    return out;
}

std::vector<input_event> EvdevEmitter::passChanged(const TranslatedEvent& source, const InputEvent& changed) {
    std::vector<input_event> out;
    noteRecords(source.origin.records);
    build(source, changed, false, out);
    if (!out.empty()) out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
    return out;
}

std::vector<input_event> EvdevEmitter::swallowed(const TranslatedEvent& source) {
    std::vector<input_event> out;
    noteRecords(source.origin.records);
    const auto& origin = source.origin;
    // A swallowed modifier press must not come back through the sync of later events that carry its flag.
    if (origin.kind == EvdevOrigin::Kind::key && origin.value == 1 && !origin.posted &&
        ModifierMap::modifierOfKey(origin.code))
        withheld_.insert(origin.code);
    if (source.tappable) syncModifiers(desiredModifiers(source.event.flags()), false, out);
    // The desktop saw Alt or Super go down and will see it come up, but never this key: to the window in front that
    // is a lone tap of the modifier, which many toolkits answer by focusing their menu bar (so the keys typed after
    // a chord such as Alt+Space land in the menu). A Control tap in between keeps it a chord.
    auto holds = [&](std::initializer_list<std::uint16_t> codes) {
        return std::any_of(codes.begin(), codes.end(), [&](std::uint16_t code) { return held_.count(code) != 0; });
    };
    if (origin.kind == EvdevOrigin::Kind::key && origin.value == 1 && !origin.posted && origin.code != KEY_CAPSLOCK &&
        !ModifierMap::modifierOfKey(origin.code) && holds({KEY_LEFTALT, KEY_RIGHTALT, KEY_LEFTMETA, KEY_RIGHTMETA}) &&
        !holds({KEY_LEFTCTRL, KEY_RIGHTCTRL})) {
        if (!out.empty()) out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
        emitKey(KEY_LEFTCTRL, 1, out);
        out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
        emitKey(KEY_LEFTCTRL, 0, out);
    }
    if (!out.empty()) out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
    return out;
}

std::vector<input_event> EvdevEmitter::releaseAll() {
    std::vector<input_event> out;
    const std::set<std::uint16_t> held = held_;
    for (std::uint16_t code : held) emitKey(code, 0, out);
    withheld_.clear();
    if (!out.empty()) out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
    return out;
}

std::vector<input_event> EvdevEmitter::restoreModifiers(std::uint64_t userFlags) {
    std::vector<input_event> out;
    syncModifiers(desiredModifiers(userFlags), true, out);
    if (!out.empty()) out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
    return out;
}

void EvdevEmitter::build(const TranslatedEvent& source, const InputEvent& event, bool asCame,
                         std::vector<input_event>& out) {
    if (!source.tappable) {
        for (const input_event& e : source.origin.records) {
            if (e.type == EV_KEY)
                emitKey(e.code, e.value, out);
            else
                out.push_back(e);
        }
        return;
    }
    const std::uint8_t desired = desiredModifiers(event.flags());
    if (isKeyType(event.type)) {
        buildKey(source, event, desired, out);
        return;
    }
    syncModifiers(desired, true, out);
    if (auto button = buttonOf(event)) {
        std::optional<std::uint16_t> code = evdevForButtonNumber(button->first);
        if (source.origin.kind == EvdevOrigin::Kind::button && source.origin.code != 0 &&
            event.buttonNumber == source.event.buttonNumber && event.type == source.event.type)
            code = source.origin.code;
        // A posted click somewhere else than the pointer goes there first.
        if (source.origin.posted) {
            if (source.origin.dx != 0) out.push_back(evdevRecord(EV_REL, REL_X, source.origin.dx));
            if (source.origin.dy != 0) out.push_back(evdevRecord(EV_REL, REL_Y, source.origin.dy));
        }
        if (code) emitKey(*code, button->second, out);
        return;
    }
    if (isMotionType(event.type)) {
        std::int32_t dx = source.origin.dx;
        std::int32_t dy = source.origin.dy;
        if (!asCame) {
            dx = clampToField(dx + (event.location.x - source.event.location.x));
            dy = clampToField(dy + (event.location.y - source.event.location.y));
        }
        if (dx != 0) out.push_back(evdevRecord(EV_REL, REL_X, dx));
        if (dy != 0) out.push_back(evdevRecord(EV_REL, REL_Y, dy));
        return;
    }
    if (event.type == InputEventType::scrollWheel) {
        if (asCame) {
            for (const input_event& e : source.origin.records) out.push_back(e);
        } else {
            buildScroll(event, out);
        }
    }
}

void EvdevEmitter::buildKey(const TranslatedEvent& source, const InputEvent& event, std::uint8_t desired,
                            std::vector<input_event>& out) {
    const EvdevOrigin& origin = source.origin;
    if (origin.posted && !event.text.empty()) {
        // A key event that types text: the text goes out on the press; its release has nothing left to do.
        if (event.type == InputEventType::keyDown) typeText(event.text, out);
        syncModifiers(desired, true, out);
        return;
    }
    std::optional<std::uint16_t> code = evdevForVirtualKey(event.keyCode);
    if (origin.kind == EvdevOrigin::Kind::key && origin.code != 0 && event.keyCode == source.event.keyCode)
        code = origin.code;

    std::int32_t value = 0;
    switch (event.type) {
        case InputEventType::keyDown:
            value = event.isAutoRepeat ? 2 : 1;
            break;
        case InputEventType::keyUp:
            value = 0;
            break;
        default:
            value = origin.value == 0 ? 0 : 1;
            break;  // flags changed: the modifier key's own motion
    }
    if (event.type == InputEventType::flagsChanged) {
        // The modifier key itself first, so that the sync after it sees it held or gone.
        if (code) emitKey(*code, value, out);
        syncModifiers(desired, true, out);
        return;
    }
    syncModifiers(desired, true, out);
    if (code) emitKey(*code, value, out);
}

void EvdevEmitter::typeText(const std::string& text, std::vector<input_event>& out) {
    if (!keymap_) return;
    auto strokes = keymap_->strokesFor(text);
    if (!strokes) return;
    for (const EvdevKeymap::Stroke& stroke : *strokes) {
        // Exactly the stroke's modifiers: release any other the output holds.
        std::uint8_t wanted = 0;
        for (std::uint16_t key : stroke.modifierKeys)
            if (auto modifier = ModifierMap::modifierOfKey(key)) wanted |= *modifier;
        syncModifiers(wanted, false, out);
        for (std::uint16_t key : stroke.modifierKeys) emitKey(key, 1, out);
        emitKey(stroke.evdevCode, 1, out);
        emitKey(stroke.evdevCode, 0, out);
        out.push_back(evdevRecord(EV_SYN, SYN_REPORT, 0));
    }
}

void EvdevEmitter::buildScroll(const InputEvent& event, std::vector<input_event>& out) {
    auto axis = [&](double points, std::int64_t lines, std::int32_t& carry, double& fraction, std::uint16_t lineCode,
                    std::uint16_t highCode) {
        if (event.isContinuous) {
            const double units = points * kHighResolutionPerNotch / kPointsPerNotch + fraction;
            if (!std::isfinite(units)) return;
            // A hair of tolerance, so that thirds carried three times make a whole unit.
            const std::int32_t whole = clampToField(std::trunc(units + (units < 0 ? -1e-9 : 1e-9)));
            fraction = units - whole;
            if (whole == 0) return;
            out.push_back(evdevRecord(EV_REL, highCode, whole));
            const std::int64_t total = static_cast<std::int64_t>(carry) + whole;
            const std::int64_t notches = total / kHighResolutionPerNotch;
            carry = static_cast<std::int32_t>(total - notches * kHighResolutionPerNotch);
            if (notches != 0) out.push_back(evdevRecord(EV_REL, lineCode, clampToField(notches)));
        } else if (lines != 0) {
            const std::int32_t notches = clampToField(lines);
            out.push_back(evdevRecord(EV_REL, lineCode, notches));
            out.push_back(
                evdevRecord(EV_REL, highCode, clampToField(static_cast<std::int64_t>(notches) * kHighResolutionPerNotch)));
        }
    };
    axis(event.pointDeltaY, event.lineDeltaY, carryY_, fractionY_, REL_WHEEL, REL_WHEEL_HI_RES);
    axis(event.pointDeltaX, event.lineDeltaX, carryX_, fractionX_, REL_HWHEEL, REL_HWHEEL_HI_RES);
}

}  // namespace cvn::linux_backend
