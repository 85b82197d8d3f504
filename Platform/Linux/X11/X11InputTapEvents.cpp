#include <linux/input-event-codes.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <utility>

#include "CVNKit/Models/ModifierFlags.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Keys/ModifierMap.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11InputTapImpl.hpp"

namespace cvn::linux_backend {

namespace {

// What the tap gives a key that has no place on the stored keyboard (a remapped spare keycode, an exotic key).
constexpr std::uint16_t kUnplacedKey = 0xFFFF;
constexpr std::uint8_t kCapsLockKeycode = KEY_CAPSLOCK + kXKeycodeOffset;

bool isModifierKey(std::uint8_t keycode) {
    if (keycode < kXKeycodeOffset) return false;
    const auto evdev = static_cast<std::uint16_t>(keycode - kXKeycodeOffset);
    return evdev == KEY_CAPSLOCK || ModifierMap::modifierOfKey(evdev).has_value();
}

}  // namespace

void X11InputTap::Impl::pump() {
    if (closing) return;
    while (true) {
        // Everything the socket holds first, so a keymap change is read as early as it can be.
        while (xcb_generic_event_t* event = xcb_poll_for_event(tapConnection)) admit(event);
        if (inbox.empty()) break;
        Incoming next = std::move(inbox.front());
        inbox.pop_front();
        handle(next);
    }
    if (xcb_connection_has_error(tapConnection)) lose();
}

void X11InputTap::Impl::admit(xcb_generic_event_t* event) {
    Incoming incoming{XcbReply<xcb_generic_event_t>(event), std::nullopt, false, false, nullptr, std::nullopt};
    const std::uint8_t type = event->response_type & 0x7F;
    if (xkbFirstEvent && type == xkbFirstEvent) {
        const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            incoming.keymap = typedText->fetchKeymap();
            incoming.masks = readXModifierMasks(tapConnection);
        }
    } else if (type == XCB_MAPPING_NOTIFY) {
        incoming.masks = readXModifierMasks(tapConnection);
    }
    inbox.push_back(std::move(incoming));
}

void X11InputTap::Impl::lose() {
    readWatch.cancel();
    Cancellable retries;
    auto callback = shared.withLock([&](Shared& s) -> std::shared_ptr<TapCallback> {
        if (s.lost) return nullptr;
        s.lost = true;
        retries = std::exchange(s.retryTimer, {});
        for (InterestAnswer& answer : s.answers) answer = {std::move(answer.item), false, {}};
        if (!s.tap) return nullptr;
        s.tap->enabled = false;
        return s.tap->callback;
    });
    retries.cancel();
    poster->markLost();
    // The owner learns it from the tap, as it would learn of a tap the system switched off; failure() says why.
    if (callback) {
        InputEvent notice;
        notice.type = InputEventType::tapDisabledByUserInput;
        notice.location = eventSpace(pointer);
        (void)(*callback)(notice);
    }
}

void X11InputTap::Impl::handle(Incoming& incoming) {
    const xcb_generic_event_t* event = incoming.event.get();
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_GE_GENERIC) {
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (ge->extension != xiOpcode) return;
        const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
        switch (ge->event_type) {
            case XCB_INPUT_RAW_KEY_PRESS:
            case XCB_INPUT_RAW_KEY_RELEASE:
                handleRawKey(reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event),
                             ge->event_type == XCB_INPUT_RAW_KEY_PRESS);
                return;
            case XCB_INPUT_RAW_BUTTON_PRESS:
            case XCB_INPUT_RAW_BUTTON_RELEASE:
                handleRawButton(raw, ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS);
                return;
            case XCB_INPUT_RAW_MOTION: {
                // A run of motions is one move to where the pointer ended up, unless one of them scrolls.
                bool more = false;
                if (!inbox.empty()) {
                    const auto* next = inbox.front().event.get();
                    more = (next->response_type & 0x7F) == XCB_GE_GENERIC &&
                           reinterpret_cast<const xcb_ge_generic_event_t*>(next)->extension == xiOpcode &&
                           reinterpret_cast<const xcb_ge_generic_event_t*>(next)->event_type == XCB_INPUT_RAW_MOTION;
                }
                handleRawMotion(raw, more);
                return;
            }
            case XCB_INPUT_HIERARCHY:
            case XCB_INPUT_DEVICE_CHANGED:
                refreshDevices();
                return;
            default:
                return;
        }
    }
    switch (type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            handleCoreKey(incoming);
            return;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            handleCoreButton(incoming);
            return;
        case XCB_MAPPING_NOTIFY:
            if (incoming.masks) useMasks(*incoming.masks);
            return;
        case XCB_CONFIGURE_NOTIFY:
            if (reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == root) readPrimaryOrigin();
            return;
        default:
            if (xkbFirstEvent && type == xkbFirstEvent) handleXkb(incoming);
            if (randrFirstEvent && (type == randrFirstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                    type == randrFirstEvent + XCB_RANDR_NOTIFY))
                readPrimaryOrigin();
            return;
    }
}

