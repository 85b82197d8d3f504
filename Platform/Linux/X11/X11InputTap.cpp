#include "Platform/Linux/X11/X11InputTap.hpp"

#include <linux/input-event-codes.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Foundation/SerialQueue.hpp"
#include "CVNKit/Models/ModifierFlags.hpp"
#include "Platform/Linux/Common/KeyCodeTable.hpp"
#include "Platform/Linux/Common/ModifierMap.hpp"
#include "Platform/Linux/X11/X11GrabSet.hpp"
#include "Platform/Linux/X11/X11InputMapping.hpp"
#include "Platform/Linux/X11/X11PostLedger.hpp"
#include "Platform/Linux/X11/XcbConnection.hpp"
#include "Platform/Linux/X11/XkbTypedText.hpp"

namespace cvn::linux_backend {

namespace {

using namespace std::chrono_literals;

// What the tap gives a key that has no place on the stored keyboard (a remapped spare keycode, an exotic key).
constexpr std::uint16_t kUnplacedKey = 0xFFFF;
constexpr std::uint8_t kCapsLockKeycode = KEY_CAPSLOCK + kXKeycodeOffset;

Error tapError(InputTapErrorCode code, std::string description) {
    return Error{kInputTapErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

// Waits for a checked request; true when the server took it.
bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie, std::uint8_t* errorCode = nullptr) {
    XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    if (errorCode) *errorCode = error ? error->error_code : 0;
    return !error;
}

double fromFp3232(const xcb_input_fp3232_t& value) {
    return static_cast<double>(value.integral) + static_cast<double>(value.frac) / 4294967296.0;
}

bool isModifierKey(std::uint8_t keycode) {
    if (keycode < kXKeycodeOffset) return false;
    const auto evdev = static_cast<std::uint16_t>(keycode - kXKeycodeOffset);
    return evdev == KEY_CAPSLOCK || ModifierMap::modifierOfKey(evdev).has_value();
}

InputEventType buttonDownType(std::int64_t number) {
    if (number == MouseButtonNumber::left) return InputEventType::leftMouseDown;
    if (number == MouseButtonNumber::right) return InputEventType::rightMouseDown;
    return InputEventType::otherMouseDown;
}

InputEventType buttonUpType(std::int64_t number) {
    if (number == MouseButtonNumber::left) return InputEventType::leftMouseUp;
    if (number == MouseButtonNumber::right) return InputEventType::rightMouseUp;
    return InputEventType::otherMouseUp;
}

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

// The locale that picks compose sequences, as the C library would choose it.
std::string composeLocale(const Environment& environment) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        auto value = environment.get(name);
        if (value && !value->empty()) return *value;
    }
    return "C";
}

// Which Mod1-Mod5 carry Alt, Super and Num Lock here.
XModifierMasks readModifierMasks(xcb_connection_t* c) {
    XModifierMasks masks;
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto mapCookie = xcb_get_modifier_mapping(c);
    auto symsCookie = xcb_get_keyboard_mapping(c, setup->min_keycode,
                                               static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1));
    XcbReply<xcb_get_modifier_mapping_reply_t> map(xcb_get_modifier_mapping_reply(c, mapCookie, nullptr));
    XcbReply<xcb_get_keyboard_mapping_reply_t> syms(xcb_get_keyboard_mapping_reply(c, symsCookie, nullptr));
    if (!map || !syms) return masks;
    const xcb_keycode_t* modKeys = xcb_get_modifier_mapping_keycodes(map.get());
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(syms.get());
    const int perKey = syms->keysyms_per_keycode;
    const int keysymCount = xcb_get_keyboard_mapping_keysyms_length(syms.get());
    auto keyHas = [&](xcb_keycode_t keycode, std::initializer_list<xcb_keysym_t> wanted) {
        if (keycode < setup->min_keycode) return false;
        int base = (keycode - setup->min_keycode) * perKey;
        for (int level = 0; level < perKey && base + level < keysymCount; ++level)
            for (xcb_keysym_t w : wanted)
                if (keysyms[base + level] == w) return true;
        return false;
    };
    std::optional<std::uint16_t> alt, super, numLock;
    for (int index = 3; index < 8; ++index) {  // Mod1…Mod5
        const auto bit = static_cast<std::uint16_t>(1u << index);
        for (int k = 0; k < map->keycodes_per_modifier; ++k) {
            xcb_keycode_t keycode = modKeys[index * map->keycodes_per_modifier + k];
            if (!keycode) continue;
            if (!alt && keyHas(keycode, {0xffe9, 0xffea})) alt = bit;                   // Alt_L, Alt_R
            if (!super && keyHas(keycode, {0xffeb, 0xffec})) super = bit;               // Super_L, Super_R
            if (!numLock && keyHas(keycode, {0xff7f})) numLock = bit;                   // Num_Lock
        }
    }
    if (alt) masks.alt = *alt;
    if (super) masks.super = *super;
    if (numLock) masks.numLock = *numLock;
    return masks;
}

