#include "Platform/Linux/X11/X11InputMapping.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Keys/ModifierMap.hpp"

namespace cvn::linux_backend {

namespace X11InputMapping {

Error tapError(InputTapErrorCode code, std::string description) {
    return Error{kInputTapErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

std::uint16_t xMask(std::uint8_t linuxModifiers, const XModifierMasks& masks) {
    std::uint16_t mask = 0;
    if (linuxModifiers & LinuxModifier::shift) mask |= masks.shift;
    if (linuxModifiers & LinuxModifier::control) mask |= masks.control;
    if (linuxModifiers & LinuxModifier::alt) mask |= masks.alt;
    if (linuxModifiers & LinuxModifier::super) mask |= masks.super;
    return mask;
}

std::vector<std::uint16_t> lockVariants(std::uint16_t mask, const XModifierMasks& masks) {
    std::vector<std::uint16_t> variants;
    for (std::uint16_t extra : {std::uint16_t{0}, masks.lock, masks.numLock,
                                static_cast<std::uint16_t>(masks.lock | masks.numLock)}) {
        std::uint16_t variant = mask | extra;
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) variants.push_back(variant);
    }
    return variants;
}

std::optional<std::uint8_t> xKeycodeForVirtualKey(std::uint16_t virtualKey) {
    auto evdev = evdevForVirtualKey(virtualKey);
    if (!evdev || *evdev + kXKeycodeOffset > 255) return std::nullopt;
    return static_cast<std::uint8_t>(*evdev + kXKeycodeOffset);
}

std::optional<std::uint16_t> virtualKeyForXKeycode(std::uint8_t keycode) {
    if (keycode < kXKeycodeOffset) return std::nullopt;
    return virtualKeyForEvdev(static_cast<std::uint16_t>(keycode - kXKeycodeOffset));
}

std::optional<std::uint8_t> xButtonForButtonNumber(std::int64_t buttonNumber) {
    if (buttonNumber == 0) return 1;
    if (buttonNumber == 1) return 3;
    if (buttonNumber == 2) return 2;
    if (buttonNumber == 100) return 6;
    if (buttonNumber == 101) return 7;
    if (buttonNumber >= 3 && buttonNumber <= 250) return static_cast<std::uint8_t>(buttonNumber + 5);
    return std::nullopt;
}

std::optional<std::int64_t> buttonNumberForXButton(std::uint8_t button) {
    switch (button) {
        case 1: return 0;
        case 2: return 2;
        case 3: return 1;
        case 0: case 4: case 5: case 6: case 7: return std::nullopt;
        default: return static_cast<std::int64_t>(button) - 5;
    }
}

std::optional<WheelStep> wheelStepForXButton(std::uint8_t button) {
    switch (button) {
        case 4: return WheelStep{1, 0};
        case 5: return WheelStep{-1, 0};
        case 6: return WheelStep{0, -1};
        case 7: return WheelStep{0, 1};
        default: return std::nullopt;
    }
}

std::vector<WheelClicks> wheelClicksForLines(std::int32_t linesY, std::int32_t linesX) {
    std::vector<WheelClicks> clicks;
    auto add = [&](std::int32_t lines, std::uint8_t positive, std::uint8_t negative) {
        if (lines == 0) return;
        std::int64_t count = std::min<std::int64_t>(std::abs(static_cast<std::int64_t>(lines)), kMaxWheelClicks);
        clicks.push_back({lines > 0 ? positive : negative, static_cast<std::int32_t>(count)});
    };
    add(linesY, 4, 5);
    add(linesX, 7, 6);
    return clicks;
}

std::vector<XGrab> grabsFor(const InterestItem& item, const XModifierMasks& masks) {
    using Kind = InterestItem::Kind;
    auto withModifiers = [&](XGrab::Kind kind, std::uint8_t detail) {
        std::vector<XGrab> grabs;
        if (!item.modifiers) {
            grabs.push_back({kind, detail, kXAnyModifier});
            return grabs;
        }
        // fn has no Linux modifier: such a chord can never be pressed here.
        if (item.modifiers->contains(CVNModifierFlags::function)) return grabs;
        const std::uint16_t mask = xMask(ModifierMap::linuxModifiers(item.modifiers->cgEventFlags()), masks);
        for (std::uint16_t variant : lockVariants(mask, masks)) grabs.push_back({kind, detail, variant});
        return grabs;
    };
    switch (item.kind) {
        case Kind::keyChord: {
            auto keycode = xKeycodeForVirtualKey(item.keyCode);
            if (!keycode) return {};
            return withModifiers(XGrab::Kind::key, *keycode);
        }
        case Kind::mouseButton: {
            auto button = xButtonForButtonNumber(item.buttonNumber);
            // The left and right buttons are never taken: every click of the session would wait on the tap.
            if (!button || *button == 1 || *button == 3) return {};
            return withModifiers(XGrab::Kind::button, *button);
        }
        case Kind::scrollWheel: {
            std::vector<XGrab> grabs;
            for (std::uint8_t button = 4; button <= 7; ++button)
                grabs.push_back({XGrab::Kind::button, button, kXAnyModifier});
            return grabs;
        }
        case Kind::wholeKeyboard:
            return {};
    }
    return {};
}

}  // namespace X11InputMapping

void ScrollValuatorLines::setDevice(std::uint16_t deviceId, std::map<std::uint16_t, Valuator> valuators) {
    auto& tracks = devices_[deviceId];
    tracks.clear();
    for (const auto& [number, valuator] : valuators) {
        if (valuator.increment == 0 || !std::isfinite(valuator.increment)) continue;
        tracks[number] = Track{valuator, std::nullopt, 0};
    }
    if (tracks.empty()) devices_.erase(deviceId);
}

void ScrollValuatorLines::forgetDevices() { devices_.clear(); }

bool ScrollValuatorLines::isScrollValuator(std::uint16_t deviceId, std::uint16_t valuator) const {
    auto device = devices_.find(deviceId);
    return device != devices_.end() && device->second.count(valuator) != 0;
}

X11InputMapping::WheelStep ScrollValuatorLines::add(std::uint16_t deviceId, std::uint16_t valuator, double value) {
    X11InputMapping::WheelStep step;
    auto device = devices_.find(deviceId);
    if (device == devices_.end()) return step;
    auto found = device->second.find(valuator);
    if (found == device->second.end() || !std::isfinite(value)) return step;
    Track& track = found->second;
    if (!track.last) {
        track.last = value;
        return step;
    }
    track.pending += (value - *track.last) / track.valuator.increment;
    track.last = value;
    const double whole = std::trunc(track.pending);
    if (whole == 0) return step;
    track.pending -= whole;
    const auto lines = static_cast<std::int64_t>(std::clamp(whole, -1e6, 1e6));
    // Valuators grow downwards and to the right; a line up is positive on axis 1.
    if (track.valuator.axis == Axis::vertical)
        step.lineDeltaY = -lines;
    else
        step.lineDeltaX = lines;
    return step;
}

void ScrollValuatorLines::reset(std::uint16_t deviceId) {
    auto device = devices_.find(deviceId);
    if (device == devices_.end()) return;
    for (auto& [number, track] : device->second) {
        track.last.reset();
        track.pending = 0;
    }
}

}  // namespace cvn::linux_backend
