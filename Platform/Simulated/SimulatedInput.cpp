#include "Platform/Simulated/SimulatedInput.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace cvn::sim {

namespace {

// The flag of a modifier key; caps lock (57) toggles instead.
std::uint64_t modifierMask(std::uint16_t keyCode) {
    switch (keyCode) {
        case 54:
        case 55:
            return EventFlags::command;
        case 56:
        case 60:
            return EventFlags::shift;
        case 58:
        case 61:
            return EventFlags::option;
        case 59:
        case 62:
            return EventFlags::control;
        case 63:
            return EventFlags::function;
        case 57:
            return EventFlags::capsLock;
        default:
            return 0;
    }
}

bool isModifierKey(std::uint16_t keyCode) {
    return modifierMask(keyCode) != 0;
}

struct TypedKey {
    std::uint16_t keyCode;
    std::string_view plain;
    std::string_view shifted;
};

// What the keys of a US layout type.
constexpr TypedKey kUsLayout[] = {
    {0, "a", "A"},  {1, "s", "S"},  {2, "d", "D"},    {3, "f", "F"},        {4, "h", "H"},  {5, "g", "G"},
    {6, "z", "Z"},  {7, "x", "X"},  {8, "c", "C"},    {9, "v", "V"},        {11, "b", "B"}, {12, "q", "Q"},
    {13, "w", "W"}, {14, "e", "E"}, {15, "r", "R"},   {16, "y", "Y"},       {17, "t", "T"}, {18, "1", "!"},
    {19, "2", "@"}, {20, "3", "#"}, {21, "4", "$"},   {22, "6", "^"},       {23, "5", "%"}, {24, "=", "+"},
    {25, "9", "("}, {26, "7", "&"}, {27, "-", "_"},   {28, "8", "*"},       {29, "0", ")"}, {30, "]", "}"},
    {31, "o", "O"}, {32, "u", "U"}, {33, "[", "{"},   {34, "i", "I"},       {35, "p", "P"}, {36, "\r", "\r"},
    {37, "l", "L"}, {38, "j", "J"}, {39, "'", "\""},  {40, "k", "K"},       {41, ";", ":"}, {42, "\\", "|"},
    {43, ",", "<"}, {44, "/", "?"}, {45, "n", "N"},   {46, "m", "M"},       {47, ".", ">"}, {48, "\t", "\t"},
    {49, " ", " "}, {50, "`", "~"}, {51, "\b", "\b"}, {53, "\x1b", "\x1b"},
};

std::string typedText(std::uint16_t keyCode, std::uint64_t flags) {
    const auto* key = std::find_if(std::begin(kUsLayout), std::end(kUsLayout),
                                   [&](const TypedKey& k) { return k.keyCode == keyCode; });
    if (key == std::end(kUsLayout)) return {};
    bool isLetter = key->plain.size() == 1 && key->plain[0] >= 'a' && key->plain[0] <= 'z';
    if ((flags & EventFlags::control) && isLetter) return std::string(1, static_cast<char>(key->plain[0] - 'a' + 1));
    bool shifted = (flags & EventFlags::shift) != 0;
    if (isLetter && (flags & EventFlags::capsLock)) shifted = !shifted;
    return std::string(shifted ? key->shifted : key->plain);
}

bool isButtonDown(InputEventType type) {
    return type == InputEventType::leftMouseDown || type == InputEventType::rightMouseDown ||
           type == InputEventType::otherMouseDown;
}

bool isButtonUp(InputEventType type) {
    return type == InputEventType::leftMouseUp || type == InputEventType::rightMouseUp ||
           type == InputEventType::otherMouseUp;
}

void fillContinuous(InputEvent& event, double pointsY, double pointsX) {
    event.isContinuous = true;
    event.pointDeltaY = pointsY;
    event.pointDeltaX = pointsX;
    event.lineDeltaY = static_cast<std::int64_t>(pointsY / SimulatedInput::kPointsPerLine);
    event.lineDeltaX = static_cast<std::int64_t>(pointsX / SimulatedInput::kPointsPerLine);
}

Error tapError(InputTapErrorCode code, std::string description) {
    return Error{kInputTapErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

}  // namespace

class SimulatedInput::Tap final : public ActiveTap {
public:
    Tap(SimulatedInput& input, std::uint64_t id) : input_(input), id_(id) {}
    ~Tap() override { input_.removeTap(id_); }

    void setEnabled(bool enabled) override { input_.setTapEnabled(id_, enabled); }
    bool isEnabled() const override { return input_.tapEnabled(id_); }
    std::vector<InterestAnswer> setInterest(std::vector<InterestItem> items) override {
        return input_.setInterest(id_, std::move(items));
    }

private:
    SimulatedInput& input_;
    const std::uint64_t id_;
};

SimulatedInput::SimulatedInput(SimulatedTapMode mode) : mode_(mode), queue_("com.corvane.eventtap") {}

SimulatedInput::~SimulatedInput() = default;

InputTapCapabilities SimulatedInput::capabilities() const {
    if (mode_ == SimulatedTapMode::full) return {};
    return {.swallowAny = false, .changeInFlight = false, .postPixelScrolls = false};
}

Result<std::unique_ptr<ActiveTap>> SimulatedInput::createTap(InputEventMask mask, TapCallback callback) {
    auto id = state_.withLock([&](State& s) -> Result<std::uint64_t> {
        if (!s.permitted) return fail(tapError(InputTapErrorCode::permissionDenied, "Input capture is not permitted"));
        if (s.tap) return fail(tapError(InputTapErrorCode::tapExists, "A tap is already running"));
        std::uint64_t tapId = s.nextTapId++;
        s.tap = TapRecord{tapId, mask, std::make_shared<TapCallback>(std::move(callback)), true, {}};
        return tapId;
    });
    if (!id) return fail(id.error());
    return std::unique_ptr<ActiveTap>(std::make_unique<Tap>(*this, *id));
}

void SimulatedInput::removeTap(std::uint64_t id) {
    state_.withLock([&](State& s) {
        if (s.tap && s.tap->id == id) s.tap.reset();
    });
    // A callback already under way on the tap thread finishes before the tap counts as gone.
    settle();
}

void SimulatedInput::setTapEnabled(std::uint64_t id, bool enabled) {
    state_.withLock([&](State& s) {
        if (s.tap && s.tap->id == id) s.tap->enabled = enabled;
    });
}

bool SimulatedInput::tapEnabled(std::uint64_t id) const {
    return state_.withLock([&](const State& s) { return s.tap && s.tap->id == id && s.tap->enabled; });
}

std::vector<InterestAnswer> SimulatedInput::setInterest(std::uint64_t id, std::vector<InterestItem> items) {
    return state_.withLock([&](State& s) {
        std::vector<InterestAnswer> answers;
        answers.reserve(items.size());
        for (InterestItem& item : items) {
            bool taken = mode_ == SimulatedTapMode::full ||
                         std::find(s.heldByOthers.begin(), s.heldByOthers.end(), item) == s.heldByOthers.end();
            answers.push_back({std::move(item), taken});
        }
        if (s.tap && s.tap->id == id) s.tap->interest = answers;
        return answers;
    });
}

Status SimulatedInput::postKeyboard(const KeyboardPost& post) {
    Queued item;
    item.motion = post.isKeyDown ? Motion::press : Motion::release;
    InputEvent& event = item.event;
    event.type = post.isKeyDown ? InputEventType::keyDown : InputEventType::keyUp;
    event.keyCode = post.keyCode;
    event.setFlags(post.flags);
    event.isAutoRepeat = post.isKeyDown && post.isAutoRepeat;
    event.text = post.text.empty() ? typedText(post.keyCode, post.flags) : post.text;
    event.sourceUserData = post.tag;
    state_.withLock([&](State& s) {
        event.location = s.pointer;
        s.posted.push_back(event);
    });
    enqueue(std::move(item));
    return {};
}

Status SimulatedInput::postMouse(const MousePost& post) {
    if (!isMouseEventType(post.type)) return fail(tapError(InputTapErrorCode::invalidEvent, "Not a mouse event type"));
    Queued item;
    InputEvent& event = item.event;
    event.type = post.type;
    event.location = post.location;
    event.setFlags(post.flags);
    event.buttonNumber = post.buttonNumber;
    event.buttonNumber = buttonNumberOf(event.type, event.buttonNumber);
    event.sourceUserData = post.tag;
    if (isButtonDown(post.type)) item.motion = Motion::press;
    if (isButtonUp(post.type)) item.motion = Motion::release;
    state_.withLock([&](State& s) {
        s.pointer = post.location;
        s.posted.push_back(event);
    });
    enqueue(std::move(item));
    return {};
}

Status SimulatedInput::postScroll(const ScrollPost& post) {
    if (post.unit == ScrollUnit::pixel && !capabilities().postPixelScrolls)
        return fail(tapError(InputTapErrorCode::unsupported, "Pixel scrolls cannot be posted here"));
    Queued item;
    InputEvent& event = item.event;
    event.type = InputEventType::scrollWheel;
    event.setFlags(post.flags);
    event.sourceUserData = post.tag;
    if (post.unit == ScrollUnit::pixel) {
        fillContinuous(event, post.deltaY, post.deltaX);
    } else {
        event.lineDeltaY = post.deltaY;
        event.lineDeltaX = post.deltaX;
        event.pointDeltaY = post.deltaY * kPointsPerLine;
        event.pointDeltaX = post.deltaX * kPointsPerLine;
    }
    state_.withLock([&](State& s) {
        event.location = s.pointer;
        s.posted.push_back(event);
    });
    enqueue(std::move(item));
    return {};
}

void SimulatedInput::setTapPermitted(bool permitted) {
    state_.withLock([&](State& s) { s.permitted = permitted; });
}

void SimulatedInput::holdForOtherProgram(const InterestItem& item) {
    state_.withLock([&](State& s) { s.heldByOthers.push_back(item); });
}

void SimulatedInput::setSystemSink(std::function<void(const InputEvent&)> sink) {
    auto shared = sink ? std::make_shared<std::function<void(const InputEvent&)>>(std::move(sink)) : nullptr;
    state_.withLock([&](State& s) { s.sink = std::move(shared); });
}

std::uint64_t SimulatedInput::flagsOf(const State& s) {
    std::uint64_t flags = s.capsLockOn ? EventFlags::capsLock : 0;
    for (std::uint16_t key : s.heldKeys)
        if (key != 57) flags |= modifierMask(key);
    return flags;
}

InputEvent SimulatedInput::userEvent(const State& s, InputEventType type) const {
    InputEvent event;
    event.type = type;
    event.location = s.pointer;
    event.setFlags(flagsOf(s));
    return event;
}

void SimulatedInput::keyDown(std::uint16_t keyCode) {
    Queued item = state_.withLock([&](State& s) {
        Queued q;
        q.motion = Motion::press;
        if (isModifierKey(keyCode)) {
            if (keyCode == 57) s.capsLockOn = !s.capsLockOn;
            s.heldKeys.insert(keyCode);
            q.event = userEvent(s, InputEventType::flagsChanged);
        } else {
            q.event = userEvent(s, InputEventType::keyDown);
            q.event.text = typedText(keyCode, q.event.flags());
        }
        q.event.keyCode = keyCode;
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::keyUp(std::uint16_t keyCode) {
    Queued item = state_.withLock([&](State& s) {
        Queued q;
        q.motion = Motion::release;
        if (isModifierKey(keyCode)) {
            s.heldKeys.erase(keyCode);
            q.event = userEvent(s, InputEventType::flagsChanged);
        } else {
            q.event = userEvent(s, InputEventType::keyUp);
            q.event.text = typedText(keyCode, q.event.flags());
        }
        q.event.keyCode = keyCode;
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::typeKey(std::uint16_t keyCode) {
    keyDown(keyCode);
    keyUp(keyCode);
}

void SimulatedInput::autoRepeat(std::uint16_t keyCode) {
    Queued item = state_.withLock([&](State& s) {
        Queued q;
        q.motion = Motion::press;
        q.event = userEvent(s, InputEventType::keyDown);
        q.event.keyCode = keyCode;
        q.event.isAutoRepeat = true;
        q.event.text = typedText(keyCode, q.event.flags());
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::holdModifiers(CVNModifierFlags modifiers) {
    struct LeftKey {
        CVNModifierFlags member;
        std::uint16_t keyCode;
    };
    static constexpr LeftKey kLeftKeys[] = {
        {CVNModifierFlags::command, 55}, {CVNModifierFlags::option, 58},   {CVNModifierFlags::control, 59},
        {CVNModifierFlags::shift, 56},   {CVNModifierFlags::function, 63},
    };
    std::uint64_t wanted = modifiers.cgEventFlags();
    for (const auto& [member, keyCode] : kLeftKeys) {
        std::uint64_t mask = modifierMask(keyCode);
        auto held = state_.withLock([&](const State& s) {
            std::vector<std::uint16_t> keys;
            for (std::uint16_t key : s.heldKeys)
                if (key != 57 && modifierMask(key) == mask) keys.push_back(key);
            return keys;
        });
        if ((wanted & mask) && held.empty()) keyDown(keyCode);
        if (!(wanted & mask))
            for (std::uint16_t key : held) keyUp(key);
    }
}

void SimulatedInput::moveMouse(Point location) {
    Queued item = state_.withLock([&](State& s) {
        s.pointer = location;
        Queued q;
        if (s.heldButtons.count(MouseButtonNumber::left)) {
            q.event = userEvent(s, InputEventType::leftMouseDragged);
        } else if (s.heldButtons.count(MouseButtonNumber::right)) {
            q.event = userEvent(s, InputEventType::rightMouseDragged);
            q.event.buttonNumber = MouseButtonNumber::right;
        } else if (!s.heldButtons.empty()) {
            q.event = userEvent(s, InputEventType::otherMouseDragged);
            q.event.buttonNumber = *s.heldButtons.begin();
        } else {
            q.event = userEvent(s, InputEventType::mouseMoved);
        }
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::buttonDown(std::int64_t buttonNumber) {
    Queued item = state_.withLock([&](State& s) {
        s.heldButtons.insert(buttonNumber);
        Queued q{userEvent(s, buttonEventType(buttonNumber, true)), Motion::press};
        q.event.buttonNumber = buttonNumber;
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::buttonUp(std::int64_t buttonNumber) {
    Queued item = state_.withLock([&](State& s) {
        s.heldButtons.erase(buttonNumber);
        Queued q{userEvent(s, buttonEventType(buttonNumber, false)), Motion::release};
        q.event.buttonNumber = buttonNumber;
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::clickButton(std::int64_t buttonNumber) {
    buttonDown(buttonNumber);
    buttonUp(buttonNumber);
}

void SimulatedInput::scrollWheel(std::int64_t linesY, std::int64_t linesX) {
    Queued item = state_.withLock([&](State& s) {
        Queued q{userEvent(s, InputEventType::scrollWheel), Motion::none};
        q.event.lineDeltaY = linesY;
        q.event.lineDeltaX = linesX;
        q.event.pointDeltaY = static_cast<double>(linesY) * kPointsPerLine;
        q.event.pointDeltaX = static_cast<double>(linesX) * kPointsPerLine;
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::scrollContinuous(double pointsY, double pointsX, ScrollPhase phase, MomentumPhase momentum) {
    Queued item = state_.withLock([&](State& s) {
        Queued q{userEvent(s, InputEventType::scrollWheel), Motion::none};
        fillContinuous(q.event, pointsY, pointsX);
        q.event.scrollPhase = phase;
        q.event.momentumPhase = momentum;
        return q;
    });
    play(std::move(item));
}

void SimulatedInput::inject(InputEvent event) {
    Queued item;
    if (event.type == InputEventType::keyDown || isButtonDown(event.type)) item.motion = Motion::press;
    if (event.type == InputEventType::keyUp || isButtonUp(event.type)) item.motion = Motion::release;
    if (event.type == InputEventType::flagsChanged)
        item.motion = (event.flags() & modifierMask(event.keyCode)) ? Motion::press : Motion::release;
    item.event = std::move(event);
    play(std::move(item));
}

void SimulatedInput::disableTap(InputEventType notification) {
    Queued item;
    item.event.type = notification;
    play(std::move(item));
}

void SimulatedInput::play(Queued item) {
    enqueue(std::move(item));
    settle();
}

void SimulatedInput::enqueue(Queued item) {
    bool start = state_.withLock([&](State& s) {
        s.pending.push_back(std::move(item));
        return !std::exchange(s.draining, true);
    });
    if (start) queue_.post([this] { drain(); });
}

void SimulatedInput::settle() {
    if (queue_.isCurrent()) return;
    queue_.sync([] {});
}

void SimulatedInput::drain() {
    while (true) {
        auto next = state_.withLock([](State& s) -> std::optional<Queued> {
            if (s.pending.empty()) {
                s.draining = false;
                return std::nullopt;
            }
            Queued q = std::move(s.pending.front());
            s.pending.pop_front();
            return q;
        });
        if (!next) return;
        deliver(std::move(*next));
    }
}

void SimulatedInput::deliver(Queued item) {
    InputEvent event = std::move(item.event);
    const bool notification = isTapNotification(event.type);
    std::shared_ptr<TapCallback> callback;
    state_.withLock([&](State& s) {
        if (notification) {
            // The system has already switched the tap off when it says so.
            if (s.tap && s.tap->enabled) {
                s.tap->enabled = false;
                callback = s.tap->callback;
            }
            return;
        }
        event.canSwallow = mode_ == SimulatedTapMode::full || swallowableOnX11(s, event, item.motion);
        event.canChange = mode_ == SimulatedTapMode::full;
        if (s.tap && s.tap->enabled && (s.tap->mask & eventMaskBit(event.type))) callback = s.tap->callback;
    });

    const InputEvent original = event;
    TapVerdict verdict = callback ? (*callback)(event) : TapVerdict::pass;
    if (notification) return;

    std::shared_ptr<std::function<void(const InputEvent&)>> sink;
    std::optional<InputEvent> reached = state_.withLock([&](State& s) -> std::optional<InputEvent> {
        endHolds(s, original, item.motion);
        sink = s.sink;
        std::optional<InputEvent> out;
        switch (verdict) {
            case TapVerdict::swallow:
                if (original.canSwallow) return std::nullopt;
                ++s.refusedSwallows;
                out = original;
                break;
            case TapVerdict::passChanged:
                if (original.canChange) {
                    out = event;
                } else {
                    ++s.refusedChanges;
                    out = original;
                }
                break;
            case TapVerdict::pass:
                out = original;
                break;
        }
        s.system.push_back(*out);
        return out;
    });
    if (reached && sink && *sink) (*sink)(*reached);
}

bool SimulatedInput::swallowableOnX11(State& s, const InputEvent& event, Motion motion) const {
    if (!s.tap) return false;
    auto taken = [&](auto&& test) {
        return std::any_of(s.tap->interest.begin(), s.tap->interest.end(),
                           [&](const InterestAnswer& a) { return a.granted && test(a.item); });
    };
    const CVNModifierFlags modifiers = event.modifiers;
    auto modifiersFit = [&](const InterestItem& item) { return !item.modifiers || *item.modifiers == modifiers; };

    if (isKeyboardEventType(event.type)) {
        if (s.keyboardHeldBy) return true;
        if (taken([](const InterestItem& i) { return i.kind == InterestItem::Kind::wholeKeyboard; })) return true;
        if (motion != Motion::press) return false;
        bool chord = taken([&](const InterestItem& i) {
            return i.kind == InterestItem::Kind::keyChord && i.keyCode == event.keyCode && modifiersFit(i);
        });
        if (chord) s.keyboardHeldBy = event.keyCode;
        return chord;
    }
    if (event.type == InputEventType::scrollWheel) {
        if (event.isContinuous) return false;
        if (s.mouseHeldBy) return true;
        if (taken([](const InterestItem& i) { return i.kind == InterestItem::Kind::scrollWheel; })) return true;
        if (event.lineDeltaX == 0) return false;
        std::int64_t tilt = event.lineDeltaX < 0 ? 100 : 101;
        return taken([&](const InterestItem& i) {
            return i.kind == InterestItem::Kind::mouseButton && i.buttonNumber == tilt && modifiersFit(i);
        });
    }
    if (isMouseEventType(event.type)) {
        if (s.mouseHeldBy) return true;
        if (!isButtonDown(event.type)) return false;
        std::int64_t button = buttonNumberOf(event.type, event.buttonNumber);
        bool grabbed = taken([&](const InterestItem& i) {
            return i.kind == InterestItem::Kind::mouseButton && i.buttonNumber == button && modifiersFit(i);
        });
        if (grabbed) s.mouseHeldBy = button;
        return grabbed;
    }
    return false;
}

void SimulatedInput::endHolds(State& s, const InputEvent& event, Motion motion) const {
    if (motion != Motion::release) return;
    if (isKeyboardEventType(event.type) && s.keyboardHeldBy == event.keyCode) s.keyboardHeldBy.reset();
    if (isButtonUp(event.type) && s.mouseHeldBy == buttonNumberOf(event.type, event.buttonNumber)) s.mouseHeldBy.reset();
}

std::vector<InputEvent> SimulatedInput::systemEvents() const {
    return state_.withLock([](const State& s) { return s.system; });
}

std::vector<InputEvent> SimulatedInput::takeSystemEvents() {
    return state_.withLock([](State& s) { return std::exchange(s.system, {}); });
}

std::vector<InputEvent> SimulatedInput::postedEvents() const {
    return state_.withLock([](const State& s) { return s.posted; });
}

std::size_t SimulatedInput::refusedSwallowCount() const {
    return state_.withLock([](const State& s) { return s.refusedSwallows; });
}

std::size_t SimulatedInput::refusedChangeCount() const {
    return state_.withLock([](const State& s) { return s.refusedChanges; });
}

std::uint64_t SimulatedInput::currentFlags() const {
    return state_.withLock([](const State& s) { return flagsOf(s); });
}

Point SimulatedInput::pointer() const {
    return state_.withLock([](const State& s) { return s.pointer; });
}

bool SimulatedInput::hasTap() const {
    return state_.withLock([](const State& s) { return s.tap.has_value(); });
}

bool SimulatedInput::isTapEnabled() const {
    return state_.withLock([](const State& s) { return s.tap && s.tap->enabled; });
}

std::vector<InterestAnswer> SimulatedInput::interest() const {
    return state_.withLock([](const State& s) { return s.tap ? s.tap->interest : std::vector<InterestAnswer>{}; });
}

}  // namespace cvn::sim