struct DeviceFacts {
    std::set<std::uint16_t> xtestDevices;
    std::map<std::uint16_t, std::map<std::uint16_t, ScrollValuatorLines::Valuator>> scrollValuators;
    std::set<std::uint16_t> touchpads;  // their scrolling is continuous
};

DeviceFacts readDevices(xcb_connection_t* c) {
    DeviceFacts facts;
    XcbReply<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
    if (!reply) return facts;
    for (auto it = xcb_input_xi_query_device_infos_iterator(reply.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
        const xcb_input_xi_device_info_t* info = it.data;
        std::string name(xcb_input_xi_device_info_name(info), xcb_input_xi_device_info_name_length(info));
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (lower.find("xtest") != std::string::npos) facts.xtestDevices.insert(info->deviceid);
        if (lower.find("touchpad") != std::string::npos || lower.find("trackpad") != std::string::npos)
            facts.touchpads.insert(info->deviceid);
        for (auto cls = xcb_input_xi_device_info_classes_iterator(info); cls.rem; xcb_input_device_class_next(&cls)) {
            if (cls.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL) continue;
            const auto* scroll = reinterpret_cast<const xcb_input_scroll_class_t*>(cls.data);
            ScrollValuatorLines::Valuator valuator;
            valuator.axis = scroll->scroll_type == XCB_INPUT_SCROLL_TYPE_HORIZONTAL
                                ? ScrollValuatorLines::Axis::horizontal
                                : ScrollValuatorLines::Axis::vertical;
            valuator.increment = fromFp3232(scroll->increment);
            facts.scrollValuators[info->deviceid][scroll->number] = valuator;
        }
    }
    return facts;
}

}  // namespace

struct X11InputTap::Impl {
    // One event read from the tap connection, with what its raw twin already worked out.
    struct Incoming {
        XcbReply<xcb_generic_event_t> event;
        std::optional<InputEvent> prepared;  // a grabbed event paired with its raw event
        bool quiet = false;                  // answered without the callback (a wheel release, a repeated release)
        bool quietSwallows = false;
        std::shared_ptr<XkbTypedText::Keymap> keymap;  // a keymap change: the keymap as it was when it was read
        std::optional<XModifierMasks> masks;
    };

    struct TapRecord {
        std::uint64_t id = 0;
        InputEventMask mask = 0;
        std::shared_ptr<TapCallback> callback;
        bool enabled = true;
    };

    struct Shared {
        std::optional<TapRecord> tap;
        std::uint64_t nextTapId = 1;
        X11PostLedger ledger;
        bool lost = false;
        std::vector<InterestAnswer> answers;  // of the tap's interest, as the grabs stand now
        Cancellable retryTimer;               // the refused grabs are tried again while a tap runs
    };

    // The grabbed event the server holds for an answer: the tap thread and the watchdog race to answer it.
    struct PendingAnswer {
        std::uint64_t serial = 0;
        bool open = false;
        bool keyboard = true;
        bool timedOut = false;
    };

    struct Spare {
        xcb_keysym_t keysym = 0;
        Duration lastUse{};
    };

    Impl(const Environment& environment, Executor* retryTimer)
        : locale(composeLocale(environment)), retryExecutor(retryTimer) {}
    ~Impl();

    Status connect(const Environment& environment);

