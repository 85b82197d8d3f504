#include "Platform/Linux/Evdev/EvdevObservedPointer.hpp"

#include <algorithm>
#include <cmath>

namespace cvn::linux_backend {
namespace {

int fingersOfTool(std::uint16_t code) {
    switch (code) {
        case BTN_TOOL_FINGER:
            return 1;
        case BTN_TOOL_DOUBLETAP:
            return 2;
        case BTN_TOOL_TRIPLETAP:
            return 3;
        case BTN_TOOL_QUADTAP:
            return 4;
        case BTN_TOOL_QUINTTAP:
            return 5;
        default:
            return 0;
    }
}

double span(const EvdevAbsoluteAxis& axis) {
    return std::max(1, axis.maximum - axis.minimum);
}

}  // namespace

EvdevObservedPointer::EvdevObservedPointer(const EvdevCapabilities& c) {
    const bool direct = c.properties.count(INPUT_PROP_DIRECT) > 0;
    const bool pen = c.keys.count(BTN_TOOL_PEN) > 0;
    kind_ = direct || pen ? Kind::absolute : Kind::touchpad;
    buttonPad_ = c.properties.count(INPUT_PROP_BUTTONPAD) > 0;
    if (auto x = c.absoluteAxes.find(ABS_X); x != c.absoluteAxes.end()) xAxis_ = x->second;
    if (auto y = c.absoluteAxes.find(ABS_Y); y != c.absoluteAxes.end()) yAxis_ = y->second;
    pixelsPerUnitX_ = xAxis_.resolution > 0
                          ? kTouchpadPixelsPerMillimetre / xAxis_.resolution
                          : kTouchpadPixelsPerMillimetre * kAssumedTouchpadWidthMillimetres / span(xAxis_);
    pixelsPerUnitY_ = yAxis_.resolution > 0 ? kTouchpadPixelsPerMillimetre / yAxis_.resolution : pixelsPerUnitX_;
}

std::vector<InputEvent> EvdevObservedPointer::feed(const input_event& r, Point& pointer,
                                                   const std::optional<Rect>& screens, std::uint64_t flags) {
    if (r.type == EV_SYN && r.code == SYN_DROPPED) {
        dropping_ = true;
        return {};
    }
    if (r.type == EV_SYN && r.code == SYN_REPORT) {
        if (!dropping_) return finishFrame(pointer, screens, flags);
        // After a loss the device's state is not known: the next position starts afresh.
        dropping_ = false;
        nextX_ = nextY_ = std::nullopt;
        nextFingers_ = std::nullopt;
        nextTouching_ = std::nullopt;
        buttonRecords_.clear();
        x_ = y_ = std::nullopt;
        return {};
    }
    if (dropping_) return {};
    if (r.type == EV_ABS) {
        if (r.code == ABS_X) nextX_ = r.value;
        if (r.code == ABS_Y) nextY_ = r.value;
    } else if (r.type == EV_KEY && r.value != 2) {
        if (const int fingers = fingersOfTool(r.code)) {
            // A change of count is the old tool's release and the new one's press, in either order.
            if (r.value == 1)
                nextFingers_ = fingers;
            else if (!nextFingers_ && fingers_ == fingers)
                nextFingers_ = 0;
        } else if (r.code == BTN_TOUCH) {
            nextTouching_ = r.value != 0;
        } else if (r.code == BTN_LEFT || r.code == BTN_RIGHT || r.code == BTN_MIDDLE || r.code == BTN_STYLUS ||
                   r.code == BTN_STYLUS2) {
            buttonRecords_.emplace_back(r.code, r.value != 0);
        }
    }
    return {};
}

InputEvent EvdevObservedPointer::event(InputEventType type, Point location, std::uint64_t flags,
                                       std::int64_t button) const {
    InputEvent e;
    e.type = type;
    e.location = location;
    e.setFlags(flags);
    e.buttonNumber = button;
    e.canSwallow = false;
    e.canChange = false;
    return e;
}

std::optional<std::int64_t> EvdevObservedPointer::heldButton() const {
    if (held_.empty()) return std::nullopt;
    // Left before right before the others, as a mouse's drag is named.
    return *std::min_element(held_.begin(), held_.end());
}

std::vector<InputEvent> EvdevObservedPointer::finishFrame(Point& pointer, const std::optional<Rect>& screens,
                                                          std::uint64_t flags) {
    std::vector<InputEvent> out;
    const int fingersBefore = fingers_;
    const bool touchingBefore = touching_;
    if (nextFingers_) fingers_ = *nextFingers_;
    if (nextTouching_) touching_ = *nextTouching_;
    const bool positioned = nextX_ || nextY_;
    const std::optional<std::int32_t> newX = nextX_ ? nextX_ : x_;
    const std::optional<std::int32_t> newY = nextY_ ? nextY_ : y_;

    auto moved = [&] {
        InputEventType type = InputEventType::mouseMoved;
        const auto button = heldButton();
        if (button == MouseButtonNumber::left)
            type = InputEventType::leftMouseDragged;
        else if (button == MouseButtonNumber::right)
            type = InputEventType::rightMouseDragged;
        else if (button)
            type = InputEventType::otherMouseDragged;
        out.push_back(event(type, pointer, flags, button.value_or(0)));
    };

    std::vector<std::pair<std::uint16_t, bool>> buttons = std::move(buttonRecords_);
    buttonRecords_.clear();
    if (kind_ == Kind::touchpad) {
        const bool sameTouch = touchingBefore && touching_ && fingersBefore == fingers_;
        if (positioned && sameTouch && x_ && y_ && newX && newY) {
            const double dx = std::round((*newX - *x_) * pixelsPerUnitX_);
            const double dy = std::round((*newY - *y_) * pixelsPerUnitY_);
            if (fingers_ == 1 && (dx != 0 || dy != 0)) {
                pointer = {pointer.x + dx, pointer.y + dy};
                moved();
            } else if (fingers_ == 2 && held_.empty() && (dx != 0 || dy != 0)) {
                InputEvent scroll = event(InputEventType::scrollWheel, pointer, flags);
                scroll.isContinuous = true;
                scroll.pointDeltaY = -dy;
                scroll.pointDeltaX = -dx;
                scroll.scrollPhase = scrolling_ ? ScrollPhase::changed : ScrollPhase::began;
                scrolling_ = true;
                out.push_back(scroll);
            }
        }
        // Lifting or adding a finger, or a click, ends the scroll.
        if (scrolling_ && (fingers_ != 2 || !touching_ || !buttons.empty())) {
            InputEvent end = event(InputEventType::scrollWheel, pointer, flags);
            end.isContinuous = true;
            end.scrollPhase = ScrollPhase::ended;
            scrolling_ = false;
            out.push_back(end);
        }
    } else {
        if (positioned && screens && newX && newY) {
            pointer = {screens->minX() + (*newX - xAxis_.minimum) / span(xAxis_) * screens->width(),
                       screens->minY() + (*newY - yAxis_.minimum) / span(yAxis_) * screens->height()};
            moved();
        }
        if (touching_ != touchingBefore) buttons.emplace_back(BTN_TOUCH, touching_);
    }
    x_ = newX;
    y_ = newY;
    nextX_ = nextY_ = std::nullopt;
    nextFingers_ = std::nullopt;
    nextTouching_ = std::nullopt;

    for (const auto& [code, down] : buttons) {
        std::int64_t number = MouseButtonNumber::left;
        if (code == BTN_RIGHT || code == BTN_STYLUS2) number = MouseButtonNumber::right;
        if (code == BTN_MIDDLE || code == BTN_STYLUS) number = MouseButtonNumber::middle;
        if (code == BTN_LEFT && buttonPad_) {
            // A button pad's one button: which one it is depends on the fingers down when it is pressed.
            auto pressed = std::find_if(pressedAs_.begin(), pressedAs_.end(),
                                        [&](const auto& entry) { return entry.first == code; });
            if (down) {
                number = fingers_ >= 3   ? MouseButtonNumber::middle
                         : fingers_ == 2 ? MouseButtonNumber::right
                                         : MouseButtonNumber::left;
                if (pressed == pressedAs_.end()) pressedAs_.emplace_back(code, number);
            } else if (pressed != pressedAs_.end()) {
                number = pressed->second;
                pressedAs_.erase(pressed);
            }
        }
        auto isHeld = std::find(held_.begin(), held_.end(), number);
        if (down == (isHeld != held_.end())) continue;
        if (down)
            held_.push_back(number);
        else
            held_.erase(isHeld);
        out.push_back(event(buttonEventType(number, down), pointer, flags, number));
    }
    return out;
}

}  // namespace cvn::linux_backend