void X11InputTap::Impl::handleXkb(Incoming& incoming) {
    const xcb_generic_event_t* event = incoming.event.get();
    const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(event)[1];
    switch (xkbType) {
        case XCB_XKB_STATE_NOTIFY: {
            const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
            typedText->updateState(state->baseMods, state->latchedMods, state->lockedMods, state->baseGroup,
                                   state->latchedGroup, state->lockedGroup);
            return;
        }
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            typedText->useKeymap(incoming.keymap);
            if (incoming.masks) useMasks(*incoming.masks);
            return;
        default:
            return;
    }
}

void X11InputTap::Impl::refreshDevices() {
    devices = X11DeviceFacts::read(tapConnection);
    valuatorLines.forgetDevices();
    for (const auto& [device, valuators] : devices.scrollValuators) valuatorLines.setDevice(device, valuators);
}

X11InputTap::Impl::Incoming* X11InputTap::Impl::findCore(std::uint8_t type, std::uint8_t detail, xcb_timestamp_t time) {
    auto search = [&]() -> Incoming* {
        for (Incoming& candidate : inbox) {
            const xcb_generic_event_t* e = candidate.event.get();
            if ((e->response_type & 0x7F) != type) continue;
            // Key and button events share their layout.
            const auto* core = reinterpret_cast<const xcb_key_press_event_t*>(e);
            if (core->detail == detail && core->time == time && !candidate.prepared && !candidate.quiet)
                return &candidate;
        }
        return nullptr;
    };
    if (Incoming* found = search()) return found;
    if (!mayBeGrabbed(type, detail)) return nullptr;
    // The server sends a grabbed event right after its raw twin, in the same pass: once a round trip has come back,
    // everything that pass wrote has been read.
    XcbReply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(tapConnection, xcb_get_input_focus(tapConnection), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(tapConnection)) admit(e);
    return search();
}

// Core key and button events reach the tap only through its own grabs: an event no grab can have taken has no
// twin to wait for, which spares the round trip for nearly every key and click of the session.
bool X11InputTap::Impl::mayBeGrabbed(std::uint8_t type, std::uint8_t detail) const {
    const bool key = type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE;
    if (key ? grabs->keyboardGrabbed() || keyboardGrabKey : !grabbedButtons.empty()) return true;  // a grab in force
    return grabs->holds(key ? XGrab::Kind::key : XGrab::Kind::button, detail);
}

std::optional<X11PostLedger::Mark> X11InputTap::Impl::markOf(std::uint16_t sourceId, X11PostLedger::Kind kind,
                                                              std::uint32_t detail) {
    if (!devices.xtestDevices.count(sourceId)) return std::nullopt;
    return poster->match(kind, detail);
}

std::uint64_t X11InputTap::Impl::currentFlags() const {
    std::uint8_t linux = 0;
    for (std::uint8_t keycode : heldKeys) {
        if (keycode < kXKeycodeOffset) continue;
        if (auto modifier = ModifierMap::modifierOfKey(static_cast<std::uint16_t>(keycode - kXKeycodeOffset)))
            linux |= *modifier;
    }
    return ModifierMap::eventFlags(linux, typedText->isCapsLockLocked());
}