    // Tap thread.
    void pump();
    void admit(xcb_generic_event_t* event);
    void handle(Incoming& incoming);
    void handleRawKey(const xcb_input_raw_key_press_event_t* raw, bool press);
    void handleRawButton(const xcb_input_raw_button_press_event_t* raw, bool press);
    void handleRawMotion(const xcb_input_raw_button_press_event_t* raw, bool coalesce);
    void handleCoreKey(Incoming& incoming);
    void handleCoreButton(Incoming& incoming);
    void handleXkb(Incoming& incoming);
    void refreshDevices();
    Incoming* findCore(std::uint8_t type, std::uint8_t detail, xcb_timestamp_t time);
    bool mayBeGrabbed(std::uint8_t type, std::uint8_t detail) const;
    std::optional<X11PostLedger::Mark> markOf(std::uint16_t sourceId, X11PostLedger::Kind kind, std::uint32_t detail);
    InputEvent keyEvent(std::uint8_t keycode, bool press, bool isAutoRepeat, const std::optional<X11PostLedger::Mark>& mark);
    std::uint64_t currentFlags() const;
    Point queryPointer();
    TapVerdict deliver(InputEvent& event);
    TapVerdict deliverGrabbed(InputEvent& event, bool keyboard);
    void answer(bool keyboard, bool swallow);
    void afterKey(std::uint8_t keycode, bool press);
    void watchdogFired(std::uint64_t serial);
    void lose();

    // Grabs (tap thread).
    std::vector<InterestAnswer> applyInterest(std::uint64_t tapId, std::vector<InterestItem> items);
    void retryGrabs();
    void publishAnswers();
    void releaseGrabs();
    void useMasks(const XModifierMasks& now);

    // Taps (any thread).
    void startRetries();
    void removeTap(std::uint64_t id);

    // Posting (any thread, under postMutex).
    Status fake(std::uint8_t type, std::uint8_t detail, X11PostLedger::Mark mark, std::int16_t x = 0, std::int16_t y = 0);
    Status withModifiers(std::uint64_t flags, std::int64_t tag, const std::function<Status()>& body);
    Status typeText(const std::string& text, std::uint64_t flags, std::int64_t tag);
    std::optional<std::uint8_t> spareFor(xcb_keysym_t keysym);
    void restoreSpares(bool all);
    // Puts back the spares of the moment once they have been held long enough (under postMutex).
    void scheduleRestore();
    Duration monotonicNow() const { return SystemClock::shared().now(ClockKind::monotonic); }
    static Error lostError() {
        return tapError(InputTapErrorCode::unavailable, "The connection to the X server is lost");
    }

    const std::string locale;
    xcb_connection_t* tapConnection = nullptr;
    xcb_connection_t* postConnection = nullptr;
    xcb_window_t root = 0;
    std::uint8_t xiOpcode = 0;
    std::uint8_t xkbFirstEvent = 0;

    Guarded<Shared> shared;
    Guarded<PendingAnswer> pendingAnswer;

    // Tap-thread state.
    std::deque<Incoming> inbox;
    std::set<std::uint8_t> heldKeys;
    std::set<std::int64_t> heldButtons;
    Point pointer;
    XModifierMasks masks;
    DeviceFacts devices;
    ScrollValuatorLines valuatorLines;
    std::unique_ptr<XkbTypedText> typedText;
    std::unique_ptr<X11GrabSet> grabs;
    std::optional<std::uint64_t> interestTap;     // the tap whose interest the grabs hold
    std::optional<std::uint8_t> keyboardGrabKey;  // the key whose press started the passive grab in force
    std::set<std::uint8_t> grabbedButtons;        // buttons down under the passive pointer grab in force
    std::optional<bool> capsLockToRestore;  // a swallowed Caps Lock press: the lock state before it
    std::uint64_t answerSerial = 0;

    // Posting state.
    std::mutex postMutex;
    std::map<std::uint8_t, Spare> spares;
    bool restoreScheduled = false;

    std::atomic<bool> closing{false};
    std::unique_ptr<SerialQueue> watchdog;
    std::unique_ptr<SerialQueue> queue;  // the tap thread
    Executor* retryExecutor;             // the refused grabs' timer; null: the tap thread
    Cancellable readWatch;
};

class X11InputTap::Tap final : public ActiveTap {
public:
    Tap(std::shared_ptr<Impl> impl, std::uint64_t id) : impl_(std::move(impl)), id_(id) {}
    ~Tap() override { impl_->removeTap(id_); }

