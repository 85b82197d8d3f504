#include "Platform/Linux/X11/X11InputPoster.hpp"

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Unicode.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Keys/ModifierMap.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"
#include "Platform/Linux/X11/X11InputMapping.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

namespace {

using X11InputMapping::tapError;

Duration monotonicNow() { return SystemClock::shared().now(ClockKind::monotonic); }

// The keysym that types one code point on a spare key.
xcb_keysym_t keysymForCodePoint(char32_t codePoint) {
    switch (codePoint) {
        case '\b': return 0xff08;  // BackSpace
        case '\t': return 0xff09;  // Tab
        case '\n':
        case '\r': return 0xff0d;  // Return
        case 0x1b: return 0xff1b;  // Escape
        case 0x7f: return 0xffff;  // Delete
        default: return xkb_utf32_to_keysym(codePoint);
    }
}

// UTF-8 to code points; none for text that is not UTF-8.
std::optional<std::vector<char32_t>> codePoints(const std::string& text) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        result.push_back(cp);
        i += length;
    }
    return result;
}

}  // namespace

Error X11InputPoster::lostError() {
    return tapError(InputTapErrorCode::unavailable, "The connection to the X server is lost");
}

Result<std::unique_ptr<X11InputPoster>> X11InputPoster::open(const std::string& display, Executor& restoreTimer) {
    auto unavailable = [](std::string why) { return fail(tapError(InputTapErrorCode::unavailable, std::move(why))); };
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    std::unique_ptr<X11InputPoster> poster(new X11InputPoster(connection, restoreTimer));
    if (xcb_connection_has_error(connection)) return unavailable("Cannot connect to the X display " + display + ".");
    XcbReply<xcb_test_get_version_reply_t> test(
        xcb_test_get_version_reply(connection, xcb_test_get_version(connection, 2, 2), nullptr));
    if (!test) return unavailable("The X server has no XTest extension.");
    return poster;
}

X11InputPoster::X11InputPoster(xcb_connection_t* connection, Executor& restoreTimer)
    : connection_(connection),
      root_(xcb_connection_has_error(connection) ? 0 : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
      restoreTimer_(restoreTimer) {}

X11InputPoster::~X11InputPoster() {
    if (!xcb_connection_has_error(connection_)) posting_.withLock([&](Posting& p) { restoreSpares(p, true); });
    xcb_disconnect(connection_);
}

std::optional<X11PostLedger::Mark> X11InputPoster::match(X11PostLedger::Kind kind, std::uint32_t detail) {
    const Duration now = monotonicNow();
    return ledger_.withLock([&](Ledger& l) { return l.entries.match(kind, detail, now); });
}

void X11InputPoster::markLost() {
    ledger_.withLock([](Ledger& l) { l.lost = true; });
}

Status X11InputPoster::postKeyboard(const KeyboardPost& post) {
    return posting_.withLock([&](Posting& posting) -> Status {
        if (!post.text.empty()) {
            // The key down types the whole text; its key up has nothing left to do.
            if (!post.isKeyDown) return {};
            auto half = unicode::loneSurrogate(post.text);
            if (!half) {
                posting.pendingHighSurrogate.reset();
                return typeText(posting, post.text, post.flags, post.tag);
            }
            if (*half < 0xDC00) {  // a first half
                posting.pendingHighSurrogate = *half;
                return {};
            }
            auto high = std::exchange(posting.pendingHighSurrogate, std::nullopt);
            auto whole = high ? unicode::joinedSurrogates(*high, *half) : std::nullopt;
            if (!whole) return fail(tapError(InputTapErrorCode::invalidEvent, "A second half with no first half"));
            return typeText(posting, *whole, post.flags, post.tag);
        }
        auto keycode = X11InputMapping::xKeycodeForVirtualKey(post.keyCode);
        if (!keycode) return fail(tapError(InputTapErrorCode::invalidEvent, "The key has no place on this keyboard"));
        return withModifiers(post.flags, post.tag, [&] {
            return fake(post.isKeyDown ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *keycode,
                        {post.tag, post.flags, post.isKeyDown && post.isAutoRepeat, false});
        });
    });
}

Status X11InputPoster::postMouse(const MousePost& post) {
    std::optional<std::uint8_t> button;
    bool press = false;
    switch (post.type) {
        case InputEventType::mouseMoved:
        case InputEventType::leftMouseDragged:
        case InputEventType::rightMouseDragged:
        case InputEventType::otherMouseDragged:
            break;
        case InputEventType::leftMouseDown:
        case InputEventType::leftMouseUp:
            button = 1;
            press = post.type == InputEventType::leftMouseDown;
            break;
        case InputEventType::rightMouseDown:
        case InputEventType::rightMouseUp:
            button = 3;
            press = post.type == InputEventType::rightMouseDown;
            break;
        case InputEventType::otherMouseDown:
        case InputEventType::otherMouseUp:
            button = X11InputMapping::xButtonForButtonNumber(post.buttonNumber);
            if (!button) return fail(tapError(InputTapErrorCode::invalidEvent, "No X button has that number"));
            press = post.type == InputEventType::otherMouseDown;
            break;
        default:
            return fail(tapError(InputTapErrorCode::invalidEvent, "Not a mouse event type"));
    }
    auto coordinate = [](double v) {
        return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    };
    return posting_.withLock([&](Posting&) {
        // The location is in event space, from the primary monitor's top left; XTest moves on the root window.
        const Point origin = primaryMonitorOrigin(readRandrMonitors(connection_, root_));
        const Point root{post.location.x + origin.x, post.location.y + origin.y};
        return withModifiers(post.flags, post.tag, [&]() -> Status {
            const X11PostLedger::Mark mark{post.tag, post.flags, false, false};
            Status moved = fake(XCB_MOTION_NOTIFY, 0, mark, coordinate(root.x), coordinate(root.y));
            if (!moved.ok() || !button) return moved;
            return fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, *button, mark);
        });
    });
}