InputEvent X11InputTap::Impl::keyEvent(std::uint8_t keycode, bool press, bool isAutoRepeat,
                                       const std::optional<X11PostLedger::Mark>& mark) {
    InputEvent event;
    const bool modifierKey = isModifierKey(keycode);
    event.type = modifierKey ? InputEventType::flagsChanged : press ? InputEventType::keyDown : InputEventType::keyUp;
    event.keyCode = X11InputMapping::virtualKeyForXKeycode(keycode).value_or(kUnplacedKey);
    // The program's own events carry what their post said.
    event.isAutoRepeat = mark ? mark->isAutoRepeat : isAutoRepeat;
    event.setFlags(mark ? mark->flags : currentFlags());
    if (keycode >= kXKeycodeOffset && isNumericPadEvdev(static_cast<std::uint16_t>(keycode - kXKeycodeOffset)))
        event.isNumericPad = true;
    if (!modifierKey) event.text = typedText->keyText(keycode, press && !isAutoRepeat);
    event.location = pointer;
    event.sourceUserData = mark ? mark->tag : 0;
    event.canSwallow = false;
    event.canChange = false;
    return event;
}

void X11InputTap::Impl::readPrimaryOrigin() {
    primaryOrigin = primaryMonitorOrigin(readRandrMonitors(tapConnection, root));
}

Point X11InputTap::Impl::queryPointer() {
    XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(tapConnection, xcb_query_pointer(tapConnection, root), nullptr));
    if (reply) pointer = Point{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
    return pointer;
}

void X11InputTap::Impl::handleRawKey(const xcb_input_raw_key_press_event_t* raw, bool press) {
    const auto keycode = static_cast<std::uint8_t>(raw->detail);
    bool repeat = false;
    bool duplicate = false;
    if (press) {
        repeat = !heldKeys.insert(keycode).second;
    } else {
        duplicate = heldKeys.erase(keycode) == 0;  // a release of a key that is not down
    }
    const auto mark =
        markOf(raw->sourceid, press ? X11PostLedger::Kind::keyPress : X11PostLedger::Kind::keyRelease, keycode);
    // A modifier pressed around a posted chord is no event of its own; grabbed, it is held back from the window,
    // which still sees it in the chord's modifier state.
    const bool helper = mark && mark->isHelper;
    InputEvent event = keyEvent(keycode, press, repeat, mark);
    if (Incoming* core = findCore(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, raw->time)) {
        if (duplicate || helper) {
            core->quiet = true;
            core->quietSwallows = helper;
        } else {
            core->prepared = std::move(event);
        }
        return;
    }
    if (duplicate || helper) return;
    // Read before the server's own state change for this key arrives.
    const bool wasLocked = typedText->isCapsLockLocked();
    const TapVerdict verdict = deliver(event);
    // A Caps Lock press the tap wanted gone but could not take (another program holds the key): its lock is undone
    // all the same.
    if (press && !repeat && keycode == kCapsLockKeycode && verdict == TapVerdict::swallow && !capsLockToRestore)
        capsLockToRestore = wasLocked;
    afterKey(keycode, press);
}

void X11InputTap::Impl::afterKey(std::uint8_t keycode, bool press) {
    if (press || keycode != kCapsLockKeycode || !capsLockToRestore) return;
    const bool wasLocked = *capsLockToRestore;
    capsLockToRestore.reset();
    (void)xcbSucceeded(tapConnection, xcb_xkb_latch_lock_state_checked(
                                       tapConnection, static_cast<xcb_xkb_device_spec_t>(typedText->deviceId()),
                                       static_cast<std::uint8_t>(masks.lock),
                                       static_cast<std::uint8_t>(wasLocked ? masks.lock : 0), 0, 0, 0, 0, 0));
}