    void setEnabled(bool enabled) override {
        impl_->shared.withLock([&](Impl::Shared& s) {
            if (s.tap && s.tap->id == id_ && !s.lost) s.tap->enabled = enabled;
        });
    }
    bool isEnabled() const override {
        return impl_->shared.withLock([&](const Impl::Shared& s) { return s.tap && s.tap->id == id_ && s.tap->enabled; });
    }
    std::vector<InterestAnswer> setInterest(std::vector<InterestItem> items) override {
        Impl* impl = impl_.get();
        const std::uint64_t id = id_;
        return impl->queue->sync([impl, id, &items] { return impl->applyInterest(id, std::move(items)); });
    }
    std::optional<std::vector<InterestAnswer>> currentAnswers() const override {
        return impl_->shared.withLock([&](const Impl::Shared& s) -> std::optional<std::vector<InterestAnswer>> {
            if (!s.tap || s.tap->id != id_) return std::vector<InterestAnswer>{};
            return s.answers;
        });
    }
    std::optional<Error> failure() const override {
        if (!impl_->shared.withLock([](const Impl::Shared& s) { return s.lost; })) return std::nullopt;
        return Impl::lostError();
    }

private:
    std::shared_ptr<Impl> impl_;
    const std::uint64_t id_;
};

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

Result<std::unique_ptr<X11InputTap>> X11InputTap::open(const Environment& environment, Executor* grabRetryTimer) {
    auto impl = std::make_shared<Impl>(environment, grabRetryTimer);
    if (Status connected = impl->connect(environment); !connected.ok()) return fail(connected.error());
    return std::unique_ptr<X11InputTap>(new X11InputTap(std::move(impl)));
}

X11InputTap::X11InputTap(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11InputTap::~X11InputTap() = default;

X11InputTap::Impl::~Impl() {
    // No more reading; the pass under way ends, then the watchdog (whose last check may still post a pass, which
    // finds the tap closing), then the tap thread.
    closing = true;
    readWatch.cancel();
    shared.withLock([](Shared& s) { return std::exchange(s.retryTimer, {}); }).cancel();
    if (queue) queue->sync([] {});
    watchdog.reset();
    queue.reset();
    if (postConnection) {
        restoreSpares(true);
        xcb_disconnect(postConnection);
    }
    if (tapConnection) {
        typedText.reset();
        xcb_disconnect(tapConnection);
    }
}

Status X11InputTap::Impl::connect(const Environment& environment) {
    auto unavailable = [](std::string why) { return fail(tapError(InputTapErrorCode::unavailable, std::move(why))); };
    auto display = environment.get("DISPLAY");
    if (!display) return unavailable("No X display is named (DISPLAY is not set).");
    for (xcb_connection_t** c : {&tapConnection, &postConnection}) {
        *c = xcb_connect(display->c_str(), nullptr);
        if (xcb_connection_has_error(*c)) return unavailable("Cannot connect to the X display " + *display + ".");
    }
    xcb_connection_t* c = tapConnection;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present) return unavailable("The X server has no XInput extension.");
    xiOpcode = xi->major_opcode;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return unavailable("The X server does not offer XInput 2.2.");
    for (xcb_connection_t* each : {tapConnection, postConnection}) {
        XcbReply<xcb_test_get_version_reply_t> test(
            xcb_test_get_version_reply(each, xcb_test_get_version(each, 2, 2), nullptr));
        if (!test) return unavailable("The X server has no XTest extension.");
    }
    std::uint16_t xkbMajor = 0, xkbMinor = 0;
    std::uint8_t xkbError = 0;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &xkbMajor, &xkbMinor, &xkbFirstEvent,
                                     &xkbError))
        return unavailable("The X server has no usable XKB extension.");

    auto text = XkbTypedText::create(c, locale);
    if (!text) return unavailable(text.error().description);
    typedText = std::move(text).value();
    grabs = std::make_unique<X11GrabSet>(c, root);

    // Repeats of a held key then come as presses alone (press, press, …, release) and can be told from new
    // presses: a grabbed repeat has no raw twin that would say so. A server without it sends release and press
    // pairs, as it always did.
    constexpr std::uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    XcbReply<xcb_xkb_per_client_flags_reply_t> perClient(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0), nullptr));

    // Raw input of every master device; device changes of all devices.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } rawMask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
              XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                  XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                  XCB_INPUT_XI_EVENT_MASK_RAW_MOTION},
        deviceMask{{XCB_INPUT_DEVICE_ALL, 1},
                   XCB_INPUT_XI_EVENT_MASK_HIERARCHY | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED};
    if (!succeeded(c, xcb_input_xi_select_events_checked(c, root, 1, &rawMask.head)) ||
        !succeeded(c, xcb_input_xi_select_events_checked(c, root, 1, &deviceMask.head)))
        return unavailable("The X server refused raw input events.");

    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                   XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                   XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = details.stateDetails =
        XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH | XCB_XKB_STATE_PART_MODIFIER_LOCK |
        XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    if (!succeeded(c, xcb_xkb_select_events_aux_checked(c, static_cast<xcb_xkb_device_spec_t>(typedText->deviceId()),
                                                        events, 0, 0, mapParts, mapParts, &details)))
        return unavailable("The X server refused keyboard state events.");

    masks = readModifierMasks(c);
    devices = readDevices(c);
    for (const auto& [device, valuators] : devices.scrollValuators) valuatorLines.setDevice(device, valuators);

    // Keys already down when the tap starts.
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (keymap) {
        for (int keycode = 8; keycode < 256; ++keycode)
            if (keymap->keys[keycode / 8] & (1 << (keycode % 8))) heldKeys.insert(static_cast<std::uint8_t>(keycode));
    }
    pointer = queryPointer();

    watchdog = std::make_unique<SerialQueue>("com.corvane.eventtap.watchdog");
    queue = std::make_unique<SerialQueue>("com.corvane.eventtap");
    auto watch = queue->watchReadable(xcb_get_file_descriptor(c), [this] { pump(); });
    if (!watch) return unavailable(watch.error().description);
    readWatch = std::move(watch).value();
    return {};
}

