#include "Platform/Linux/X11/X11InputTap.hpp"

#include <linux/input-event-codes.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <string>
#include <utility>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/X11/X11InputTapImpl.hpp"

namespace cvn::linux_backend {

namespace {

using X11InputMapping::tapError;

// The key sent between a modifier's press and release when the key in between was taken (Left Control).
constexpr std::uint8_t kModifierMaskKeycode = KEY_LEFTCTRL + kXKeycodeOffset;

// The locale that picks compose sequences, as the C library would choose it.
std::string composeLocale(const Environment& environment) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        auto value = environment.get(name);
        if (value && !value->empty()) return *value;
    }
    return "C";
}

}  // namespace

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

X11InputTap::Impl::Impl(const Environment& environment, Executor* retryTimer)
    : locale(composeLocale(environment)), retryExecutor(retryTimer) {}

X11InputTap::Impl::~Impl() {
    // No more reading; the pass under way ends, then the watchdog (whose last check may still post a pass, which
    // finds the tap closing), then the tap thread.
    closing = true;
    readWatch.cancel();
    shared.withLock([](Shared& s) { return std::exchange(s.retryTimer, {}); }).cancel();
    if (queue) queue->sync([] {});
    watchdog.reset();
    queue.reset();
    poster.reset();
    if (tapConnection) {
        typedText.reset();
        xcb_disconnect(tapConnection);
    }
}

Status X11InputTap::Impl::connect(const Environment& environment) {
    auto unavailable = [](std::string why) { return fail(tapError(InputTapErrorCode::unavailable, std::move(why))); };
    auto display = environment.get("DISPLAY");
    if (!display) return unavailable("No X display is named (DISPLAY is not set).");
    tapConnection = xcb_connect(display->c_str(), nullptr);
    if (xcb_connection_has_error(tapConnection))
        return unavailable("Cannot connect to the X display " + *display + ".");
    xcb_connection_t* c = tapConnection;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (!xi || !xi->present) return unavailable("The X server has no XInput extension.");
    xiOpcode = xi->major_opcode;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return unavailable("The X server does not offer XInput 2.2.");
    XcbReply<xcb_test_get_version_reply_t> test(xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr));
    if (!test) return unavailable("The X server has no XTest extension.");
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
    if (!xcbSucceeded(c, xcb_input_xi_select_events_checked(c, root, 1, &rawMask.head)) ||
        !xcbSucceeded(c, xcb_input_xi_select_events_checked(c, root, 1, &deviceMask.head)))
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
    if (!xcbSucceeded(c, xcb_xkb_select_events_aux_checked(c, static_cast<xcb_xkb_device_spec_t>(typedText->deviceId()),
                                                        events, 0, 0, mapParts, mapParts, &details)))
        return unavailable("The X server refused keyboard state events.");

    masks = readXModifierMasks(c);
    devices = X11DeviceFacts::read(c);
    for (const auto& [device, valuators] : devices.scrollValuators) valuatorLines.setDevice(device, valuators);

    // Keys already down when the tap starts.
    XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (keymap) {
        for (int keycode = 8; keycode < 256; ++keycode)
            if (keymap->keys[keycode / 8] & (1 << (keycode % 8))) heldKeys.insert(static_cast<std::uint8_t>(keycode));
    }
    pointer = queryPointer();

    // Monitors added, moved or made primary: RandR tells of outputs and screens, and of monitors set with xrandr
    // --setmonitor only by a ConfigureNotify of the root. Selected before the first reading.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        randrFirstEvent = randr->first_event;
        (void)xcbSucceeded(c, xcb_randr_select_input_checked(c, root,
                                                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                                                 XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                                                 XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE));
    }
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    (void)xcbSucceeded(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &structure));
    readPrimaryOrigin();

    watchdog = std::make_unique<SerialQueue>("com.corvane.eventtap.watchdog");
    queue = std::make_unique<SerialQueue>("com.corvane.eventtap");
    auto opened = X11InputPoster::open(*display, *queue);
    if (!opened) return fail(opened.error());
    poster = std::move(opened).value();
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

Status X11InputTap::postKeyboard(const KeyboardPost& post) { return impl_->poster->postKeyboard(post); }

Status X11InputTap::postMouse(const MousePost& post) { return impl_->poster->postMouse(post); }

Status X11InputTap::postScroll(const ScrollPost& post) { return impl_->poster->postScroll(post); }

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
// The callback and the answers

TapVerdict X11InputTap::Impl::deliver(InputEvent& event) {
    auto callback = shared.withLock([&](const Shared& s) -> std::shared_ptr<TapCallback> {
        if (!s.tap || !s.tap->enabled || !(s.tap->mask & eventMaskBit(event.type))) return nullptr;
        return s.tap->callback;
    });
    if (!callback) return TapVerdict::pass;
    event.location = eventSpace(event.location);
    return (*callback)(event);
}

TapVerdict X11InputTap::Impl::deliverGrabbed(InputEvent& event, bool keyboard, const xcb_key_press_event_t* key) {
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
            notice.location = eventSpace(pointer);
            (void)(*callback)(notice);
        }
        return TapVerdict::pass;
    }
    const bool swallow = verdict == TapVerdict::swallow;
    if (swallow && key && !event.isAutoRepeat) maskModifierTap(*key);
    answer(keyboard, swallow);
    return swallow ? TapVerdict::swallow : TapVerdict::pass;
}

void X11InputTap::Impl::answer(bool keyboard, bool swallow) {
    // Swallow: the server goes on to the next event, still grabbed; pass: the grab ends and the event goes where it
    // would have gone without it.
    const std::uint8_t mode = keyboard ? (swallow ? XCB_ALLOW_SYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD)
                                       : (swallow ? XCB_ALLOW_SYNC_POINTER : XCB_ALLOW_REPLAY_POINTER);
    (void)xcbSucceeded(tapConnection, xcb_allow_events_checked(tapConnection, mode, XCB_CURRENT_TIME));
}

// The focused window saw Alt (or Super) go down and will see it come up, but never the key in between, which went to
// the grab: to it that is a lone tap of the modifier, which many toolkits answer by focusing their menu bar (so the
// keys typed after a chord such as Alt+Space land in the menu). A Control press and release sent to that window
// first, while the server still holds the rest back, is the key in between; being sent, it changes no modifier
// state of the server or of the window's keyboard.
void X11InputTap::Impl::maskModifierTap(const xcb_key_press_event_t& key) {
    if (!(key.state & (masks.alt | masks.super))) return;
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(tapConnection, xcb_get_input_focus(tapConnection), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return;
    for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t masked{};
        masked.response_type = type;
        masked.detail = kModifierMaskKeycode;
        masked.time = key.time;
        masked.root = key.root;
        masked.event = focus->focus;
        masked.child = XCB_NONE;
        masked.root_x = key.root_x;
        masked.root_y = key.root_y;
        masked.state = type == XCB_KEY_PRESS ? key.state : static_cast<std::uint16_t>(key.state | masks.control);
        masked.same_screen = 1;
        xcb_send_event(tapConnection, 1, focus->focus,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&masked));
    }
    xcb_flush(tapConnection);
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