void X11InputTap::Impl::handleCoreKey(Incoming& incoming) {
    const auto* core = reinterpret_cast<const xcb_key_press_event_t*>(incoming.event.get());
    const bool press = (core->response_type & 0x7F) == XCB_KEY_PRESS;
    // A passive grab starts at the press of its key and ends with that key's release, which then needs no answer:
    // one sent after it would reach the next grab.
    const bool keyboardGrabbed = grabs->keyboardGrabbed();
    if (press && !keyboardGrabKey && !keyboardGrabbed) keyboardGrabKey = core->detail;
    const bool endsGrab = !press && keyboardGrabKey == core->detail;
    if (endsGrab) keyboardGrabKey.reset();
    const bool answerable = !keyboardGrabbed && !endsGrab;
    if (incoming.quiet) {
        if (answerable) {
            answer(true, incoming.quietSwallows);
            if (!incoming.quietSwallows) keyboardGrabKey.reset();
        }
        return;
    }
    InputEvent event;
    if (incoming.prepared) {
        event = std::move(*incoming.prepared);
    } else {
        // No raw twin was seen: a repeat of a grabbed key (the server makes none for repeats), or the event came
        // before the tap's selection. A press of a key already down is a repeat.
        bool repeat = false;
        if (press)
            repeat = !heldKeys.insert(core->detail).second;
        else
            heldKeys.erase(core->detail);
        event = keyEvent(core->detail, press, repeat, std::nullopt);
    }
    pointer = Point{static_cast<double>(core->root_x), static_cast<double>(core->root_y)};
    event.location = pointer;
    const bool wasLocked = (core->state & masks.lock) != 0;
    bool swallowed = true;
    if (!answerable) {
        // Our own active grab, or the release that ended a grab: the event has gone nowhere but here.
        event.canSwallow = true;
        event.canChange = false;
        (void)deliver(event);
    } else {
        swallowed = deliverGrabbed(event, true, press && !isModifierKey(core->detail) ? core : nullptr) ==
                    TapVerdict::swallow;
        if (!swallowed) keyboardGrabKey.reset();  // replayed: the grab is over
    }
    if (press && swallowed && core->detail == kCapsLockKeycode && !capsLockToRestore) capsLockToRestore = wasLocked;
    afterKey(core->detail, press);
}

void X11InputTap::Impl::handleRawButton(const xcb_input_raw_button_press_event_t* raw, bool press) {
    const auto button = static_cast<std::uint8_t>(raw->detail);
    const bool emulated = (raw->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) != 0;
    const auto mark = markOf(
        raw->sourceid, press ? X11PostLedger::Kind::buttonPress : X11PostLedger::Kind::buttonRelease, button);
    const std::int64_t tag = mark ? mark->tag : 0;
    const std::uint64_t flags = mark ? mark->flags : currentFlags();
    Incoming* core = findCore(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, raw->time);

    if (auto step = X11InputMapping::wheelStepForXButton(button)) {
        if (!press) {
            // A wheel click is one scroll event, at its press; a grabbed release goes the way its press went.
            if (core) core->quiet = true;
            return;
        }
        // Emulated clicks of a smooth-scrolling device: its valuators already said it, unless the click was grabbed.
        if (emulated && !core) return;
        InputEvent event;
        event.type = InputEventType::scrollWheel;
        event.setFlags(flags);
        event.lineDeltaY = step->lineDeltaY;
        event.lineDeltaX = step->lineDeltaX;
        event.pointDeltaY = static_cast<double>(step->lineDeltaY) * 10;
        event.pointDeltaX = static_cast<double>(step->lineDeltaX) * 10;
        event.sourceUserData = tag;
        event.canSwallow = false;
        event.canChange = false;
        if (core) {
            core->prepared = std::move(event);
            return;
        }
        event.location = queryPointer();
        (void)deliver(event);
        return;
    }

    auto number = X11InputMapping::buttonNumberForXButton(button);
    if (!number) {
        if (core) core->quiet = true;
        return;
    }
    bool duplicate = false;
    if (press) {
        heldButtons.insert(*number);
    } else {
        duplicate = heldButtons.erase(*number) == 0;
    }
    InputEvent event;
    event.type = buttonEventType(*number, press);
    event.buttonNumber = *number;
    event.setFlags(flags);
    event.sourceUserData = tag;
    event.canSwallow = false;
    event.canChange = false;
    if (core) {
        if (duplicate)
            core->quiet = true;
        else
            core->prepared = std::move(event);
        return;
    }
    if (duplicate) return;
    event.location = queryPointer();
    (void)deliver(event);
}