// ---------------------------------------------------------------------------------------------------------------
// The port

InputTapCapabilities X11InputTap::capabilities() const {
    return {.swallowAny = false, .changeInFlight = false, .postPixelScrolls = false};
}

Result<std::unique_ptr<ActiveTap>> X11InputTap::createTap(InputEventMask mask, TapCallback callback) {
    auto id = impl_->shared.withLock([&](Impl::Shared& s) -> Result<std::uint64_t> {
        if (s.lost) return fail(Impl::lostError());
        if (s.tap) return fail(tapError(InputTapErrorCode::tapExists, "A tap is already running"));
        std::uint64_t tapId = s.nextTapId++;
        s.tap = Impl::TapRecord{tapId, mask, std::make_shared<TapCallback>(std::move(callback)), true};
        return tapId;
    });
    if (!id) return fail(id.error());
    impl_->startRetries();
    return std::unique_ptr<ActiveTap>(std::make_unique<Tap>(impl_, *id));
}

void X11InputTap::Impl::startRetries() {
    // The tick only hands the work to the tap thread, which owns the connection.
    Executor& timer = retryExecutor ? *retryExecutor : *queue;
    Cancellable started = timer.postRepeating(
        kGrabRetryInterval, ClockKind::monotonic, [this] { queue->post([this] { retryGrabs(); }); },
        kGrabRetryInterval / 4, FirstFire::afterInterval);
    shared.withLock([&](Shared& s) { return std::exchange(s.retryTimer, std::move(started)); }).cancel();
}

void X11InputTap::Impl::removeTap(std::uint64_t id) {
    Cancellable retries;
    bool removed = shared.withLock([&](Shared& s) {
        if (!s.tap || s.tap->id != id) return false;
        s.tap.reset();
        s.answers.clear();
        retries = std::exchange(s.retryTimer, {});
        return true;
    });
    retries.cancel();
    if (!removed) return;
    if (queue->isCurrent()) {
        // Inside the callback: the grabs go once this event is answered.
        queue->post([this] { releaseGrabs(); });
        return;
    }
    // Waits for a callback under way, so none runs once the tap is gone.
    queue->sync([this] { releaseGrabs(); });
}