Status X11InputPoster::postScroll(const ScrollPost& post) {
    if (post.unit == ScrollUnit::pixel)
        return fail(tapError(InputTapErrorCode::unsupported, "X11 scrolls in wheel clicks; pixel scrolls cannot be posted"));
    auto clicks = X11InputMapping::wheelClicksForLines(post.deltaY, post.deltaX);
    const X11PostLedger::Mark mark{post.tag, post.flags, false, false};
    return posting_.withLock([&](Posting&) {
        return withModifiers(post.flags, post.tag, [&]() -> Status {
            for (const auto& axis : clicks) {
                for (std::int32_t n = 0; n < axis.count; ++n) {
                    if (Status down = fake(XCB_BUTTON_PRESS, axis.button, mark); !down.ok()) return down;
                    if (Status up = fake(XCB_BUTTON_RELEASE, axis.button, mark); !up.ok()) return up;
                }
            }
            return Status{};
        });
    });
}

Status X11InputPoster::fake(std::uint8_t type, std::uint8_t detail, X11PostLedger::Mark mark, std::int16_t x,
                            std::int16_t y) {
    std::optional<X11PostLedger::Kind> kind;
    switch (type) {
        case XCB_KEY_PRESS: kind = X11PostLedger::Kind::keyPress; break;
        case XCB_KEY_RELEASE: kind = X11PostLedger::Kind::keyRelease; break;
        case XCB_BUTTON_PRESS: kind = X11PostLedger::Kind::buttonPress; break;
        case XCB_BUTTON_RELEASE: kind = X11PostLedger::Kind::buttonRelease; break;
        default: kind = X11PostLedger::Kind::motion; break;
    }
    const Duration now = monotonicNow();
    auto entry = ledger_.withLock([&](Ledger& l) -> std::optional<std::uint64_t> {
        if (l.lost) return std::nullopt;
        return l.entries.expect(*kind, kind == X11PostLedger::Kind::motion ? 0 : detail, mark, now);
    });
    if (!entry) return fail(lostError());
    xcb_void_cookie_t cookie = xcb_test_fake_input_checked(connection_, type, detail, XCB_CURRENT_TIME,
                                                           type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE, x, y, 0);
    if (!xcbSucceeded(connection_, cookie)) {
        ledger_.withLock([&](Ledger& l) { l.entries.forget(*entry); });
        return fail(tapError(xcb_connection_has_error(connection_) ? InputTapErrorCode::unavailable
                                                                   : InputTapErrorCode::invalidEvent,
                             "The X server refused the posted event"));
    }
    return {};
}

template <class Body>
Status X11InputPoster::withModifiers(std::uint64_t flags, std::int64_t tag, Body&& body) {
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr));
    if (!keymap) return fail(tapError(InputTapErrorCode::unavailable, "The X server did not say which keys are down"));
    const std::uint8_t wanted = ModifierMap::linuxModifiers(flags);
    std::vector<std::uint8_t> pressed;   // ours, released after
    std::vector<std::uint8_t> released;  // the user's, pressed again after
    for (std::uint8_t modifier : {LinuxModifier::control, LinuxModifier::alt, LinuxModifier::super,
                                  LinuxModifier::shift}) {
        std::vector<std::uint8_t> down;
        for (int keycode = kXKeycodeOffset; keycode < 256; ++keycode) {
            if (!(keymap->keys[keycode / 8] & (1 << (keycode % 8)))) continue;
            auto of = ModifierMap::modifierOfKey(static_cast<std::uint16_t>(keycode - kXKeycodeOffset));
            if (of == modifier) down.push_back(static_cast<std::uint8_t>(keycode));
        }
        if ((wanted & modifier) && down.empty())
            pressed.push_back(static_cast<std::uint8_t>(ModifierMap::keyForModifier(modifier) + kXKeycodeOffset));
        if (!(wanted & modifier)) released.insert(released.end(), down.begin(), down.end());
    }
    const X11PostLedger::Mark helper{tag, flags, false, true};
    Status status;
    std::vector<std::uint8_t> donePressed, doneReleased;
    for (std::uint8_t keycode : released) {
        if (status = fake(XCB_KEY_RELEASE, keycode, helper); !status.ok()) break;
        doneReleased.push_back(keycode);
    }
    if (status.ok()) {
        for (std::uint8_t keycode : pressed) {
            if (status = fake(XCB_KEY_PRESS, keycode, helper); !status.ok()) break;
            donePressed.push_back(keycode);
        }
    }
    if (status.ok()) status = body();
    // Put the modifiers back as the user holds them, whatever happened.
    for (auto it = donePressed.rbegin(); it != donePressed.rend(); ++it) (void)fake(XCB_KEY_RELEASE, *it, helper);
    for (auto it = doneReleased.rbegin(); it != doneReleased.rend(); ++it) (void)fake(XCB_KEY_PRESS, *it, helper);
    return status;
}