void X11InputTap::Impl::handleCoreButton(Incoming& incoming) {
    const auto* core = reinterpret_cast<const xcb_button_press_event_t*>(incoming.event.get());
    const bool press = (core->response_type & 0x7F) == XCB_BUTTON_PRESS;
    // A passive pointer grab lasts until every button is up; the release that ends it needs no answer.
    if (press) {
        grabbedButtons.insert(core->detail);
    } else {
        grabbedButtons.erase(core->detail);
    }
    const bool answerable = press || !grabbedButtons.empty();
    auto replayed = [&] { grabbedButtons.clear(); };
    pointer = Point{static_cast<double>(core->root_x), static_cast<double>(core->root_y)};
    InputEvent event;
    if (incoming.quiet) {
        // A wheel release goes the way its press went.
        if (answerable) answer(false, true);
        return;
    }
    if (incoming.prepared) {
        event = std::move(*incoming.prepared);
    } else if (auto step = X11InputMapping::wheelStepForXButton(core->detail)) {
        if (!press) {
            if (answerable) answer(false, true);
            return;
        }
        event.type = InputEventType::scrollWheel;
        event.lineDeltaY = step->lineDeltaY;
        event.lineDeltaX = step->lineDeltaX;
        event.setFlags(currentFlags());
    } else if (auto number = X11InputMapping::buttonNumberForXButton(core->detail)) {
        event.type = buttonEventType(*number, press);
        event.buttonNumber = *number;
        event.setFlags(currentFlags());
    } else {
        if (answerable) {
            answer(false, false);
            replayed();
        }
        return;
    }
    event.location = pointer;
    if (!answerable) {
        event.canSwallow = true;
        event.canChange = false;
        (void)deliver(event);
        return;
    }
    if (deliverGrabbed(event, false) != TapVerdict::swallow) replayed();
}

void X11InputTap::Impl::handleRawMotion(const xcb_input_raw_button_press_event_t* raw, bool coalesce) {
    // Scroll valuators first: they are the scrolling of smooth devices.
    const std::uint32_t* maskWords = xcb_input_raw_button_press_valuator_mask(raw);
    const int maskLength = xcb_input_raw_button_press_valuator_mask_length(raw);
    const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues(raw);
    const int valueCount = xcb_input_raw_button_press_axisvalues_length(raw);
    X11InputMapping::WheelStep scrolled;
    int index = 0;
    for (int word = 0; word < maskLength; ++word) {
        for (int bit = 0; bit < 32; ++bit) {
            if (!(maskWords[word] & (1u << bit))) continue;
            if (index >= valueCount) break;
            const auto valuator = static_cast<std::uint16_t>(word * 32 + bit);
            const double value = fromFp3232(values[index++]);
            if (!valuatorLines.isScrollValuator(raw->sourceid, valuator)) continue;
            auto step = valuatorLines.add(raw->sourceid, valuator, value);
            scrolled.lineDeltaY += step.lineDeltaY;
            scrolled.lineDeltaX += step.lineDeltaX;
        }
    }
    const auto mark = markOf(raw->sourceid, X11PostLedger::Kind::motion, 0);
    const std::int64_t tag = mark ? mark->tag : 0;
    const std::uint64_t flags = mark ? mark->flags : currentFlags();
    if (scrolled.lineDeltaY != 0 || scrolled.lineDeltaX != 0) {
        InputEvent event;
        event.type = InputEventType::scrollWheel;
        event.setFlags(flags);
        event.lineDeltaY = scrolled.lineDeltaY;
        event.lineDeltaX = scrolled.lineDeltaX;
        event.pointDeltaY = static_cast<double>(scrolled.lineDeltaY) * 10;
        event.pointDeltaX = static_cast<double>(scrolled.lineDeltaX) * 10;
        event.isContinuous = devices.touchpads.count(raw->sourceid) != 0;
        event.location = queryPointer();
        event.sourceUserData = tag;
        event.canSwallow = false;
        event.canChange = false;
        (void)deliver(event);
        return;
    }
    if (coalesce) return;
    const Point before = pointer;
    const Point now = queryPointer();
    if (now == before && !mark) return;  // a scroll valuator alone, or nothing that moved
    InputEvent event;
    event.type = heldButtons.count(MouseButtonNumber::left)    ? InputEventType::leftMouseDragged
                 : heldButtons.count(MouseButtonNumber::right) ? InputEventType::rightMouseDragged
                 : !heldButtons.empty()                        ? InputEventType::otherMouseDragged
                                                               : InputEventType::mouseMoved;
    if (event.type == InputEventType::otherMouseDragged) event.buttonNumber = *heldButtons.begin();
    if (event.type == InputEventType::rightMouseDragged) event.buttonNumber = MouseButtonNumber::right;
    event.location = now;
    event.setFlags(flags);
    event.sourceUserData = tag;
    event.canSwallow = false;
    event.canChange = false;
    (void)deliver(event);
}

}  // namespace cvn::linux_backend