Status X11InputTap::postKeyboard(const KeyboardPost& post) {
    Impl& impl = *impl_;
    std::lock_guard lock(impl.postMutex);
    if (!post.text.empty()) {
        // The key down types the whole text; its key up has nothing left to do.
        if (!post.isKeyDown) return {};
        return impl.typeText(post.text, post.flags, post.tag);
    }
    auto keycode = X11InputMapping::xKeycodeForVirtualKey(post.keyCode);
    if (!keycode) return fail(tapError(InputTapErrorCode::invalidEvent, "The key has no place on this keyboard"));
    return impl.withModifiers(post.flags, post.tag, [&] {
        return impl.fake(post.isKeyDown ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *keycode,
                         {post.tag, post.flags, post.isKeyDown && post.isAutoRepeat, false});
    });
}

Status X11InputTap::postMouse(const MousePost& post) {
    Impl& impl = *impl_;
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
    std::lock_guard lock(impl.postMutex);
    return impl.withModifiers(post.flags, post.tag, [&]() -> Status {
        const X11PostLedger::Mark mark{post.tag, post.flags, false, false};
        Status moved = impl.fake(XCB_MOTION_NOTIFY, 0, mark, coordinate(post.location.x), coordinate(post.location.y));
        if (!moved.ok() || !button) return moved;
        return impl.fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, *button, mark);
    });
}

Status X11InputTap::postScroll(const ScrollPost& post) {
    if (post.unit == ScrollUnit::pixel)
        return fail(tapError(InputTapErrorCode::unsupported, "X11 scrolls in wheel clicks; pixel scrolls cannot be posted"));
    Impl& impl = *impl_;
    std::lock_guard lock(impl.postMutex);
    auto clicks = X11InputMapping::wheelClicksForLines(post.deltaY, post.deltaX);
    const X11PostLedger::Mark mark{post.tag, post.flags, false, false};
    return impl.withModifiers(post.flags, post.tag, [&]() -> Status {
        for (const auto& axis : clicks) {
            for (std::int32_t n = 0; n < axis.count; ++n) {
                if (Status down = impl.fake(XCB_BUTTON_PRESS, axis.button, mark); !down.ok()) return down;
                if (Status up = impl.fake(XCB_BUTTON_RELEASE, axis.button, mark); !up.ok()) return up;
            }
        }
        return {};
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Posting

Status X11InputTap::Impl::fake(std::uint8_t type, std::uint8_t detail, X11PostLedger::Mark mark, std::int16_t x,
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
    auto entry = shared.withLock([&](Shared& s) -> std::optional<std::uint64_t> {
        if (s.lost) return std::nullopt;
        return s.ledger.expect(*kind, kind == X11PostLedger::Kind::motion ? 0 : detail, mark, now);
    });
    if (!entry) return fail(lostError());
    xcb_void_cookie_t cookie = xcb_test_fake_input_checked(postConnection, type, detail, XCB_CURRENT_TIME,
                                                           type == XCB_MOTION_NOTIFY ? root : XCB_NONE, x, y, 0);
    if (!succeeded(postConnection, cookie)) {
        shared.withLock([&](Shared& s) { s.ledger.forget(*entry); });
        return fail(tapError(xcb_connection_has_error(postConnection) ? InputTapErrorCode::unavailable
                                                                      : InputTapErrorCode::invalidEvent,
                             "The X server refused the posted event"));
    }
    return {};
}

Status X11InputTap::Impl::withModifiers(std::uint64_t flags, std::int64_t tag, const std::function<Status()>& body) {
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(postConnection, xcb_query_keymap(postConnection), nullptr));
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

std::optional<std::uint8_t> X11InputTap::Impl::spareFor(xcb_keysym_t keysym) {
    for (auto& [keycode, spare] : spares)
        if (spare.keysym == keysym) return keycode;
    const xcb_setup_t* setup = xcb_get_setup(postConnection);
    const std::uint8_t first = std::max<std::uint8_t>(setup->min_keycode, kXKeycodeOffset);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        postConnection, xcb_get_keyboard_mapping(postConnection, first, count), nullptr));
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
    if (!succeeded(postConnection, xcb_change_keyboard_mapping_checked(postConnection, 1, *chosen, 2, levels)))
        return std::nullopt;
    spares[*chosen] = Spare{keysym, monotonicNow()};
    return chosen;
}

Status X11InputTap::Impl::typeText(const std::string& text, std::uint64_t flags, std::int64_t tag) {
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
            auto keycode = spareFor(keysym);
            if (!keycode) return fail(tapError(InputTapErrorCode::unavailable, "No spare key could be mapped"));
            if (Status down = fake(XCB_KEY_PRESS, *keycode, mark); !down.ok()) return down;
            if (Status up = fake(XCB_KEY_RELEASE, *keycode, mark); !up.ok()) return up;
            spares[*keycode].lastUse = monotonicNow();
        }
        return {};
    });
    scheduleRestore();
    return status;
}