std::optional<std::uint8_t> X11InputPoster::spareFor(Posting& posting, std::uint32_t keysym) {
    auto& spares = posting.spares;
    for (auto& [keycode, spare] : spares)
        if (spare.keysym == keysym) return keycode;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const std::uint8_t first = std::max<std::uint8_t>(setup->min_keycode, kXKeycodeOffset);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr));
    if (!mapping) return std::nullopt;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    std::optional<std::uint8_t> chosen;
    for (int index = count - 1; index >= 0 && !chosen; --index) {
        const auto keycode = static_cast<std::uint8_t>(first + index);
        if (spares.count(keycode)) continue;
        bool empty = true;
        for (int level = 0; level < perKey; ++level) empty = empty && keysyms[index * perKey + level] == 0;
        if (empty) chosen = keycode;
    }
    if (!chosen) {
        // Every spare is in use: take the one used longest ago.
        auto oldest = std::min_element(spares.begin(), spares.end(),
                                       [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        if (oldest == spares.end()) return std::nullopt;
        chosen = oldest->first;
    }
    const xcb_keysym_t levels[2] = {keysym, keysym};
    if (!xcbSucceeded(connection_, xcb_change_keyboard_mapping_checked(connection_, 1, *chosen, 2, levels)))
        return std::nullopt;
    spares[*chosen] = Spare{keysym, monotonicNow()};
    return chosen;
}

Status X11InputPoster::typeText(Posting& posting, const std::string& text, std::uint64_t flags, std::int64_t tag) {
    auto points = codePoints(text);
    if (!points) return fail(tapError(InputTapErrorCode::invalidEvent, "The text is not UTF-8"));
    std::vector<xcb_keysym_t> keysyms;
    for (char32_t cp : *points) {
        xcb_keysym_t keysym = keysymForCodePoint(cp);
        if (!keysym) return fail(tapError(InputTapErrorCode::invalidEvent, "A character of the text has no key"));
        keysyms.push_back(keysym);
    }
    const X11PostLedger::Mark mark{tag, flags, false, false};
    Status status = withModifiers(flags, tag, [&]() -> Status {
        for (xcb_keysym_t keysym : keysyms) {
            auto keycode = spareFor(posting, keysym);
            if (!keycode) return fail(tapError(InputTapErrorCode::unavailable, "No spare key could be mapped"));
            if (Status down = fake(XCB_KEY_PRESS, *keycode, mark); !down.ok()) return down;
            if (Status up = fake(XCB_KEY_RELEASE, *keycode, mark); !up.ok()) return up;
            posting.spares[*keycode].lastUse = monotonicNow();
        }
        return {};
    });
    scheduleRestore(posting);
    return status;
}

void X11InputPoster::restoreSpares(Posting& posting, bool all) {
    const Duration now = monotonicNow();
    for (auto it = posting.spares.begin(); it != posting.spares.end();) {
        if (!all && now - it->second.lastUse < kSpareKeyHold) {
            ++it;
            continue;
        }
        const xcb_keysym_t none[2] = {0, 0};
        // A spare that cannot be cleared now is tried again at the next restore.
        if (!xcbSucceeded(connection_, xcb_change_keyboard_mapping_checked(connection_, 1, it->first, 2, none)) &&
            !all) {
            ++it;
            continue;
        }
        it = posting.spares.erase(it);
    }
    if (!all) scheduleRestore(posting);
}

void X11InputPoster::scheduleRestore(Posting& posting) {
    if (posting.spares.empty() || posting.restoreScheduled) return;
    posting.restoreScheduled = true;
    (void)restoreTimer_.postAfter(kSpareKeyHold, ClockKind::monotonic, [this] {
        posting_.withLock([&](Posting& p) {
            p.restoreScheduled = false;
            restoreSpares(p, false);
        });
    });
}

}  // namespace cvn::linux_backend
