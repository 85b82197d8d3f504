#include "Platform/Linux/Evdev/EvdevTranslator.hpp"

#include <algorithm>
#include <cmath>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Keys/ModifierMap.hpp"

namespace cvn::linux_backend {
namespace {

constexpr std::uint16_t kButtons[] = {BTN_LEFT,  BTN_RIGHT,   BTN_MIDDLE, BTN_SIDE,
                                      BTN_EXTRA, BTN_FORWARD, BTN_BACK,   BTN_TASK};

bool isButtonCode(std::uint16_t code) {
    return code >= BTN_MISC && code < KEY_OK;
}

}  // namespace

std::optional<std::int64_t> buttonNumberForEvdev(std::uint16_t code) {
    for (std::size_t i = 0; i < std::size(kButtons); ++i)
        if (kButtons[i] == code) return static_cast<std::int64_t>(i);
    return std::nullopt;
}

std::optional<std::uint16_t> evdevForButtonNumber(std::int64_t buttonNumber) {
    if (buttonNumber < 0 || buttonNumber >= static_cast<std::int64_t>(std::size(kButtons))) return std::nullopt;
    return kButtons[buttonNumber];
}

EvdevTranslator::EvdevTranslator(std::shared_ptr<const EvdevKeymap> keymap) : keyboard_(std::move(keymap)) {}

namespace {

Point clampedTo(const Rect& screen, Point p) {
    return {std::clamp(p.x, screen.minX(), std::max(screen.minX(), screen.maxX() - 1)),
            std::clamp(p.y, screen.minY(), std::max(screen.minY(), screen.maxY() - 1))};
}

Point onScreens(const std::vector<Rect>& screens, Point p) {
    std::optional<Point> best;
    double bestDistance = 0;
    for (const Rect& screen : screens) {
        const Point q = clampedTo(screen, p);
        const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        if (!best || d < bestDistance) {
            best = q;
            bestDistance = d;
        }
    }
    return best.value_or(p);
}

}  // namespace

void EvdevTranslator::setPointer(Point location) {
    pointer_ = onScreens(screens_, location);
    placed_ = true;
}

void EvdevTranslator::setPointerScreens(std::vector<Rect> screens) {
    screens_ = std::move(screens);
    if (screens_.empty()) return;
    if (!placed_) {
        const Rect& first = screens_.front();
        pointer_ = {first.minX() + std::floor(first.width() / 2), first.minY() + std::floor(first.height() / 2)};
    }
    setPointer(pointer_);
}

std::optional<Rect> EvdevTranslator::screenBounds() const {
    if (screens_.empty()) return std::nullopt;
    double minX = screens_.front().minX(), minY = screens_.front().minY();
    double maxX = screens_.front().maxX(), maxY = screens_.front().maxY();
    for (const Rect& r : screens_) {
        minX = std::min(minX, r.minX());
        minY = std::min(minY, r.minY());
        maxX = std::max(maxX, r.maxX());
        maxY = std::max(maxY, r.maxY());
    }
    return Rect{{minX, minY}, {maxX - minX, maxY - minY}};
}

void EvdevTranslator::refreshPointer() {
    if (!stale_ || !source_) return;
    stale_ = false;
    if (auto p = source_()) setPointer(*p);
}

std::uint64_t EvdevTranslator::currentFlags() const {
    std::uint8_t modifiers = 0;
    for (const auto& [id, device] : devices_)
        for (std::uint16_t code : device.held)
            if (auto modifier = ModifierMap::modifierOfKey(code)) modifiers |= *modifier;
    return ModifierMap::eventFlags(modifiers, capsLockOn_);
}

bool EvdevTranslator::anyHeld(std::uint16_t code) const {
    return std::any_of(devices_.begin(), devices_.end(), [&](const auto& d) { return d.second.held.count(code) > 0; });
}

InputEvent EvdevTranslator::baseEvent(InputEventType type) const {
    InputEvent event;
    event.type = type;
    event.location = pointer_;
    event.setFlags(currentFlags());
    return event;
}

std::set<std::uint16_t> EvdevTranslator::heldBy(EvdevDeviceId device) const {
    auto found = devices_.find(device);
    return found == devices_.end() ? std::set<std::uint16_t>{} : found->second.held;
}

EvdevTranslator::FeedResult EvdevTranslator::feed(EvdevDeviceId id, const input_event& input) {
    DeviceState& device = devices_[id];
    FeedResult result;
    if (input.type == EV_SYN && input.code == SYN_DROPPED) {
        device.frame.clear();
        device.dropping = true;
        return result;
    }
    if (input.type == EV_SYN && input.code == SYN_REPORT) {
        if (device.dropping) {
            device.dropping = false;
            result.needsResync = true;
            return result;
        }
        result.events = finishFrame(device);
        return result;
    }
    if (!device.dropping) device.frame.push_back(input);
    return result;
}

std::vector<TranslatedEvent> EvdevTranslator::finishFrame(DeviceState& device) {
    // The frame's buffer is emptied, not given away, so the next frame reuses it.
    std::vector<input_event>& frame = device.frame;

    TranslatedEvent raw;
    raw.tappable = false;
    std::int32_t dx = 0, dy = 0;
    std::vector<input_event> motionRecords, scrollRecords;
    std::int32_t wheel = 0, hwheel = 0, wheelHigh = 0, hwheelHigh = 0;
    bool hasWheelHigh = false, hasHwheelHigh = false;
    std::vector<input_event> keyRecords;

    for (const input_event& e : frame) {
        if (e.type == EV_REL) {
            switch (e.code) {
                case REL_X:
                    dx += e.value;
                    motionRecords.push_back(e);
                    continue;
                case REL_Y:
                    dy += e.value;
                    motionRecords.push_back(e);
                    continue;
                case REL_WHEEL:
                    wheel += e.value;
                    scrollRecords.push_back(e);
                    continue;
                case REL_HWHEEL:
                    hwheel += e.value;
                    scrollRecords.push_back(e);
                    continue;
                case REL_WHEEL_HI_RES:
                    wheelHigh += e.value;
                    hasWheelHigh = true;
                    scrollRecords.push_back(e);
                    continue;
                case REL_HWHEEL_HI_RES:
                    hwheelHigh += e.value;
                    hasHwheelHigh = true;
                    scrollRecords.push_back(e);
                    continue;
                default:
                    break;
            }
        } else if (e.type == EV_KEY) {
            keyRecords.push_back(e);
            continue;
        }
        raw.origin.records.push_back(e);
    }
    frame.clear();

    refreshPointer();
    std::vector<TranslatedEvent> out;
    if (!raw.origin.records.empty()) {
        raw.event = baseEvent(InputEventType::null);
        out.push_back(std::move(raw));
    }
    if (dx != 0 || dy != 0) {
        TranslatedEvent motion;
        motion.origin = {EvdevOrigin::Kind::motion, std::move(motionRecords), 0, 0, dx, dy};
        setPointer({pointer_.x + dx, pointer_.y + dy});
        stale_ = true;
        InputEventType type = InputEventType::mouseMoved;
        std::int64_t button = 0;
        if (anyHeld(BTN_LEFT)) {
            type = InputEventType::leftMouseDragged;
        } else if (anyHeld(BTN_RIGHT)) {
            type = InputEventType::rightMouseDragged;
            button = MouseButtonNumber::right;
        } else {
            for (std::uint16_t code : kButtons)
                if (anyHeld(code)) {
                    type = InputEventType::otherMouseDragged;
                    button = *buttonNumberForEvdev(code);
                    break;
                }
        }
        motion.event = baseEvent(type);
        motion.event.buttonNumber = button;
        out.push_back(std::move(motion));
    }
    // Keys and buttons after the motion: a press in the same frame happens where the pointer went.
    for (const input_event& e : keyRecords) {
        auto made = isButtonCode(e.code) ? buttonEvent(device, e) : keyEvent(device, e);
        if (made) out.push_back(std::move(*made));
    }

    if (!hasWheelHigh) wheelHigh = wheel * kHighResolutionPerNotch;
    if (!hasHwheelHigh) hwheelHigh = hwheel * kHighResolutionPerNotch;
    if (wheel != 0 || hwheel != 0 || wheelHigh != 0 || hwheelHigh != 0) {
        TranslatedEvent scroll;
        scroll.origin = {EvdevOrigin::Kind::scroll, std::move(scrollRecords), 0, 0, 0, 0};
        scroll.event = baseEvent(InputEventType::scrollWheel);
        scroll.event.lineDeltaY = wheel;
        scroll.event.lineDeltaX = hwheel;
        scroll.event.pointDeltaY = wheelHigh * kPointsPerNotch / kHighResolutionPerNotch;
        scroll.event.pointDeltaX = hwheelHigh * kPointsPerNotch / kHighResolutionPerNotch;
        scroll.event.isContinuous =
            wheelHigh != wheel * kHighResolutionPerNotch || hwheelHigh != hwheel * kHighResolutionPerNotch;
        out.push_back(std::move(scroll));
    }
    return out;
}

std::optional<TranslatedEvent> EvdevTranslator::keyEvent(DeviceState& device, const input_event& e) {
    const std::uint16_t code = e.code;
    const bool held = device.held.count(code) > 0;
    // A release or repeat of a key never announced down (pressed while events were lost) is not an event.
    if (e.value != 1 && !held) return std::nullopt;
    if (e.value == 1 && held) return std::nullopt;

    const auto virtualKey = virtualKeyForEvdev(code);
    const bool isCapsLock = code == KEY_CAPSLOCK;
    const bool isModifier = isCapsLock || ModifierMap::modifierOfKey(code).has_value();
    if (isModifier && e.value == 2) return std::nullopt;  // modifiers do not repeat

    TranslatedEvent out;
    out.origin = {EvdevOrigin::Kind::key, {e}, code, e.value, 0, 0};
    std::string text;
    if (e.value == 1) {
        device.held.insert(code);
        text = keyboard_.press(code, capsLockOn_);
        if (isCapsLock) capsLockOn_ = !capsLockOn_;
    } else if (e.value == 0) {
        device.held.erase(code);
        text = keyboard_.release(code, capsLockOn_);
    } else {
        text = keyboard_.repeat(code, capsLockOn_);
    }

    if (!virtualKey) {
        out.tappable = false;
        out.origin.kind = EvdevOrigin::Kind::raw;
        out.event = baseEvent(InputEventType::null);
        return out;
    }
    if (isModifier) {
        out.event = baseEvent(InputEventType::flagsChanged);
    } else {
        out.event = baseEvent(e.value == 0 ? InputEventType::keyUp : InputEventType::keyDown);
        out.event.isAutoRepeat = e.value == 2;
        out.event.text = std::move(text);
    }
    out.event.keyCode = *virtualKey;
    if (isNumericPadEvdev(code)) out.event.isNumericPad = true;
    return out;
}

std::optional<TranslatedEvent> EvdevTranslator::buttonEvent(DeviceState& device, const input_event& e) {
    const std::uint16_t code = e.code;
    const bool held = device.held.count(code) > 0;
    if (e.value == 2) return std::nullopt;
    if ((e.value == 1) == held) return std::nullopt;  // a press while down, a release of what was not announced
    if (e.value == 1)
        device.held.insert(code);
    else
        device.held.erase(code);

    TranslatedEvent out;
    out.origin = {EvdevOrigin::Kind::button, {e}, code, e.value, 0, 0};
    const auto number = buttonNumberForEvdev(code);
    if (!number) {
        out.tappable = false;
        out.origin.kind = EvdevOrigin::Kind::raw;
        out.event = baseEvent(InputEventType::null);
        return out;
    }
    out.event = baseEvent(buttonEventType(*number, e.value != 0));
    out.event.buttonNumber = *number;
    return out;
}

TranslatedEvent EvdevTranslator::release(DeviceState& device, std::uint16_t code) {
    const input_event up = evdevRecord(EV_KEY, code, 0);
    auto made = isButtonCode(code) ? buttonEvent(device, up) : keyEvent(device, up);
    return std::move(*made);  // the code is held, so its release is an event
}

std::vector<TranslatedEvent> EvdevTranslator::resync(EvdevDeviceId id, const std::set<std::uint16_t>& heldNow) {
    DeviceState& device = devices_[id];
    device.frame.clear();
    device.dropping = false;
    std::vector<TranslatedEvent> out;
    const std::set<std::uint16_t> announced = device.held;
    for (std::uint16_t code : announced)
        if (!heldNow.count(code)) out.push_back(release(device, code));
    return out;
}

std::vector<TranslatedEvent> EvdevTranslator::removeDevice(EvdevDeviceId id) {
    auto found = devices_.find(id);
    if (found == devices_.end()) return {};
    std::vector<TranslatedEvent> out;
    const std::set<std::uint16_t> announced = found->second.held;
    for (std::uint16_t code : announced) out.push_back(release(found->second, code));
    devices_.erase(found);
    return out;
}

}  // namespace cvn::linux_backend