void X11InputTap::Impl::restoreSpares(bool all) {
    const Duration now = monotonicNow();
    for (auto it = spares.begin(); it != spares.end();) {
        if (!all && now - it->second.lastUse < kSpareKeyHold) {
            ++it;
            continue;
        }
        const xcb_keysym_t none[2] = {0, 0};
        // A spare that cannot be cleared now is tried again at the next restore.
        if (!succeeded(postConnection, xcb_change_keyboard_mapping_checked(postConnection, 1, it->first, 2, none)) &&
            !all) {
            ++it;
            continue;
        }
        it = spares.erase(it);
    }
    if (!all) scheduleRestore();
}

void X11InputTap::Impl::scheduleRestore() {
    if (spares.empty() || restoreScheduled) return;
    restoreScheduled = true;
    (void)queue->postAfter(kSpareKeyHold, ClockKind::monotonic, [this] {
        std::lock_guard lock(postMutex);
        restoreScheduled = false;
        restoreSpares(false);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Interest and grabs (tap thread)

std::vector<InterestAnswer> X11InputTap::Impl::applyInterest(std::uint64_t tapId, std::vector<InterestItem> items) {
    // A tap removed meanwhile, or one whose connection is lost, takes nothing (its grabs are already gone).
    if (!shared.withLock([&](const Shared& s) { return s.tap && s.tap->id == tapId && !s.lost; })) {
        std::vector<InterestAnswer> answers;
        for (InterestItem& item : items) answers.push_back({std::move(item), false, {}});
        return answers;
    }
    interestTap = tapId;
    std::vector<InterestAnswer> answers = grabs->apply(std::move(items), masks);
    shared.withLock([&](Shared& s) {
        if (s.tap && s.tap->id == tapId) s.answers = answers;
    });
    // The round trip may have read events off the socket: they are taken once this call is done.
    queue->post([this] { pump(); });
    return answers;
}

void X11InputTap::Impl::retryGrabs() {
    if (closing || !interestTap || !grabs->hasRefused()) return;
    if (!shared.withLock([&](const Shared& s) { return s.tap && s.tap->id == *interestTap && !s.lost; })) return;
    if (grabs->retry()) publishAnswers();
    pump();
}

void X11InputTap::Impl::publishAnswers() {
    if (!interestTap) return;
    auto answers = grabs->answers();
    shared.withLock([&](Shared& s) {
        if (s.tap && s.tap->id == *interestTap) s.answers = std::move(answers);
    });
}

void X11InputTap::Impl::useMasks(const XModifierMasks& now) {
    if (now == masks) return;
    masks = now;
    // Num Lock, Alt or Super moved to another modifier bit: the chords are grabbed again on the new bits.
    if (!interestTap) return;
    grabs->useMasks(masks);
    publishAnswers();
}

void X11InputTap::Impl::releaseGrabs() {
    interestTap.reset();
    grabs->release();
    pump();  // the requests above may have read events
}

// ---------------------------------------------------------------------------------------------------------------
// Events (tap thread)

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
            incoming.masks = readModifierMasks(tapConnection);
        }
    } else if (type == XCB_MAPPING_NOTIFY) {
        incoming.masks = readModifierMasks(tapConnection);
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
    // The owner learns it from the tap, as it would learn of a tap the system switched off; failure() says why.
    if (callback) {
        InputEvent notice;
        notice.type = InputEventType::tapDisabledByUserInput;
        notice.location = pointer;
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
        default:
            if (xkbFirstEvent && type == xkbFirstEvent) handleXkb(incoming);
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
    devices = readDevices(tapConnection);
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
    const Duration now = monotonicNow();
    return shared.withLock([&](Shared& s) { return s.ledger.match(kind, detail, now); });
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
    event.flags = mark ? mark->flags : currentFlags();
    if (keycode >= kXKeycodeOffset && isNumericPadEvdev(static_cast<std::uint16_t>(keycode - kXKeycodeOffset)))
        event.flags |= EventFlags::numericPad;
    if (!modifierKey) event.text = typedText->keyText(keycode, press && !isAutoRepeat);
    event.location = pointer;
    event.sourceUserData = mark ? mark->tag : 0;
    event.canSwallow = false;
    event.canChange = false;
    return event;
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
    (void)succeeded(tapConnection, xcb_xkb_latch_lock_state_checked(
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
        swallowed = deliverGrabbed(event, true) == TapVerdict::swallow;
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
        event.flags = flags;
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
    event.type = press ? buttonDownType(*number) : buttonUpType(*number);
    event.buttonNumber = *number;
    event.flags = flags;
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
        event.flags = currentFlags();
    } else if (auto number = X11InputMapping::buttonNumberForXButton(core->detail)) {
        event.type = press ? buttonDownType(*number) : buttonUpType(*number);
        event.buttonNumber = *number;
        event.flags = currentFlags();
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
        event.flags = flags;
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
    event.flags = flags;
    event.sourceUserData = tag;
    event.canSwallow = false;
    event.canChange = false;
    (void)deliver(event);
}

// ---------------------------------------------------------------------------------------------------------------
// The callback and the answers

TapVerdict X11InputTap::Impl::deliver(InputEvent& event) {
    auto callback = shared.withLock([&](const Shared& s) -> std::shared_ptr<TapCallback> {
        if (!s.tap || !s.tap->enabled || !(s.tap->mask & eventMaskBit(event.type))) return nullptr;
        return s.tap->callback;
    });
    if (!callback) return TapVerdict::pass;
    return (*callback)(event);
}

TapVerdict X11InputTap::Impl::deliverGrabbed(InputEvent& event, bool keyboard) {
    event.canSwallow = true;
    event.canChange = false;
    const std::uint64_t serial = ++answerSerial;
    pendingAnswer.withLock([&](PendingAnswer& p) { p = PendingAnswer{serial, true, keyboard, false}; });
    Cancellable dog = watchdog->postAfter(kWatchdogLimit, ClockKind::monotonic, [this, serial] { watchdogFired(serial); });
    const TapVerdict verdict = deliver(event);
    dog.cancel();
    const bool timedOut = pendingAnswer.withLock([&](PendingAnswer& p) {
        bool late = p.serial == serial && p.timedOut;
        p.open = false;
        return late;
    });
    if (timedOut) {
        // The watchdog replayed the event; the system would now have switched the tap off.
        auto callback = shared.withLock([](Shared& s) -> std::shared_ptr<TapCallback> {
            if (!s.tap || !s.tap->enabled) return nullptr;
            s.tap->enabled = false;
            return s.tap->callback;
        });
        if (callback) {
            InputEvent notice;
            notice.type = InputEventType::tapDisabledByTimeout;
            notice.location = pointer;
            (void)(*callback)(notice);
        }
        return TapVerdict::pass;
    }
    const bool swallow = verdict == TapVerdict::swallow;
    answer(keyboard, swallow);
    return swallow ? TapVerdict::swallow : TapVerdict::pass;
}

void X11InputTap::Impl::answer(bool keyboard, bool swallow) {
    // Swallow: the server goes on to the next event, still grabbed; pass: the grab ends and the event goes where it
    // would have gone without it.
    const std::uint8_t mode = keyboard ? (swallow ? XCB_ALLOW_SYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD)
                                       : (swallow ? XCB_ALLOW_SYNC_POINTER : XCB_ALLOW_REPLAY_POINTER);
    (void)succeeded(tapConnection, xcb_allow_events_checked(tapConnection, mode, XCB_CURRENT_TIME));
}

void X11InputTap::Impl::watchdogFired(std::uint64_t serial) {
    bool keyboard = true;
    bool mine = pendingAnswer.withLock([&](PendingAnswer& p) {
        if (!p.open || p.serial != serial) return false;
        p.timedOut = true;
        p.open = false;
        keyboard = p.keyboard;
        return true;
    });
    if (!mine) return;
    answer(keyboard, false);
    // The check above may have read events off the socket: the tap thread takes them once it is free.
    queue->post([this] { pump(); });
}

}  // namespace cvn::linux_backend
