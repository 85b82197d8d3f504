#include "Platform/Linux/Evdev/EvdevInputTap.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "Platform/Linux/Evdev/EvdevEmitter.hpp"
#include "Platform/Linux/Evdev/EvdevObservedPointer.hpp"
#include "Platform/Linux/Evdev/EvdevTranslator.hpp"
#include "Platform/Linux/Keys/KeyCodeTable.hpp"
#include "Platform/Linux/Session/SuspendWatcher.hpp"

namespace cvn::linux_backend {
namespace {

Error tapError(InputTapErrorCode code, std::string description) {
    return Error{kInputTapErrorDomain, static_cast<std::int64_t>(code), std::move(description)};
}

bool isModifierVirtualKey(std::uint16_t keyCode) {
    return keyCode >= 54 && keyCode <= 63;
}

bool isButtonType(InputEventType type) {
    return type == InputEventType::leftMouseDown || type == InputEventType::leftMouseUp ||
           type == InputEventType::rightMouseDown || type == InputEventType::rightMouseUp ||
           type == InputEventType::otherMouseDown || type == InputEventType::otherMouseUp;
}

bool pressesCapsLock(const std::vector<input_event>& records) {
    for (const input_event& e : records)
        if (e.type == EV_KEY && e.code == KEY_CAPSLOCK && e.value == 1) return true;
    return false;
}

}  // namespace

// Everything the tap thread owns.
struct EvdevInputTap::Core {
    struct Device {
        EvdevDeviceId id = 0;
        std::unique_ptr<EvdevDevice> device;
        ScopedCancellable watch;  // after the device: cancelled before its descriptor closes
        bool taken = false;
        std::unique_ptr<EvdevObservedPointer> observed;  // read without taking it
    };
    enum class Opened { taken, waiting, observed, ignored, failed };

    // The event the callback is deciding on: the tap thread and the watchdog race to answer it. Guarded by
    // answerMutex, which the watchdog holds while it sends the event on and lets the devices go, so the tap thread,
    // back from the callback, finds that work done.
    struct HeldAnswer {
        std::uint64_t serial = 0;
        bool open = false;
        bool timedOut = false;
        const TranslatedEvent* source = nullptr;
    };

    Core(EvdevInputTap& owner, std::unique_ptr<EvdevDeviceFolder> folder, const EvdevInputTapOptions& options)
        : owner(owner), folder(std::move(folder)), translator(options.keymap), emitter(options.keymap) {
        if (options.pointer) translator.setPointer(*options.pointer);
        translator.setPointerScreens(options.pointerScreens);
        translator.setPointerSource(options.pointerSource);
    }

    EvdevInputTap& owner;
    std::unique_ptr<EvdevDeviceFolder> folder;
    EvdevTranslator translator;
    EvdevEmitter emitter;
    std::unique_ptr<EvdevOutput> output;
    ScopedCancellable outputWatch;  // declared after the output: cancelled before it closes
    std::map<EvdevDeviceId, std::unique_ptr<Device>> devices;
    std::unique_ptr<EvdevFolderWatch> folderWatch;
    ScopedCancellable folderWatchHandle;
    EvdevDeviceId nextDevice = 1;
    bool capturing = false;
    bool routing = false;
    std::deque<TranslatedEvent> localPosts;
    std::unique_ptr<SuspendWatcher> suspendWatcher;
    std::mutex answerMutex;
    HeldAnswer held;
    std::uint64_t answerSerial = 0;

    void publishTaken() {
        std::size_t taken = 0;
        for (const auto& [id, d] : devices) taken += d->taken ? 1 : 0;
        owner.state_.withLock([&](State& s) { s.takenDevices = taken; });
    }

    Status startCapture() {
        if (!output) {
            auto made = folder->createOutput();
            if (!made)
                return fail(tapError(InputTapErrorCode::permissionDenied,
                                     "The output device cannot be made: " + made.error().description));
            output = std::move(*made);
            if (output->feedbackFd() >= 0)
                if (auto watch = owner.queue_.watchReadable(output->feedbackFd(), [this] { onFeedback(); }))
                    outputWatch = std::move(*watch);
            owner.state_.withLock([](State& s) { s.outputReady = true; });
        }
        if (capturing) return {};
        std::size_t opened = 0, failed = 0;
        std::string firstError;
        for (const std::string& path : folder->list()) {
            std::string error;
            switch (openDevice(path, error)) {
                case Opened::taken:
                case Opened::waiting:
                    ++opened;
                    break;
                case Opened::observed:
                case Opened::ignored:
                    break;
                case Opened::failed:
                    if (firstError.empty()) firstError = error;
                    ++failed;
                    break;
            }
        }
        // Refused when some node could not be opened and no keyboard or pointer could: nothing would be captured.
        if (opened == 0 && failed > 0) {
            devices.clear();
            return fail(tapError(InputTapErrorCode::permissionDenied, "No input device can be opened: " + firstError));
        }
        if (auto watch = folder->watch()) {
            folderWatch = std::move(*watch);
            if (auto handle = owner.queue_.watchReadable(folderWatch->fd(), [this] { onFolderChanged(); }))
                folderWatchHandle = std::move(*handle);
        }
        capturing = true;
        publishTaken();
        return {};
    }

    Opened openDevice(const std::string& path, std::string& error) {
        for (const auto& [id, d] : devices)
            if (d->device->path() == path) return Opened::ignored;
        if (output && output->path() == path) return Opened::ignored;
        auto opened = folder->open(path);
        if (!opened) {
            error = opened.error().description;
            return Opened::failed;
        }
        const EvdevDeviceKind kind = classifyEvdevDevice((*opened)->capabilities());
        if (kind == EvdevDeviceKind::ignored) return Opened::ignored;
        auto device = std::make_unique<Device>();
        if (kind == EvdevDeviceKind::observed)
            device->observed = std::make_unique<EvdevObservedPointer>((*opened)->capabilities());
        device->id = nextDevice++;
        device->device = std::move(*opened);
        const EvdevDeviceId id = device->id;
        auto watch = owner.queue_.watchReadable(device->device->fd(), [this, id] { onReadable(id); });
        if (!watch) {
            error = watch.error().description;
            return Opened::failed;
        }
        device->watch = std::move(*watch);
        Device& stored = *devices.emplace(id, std::move(device)).first->second;
        if (stored.observed) return Opened::observed;
        return tryTake(stored) ? Opened::taken : Opened::waiting;
    }

    // Takes the device once nothing on it is held down.
    bool tryTake(Device& d) {
        if (d.observed) return false;
        if (d.taken || !d.device->heldKeys().empty()) return d.taken;
        if (!d.device->grab()) return false;
        const bool firstKeyboard = std::none_of(devices.begin(), devices.end(), [](const auto& entry) {
            return entry.second->taken && entry.second->device->capabilities().keys.count(KEY_A);
        });
        if (firstKeyboard && d.device->capabilities().keys.count(KEY_A))
            translator.setCapsLockOn(d.device->capsLockLight());
        d.taken = true;
        return true;
    }

    // The desktop sets its lock lights on the output: they go to the keyboards it holds, and the caps lock light
    // is the desktop's own word on the lock.
    void onFeedback() {
        if (!output) return;
        for (const input_event& light : output->takeFeedback()) {
            if (light.code == LED_CAPSL) translator.setCapsLockOn(light.value != 0);
            for (const auto& [id, d] : devices)
                if (d->taken && d->device->capabilities().lights.count(light.code))
                    d->device->setLight(light.code, light.value != 0);
        }
    }

    void onFolderChanged() {
        if (!folderWatch) return;
        bool changed = false;
        for (const std::string& path : folderWatch->takeChangedPaths()) {
            std::string error;
            // A node that cannot be opened yet (its permissions not set) comes back with its next change.
            if (openDevice(path, error) == Opened::taken) changed = true;
        }
        if (changed) publishTaken();
    }

    void onReadable(EvdevDeviceId id) {
        auto found = devices.find(id);
        if (found == devices.end()) return;
        Device& d = *found->second;
        EvdevDevice::Batch batch = d.device->read();
        if (d.observed) {
            observe(id, batch.records);
            if (batch.gone) devices.erase(id);
            return;
        }
        if (!d.taken) {
            // Its events reach the desktop directly until it can be taken.
            if (batch.gone) {
                devices.erase(found);
                return;
            }
            if (tryTake(d)) publishTaken();
            return;
        }
        for (const input_event& record : batch.records) {
            auto fed = translator.feed(id, record);
            deliver(std::move(fed.events));
            auto still = devices.find(id);
            if (still == devices.end()) return;  // the capture stopped meanwhile
            if (fed.needsResync) {
                deliver(translator.resync(id, still->second->device->heldKeys()));
                if (!devices.count(id)) return;
            }
        }
        if (batch.gone) removeDevice(id);
    }

    // A device the desktop reads itself: the tap sees what it makes of it, and nothing is sent on.
    void observe(EvdevDeviceId id, const std::vector<input_event>& records) {
        for (const input_event& record : records) {
            auto found = devices.find(id);
            if (found == devices.end() || !capturing) return;
            const bool frameEnds = record.type == EV_SYN && record.code == SYN_REPORT;
            if (frameEnds) translator.refreshPointer();
            Point pointer = translator.pointer();
            std::vector<InputEvent> events =
                found->second->observed->feed(record, pointer, translator.screenBounds(), translator.currentFlags());
            if (pointer != translator.pointer()) {
                translator.setPointer(pointer);
                translator.pointerMoved();
            }
            for (InputEvent& event : events) {
                event.location = translator.pointer();
                routeObserved(event);
            }
        }
    }

    void routeObserved(InputEvent& event) {
        auto callback = owner.state_.withLock([&](const State& s) -> std::shared_ptr<TapCallback> {
            if (!s.tap || !s.tap->enabled || !(s.tap->mask & eventMaskBit(event.type))) return nullptr;
            return s.tap->callback;
        });
        if (!callback) return;
        TapVerdict ignored = TapVerdict::pass;  // whatever it answers, the desktop has the event already
        if (ask(*callback, event, nullptr, ignored) != Answer::inTime) {
            localPosts.clear();
            failTap(false);
            return;
        }
        while (!localPosts.empty()) {
            TranslatedEvent post = std::move(localPosts.front());
            localPosts.pop_front();
            route(post);
        }
    }

    void removeDevice(EvdevDeviceId id) {
        auto releases = translator.removeDevice(id);
        devices.erase(id);
        publishTaken();
        deliver(std::move(releases));
    }

    void resynchronise() {
        std::vector<EvdevDeviceId> ids;
        for (const auto& [id, d] : devices)
            if (d->taken) ids.push_back(id);
        for (EvdevDeviceId id : ids) {
            auto found = devices.find(id);
            if (found == devices.end()) continue;
            deliver(translator.resync(id, found->second->device->heldKeys()));
        }
    }

    // Lets the devices go and releases what the output holds; the output stays for posts.
    void stopCapture() {
        if (output) (void)output->write(emitter.releaseAll());
        for (const auto& [id, d] : devices) (void)translator.removeDevice(id);
        folderWatchHandle.cancel();
        folderWatch.reset();
        devices.clear();
        localPosts.clear();
        capturing = false;
        publishTaken();
    }

    void stopIfNoTap() {
        bool hasTap = owner.state_.withLock([](const State& s) { return s.tap.has_value(); });
        if (!hasTap) stopCapture();
    }

    void ensureCapture() {
        bool wanted = owner.state_.withLock([](const State& s) { return s.tap && s.tap->enabled; });
        if (!wanted || capturing) return;
        if (!startCapture())
            owner.state_.withLock([](State& s) {
                if (s.tap) s.tap->enabled = false;
            });
    }

    // The tap cannot go on: nothing may stay down and the devices must reach the desktop directly again.
    void failTap(bool outputBroken) {
        stopCapture();
        if (outputBroken) {
            outputWatch.cancel();
            output.reset();
            owner.state_.withLock([](State& s) { s.outputReady = false; });
        }
        std::shared_ptr<TapCallback> callback = owner.state_.withLock([](State& s) -> std::shared_ptr<TapCallback> {
            if (!s.tap || !s.tap->enabled) return nullptr;
            s.tap->enabled = false;
            return s.tap->callback;
        });
        if (!callback) return;
        InputEvent notice;
        notice.type = InputEventType::tapDisabledByTimeout;
        try {
            (void)(*callback)(notice);
        } catch (...) {
        }
    }

    bool write(const std::vector<input_event>& records) {
        if (records.empty()) return true;
        if (output && output->write(records)) return true;
        failTap(true);
        return false;
    }

    void deliver(std::vector<TranslatedEvent> events) {
        for (TranslatedEvent& event : events) {
            route(event);
            while (!localPosts.empty()) {
                TranslatedEvent post = std::move(localPosts.front());
                localPosts.pop_front();
                route(post);
            }
        }
    }

    void route(const TranslatedEvent& source) {
        // Device events read before the capture stopped on a failure go nowhere: the device now reaches the
        // desktop directly, so a press sent on here would never see its release.
        if (!capturing && !source.origin.posted) return;
        std::shared_ptr<TapCallback> callback;
        if (source.tappable) {
            callback = owner.state_.withLock([&](const State& s) -> std::shared_ptr<TapCallback> {
                if (!s.tap || !s.tap->enabled || !(s.tap->mask & eventMaskBit(source.event.type))) return nullptr;
                return s.tap->callback;
            });
        }
        TapVerdict verdict = TapVerdict::pass;
        InputEvent event = source.event;
        if (callback) {
            const Answer answer = ask(*callback, event, &source, verdict);
            if (answer != Answer::inTime) {
                // Late: the watchdog sent the event on already, and the answer is dropped.
                localPosts.clear();
                if (answer == Answer::threw) (void)write(emitter.passAsCame(source));
                failTap(false);
                return;
            }
        }
        std::vector<input_event> records;
        switch (verdict) {
            case TapVerdict::pass:
                records = emitter.passAsCame(source);
                break;
            case TapVerdict::passChanged:
                records = emitter.passChanged(source, event);
                break;
            case TapVerdict::swallow:
                records = emitter.swallowed(source);
                break;
        }
        // The translator turned caps lock over with the device's press; the desktop's lock turns only with what
        // reaches it.
        const bool translatorTurned = !source.origin.posted && source.origin.kind == EvdevOrigin::Kind::key &&
                                      source.origin.code == KEY_CAPSLOCK && source.origin.value == 1;
        if (translatorTurned != pressesCapsLock(records)) translator.setCapsLockOn(!translator.capsLockOn());
        // A posted release (or click, move, scroll) ends the program's own chord: the modifiers it needed go,
        // and the ones the user holds come back. A posted press keeps them for its release.
        const bool press = source.origin.value == 1 || source.origin.value == 2;
        if (source.origin.posted && !press && verdict != TapVerdict::swallow) {
            auto restored = emitter.restoreModifiers(translator.currentFlags());
            records.insert(records.end(), restored.begin(), restored.end());
        }
        (void)write(records);
    }

    enum class Answer { inTime, late, threw };

    // The callback under the watchdog. `source` is the event held for the answer; null for one the desktop has.
    Answer ask(TapCallback& callback, InputEvent& event, const TranslatedEvent* source, TapVerdict& verdict) {
        routing = true;
        const std::uint64_t serial = ++answerSerial;
        {
            std::lock_guard lock(answerMutex);
            held = HeldAnswer{serial, true, false, source};
        }
        Cancellable dog =
            owner.watchdog().postAfter(kWatchdogLimit, ClockKind::monotonic, [this, serial] { watchdogFired(serial); });
        bool threw = false;
        try {
            verdict = callback(event);
        } catch (...) {
            threw = true;
        }
        dog.cancel();
        bool late = false;
        {
            std::lock_guard lock(answerMutex);
            late = held.serial == serial && held.timedOut;
            held = HeldAnswer{};
        }
        routing = false;
        return late ? Answer::late : threw ? Answer::threw : Answer::inTime;
    }

    // On the watchdog's executor, while the callback still has the event: the tap thread is held up in it, so the
    // devices nobody reads now are let go.
    void watchdogFired(std::uint64_t serial) {
        std::lock_guard lock(answerMutex);
        if (!held.open || held.serial != serial) return;
        held.timedOut = true;
        if (output) {
            if (held.source) (void)output->write(emitter.passAsCame(*held.source));
            (void)output->write(emitter.releaseAll());
        }
        for (const auto& [id, d] : devices)
            if (d->taken) d->device->ungrab();
    }

    TranslatedEvent keyboardPost(const KeyboardPost& post) {
        TranslatedEvent out;
        InputEvent& e = out.event;
        e.type = isModifierVirtualKey(post.keyCode) && post.text.empty()
                     ? InputEventType::flagsChanged
                     : (post.isKeyDown ? InputEventType::keyDown : InputEventType::keyUp);
        e.keyCode = post.keyCode;
        e.setFlags(post.flags);
        e.isAutoRepeat = post.isAutoRepeat && post.isKeyDown;
        e.text = post.text;
        e.sourceUserData = post.tag;
        e.location = translator.pointer();
        out.origin.kind = EvdevOrigin::Kind::key;
        out.origin.code = evdevForVirtualKey(post.keyCode).value_or(0);
        out.origin.value = post.isKeyDown ? (e.isAutoRepeat ? 2 : 1) : 0;
        out.origin.posted = true;
        return out;
    }

    TranslatedEvent mousePost(const MousePost& post) {
        TranslatedEvent out;
        InputEvent& e = out.event;
        e.type = post.type;
        e.location = post.location;
        e.setFlags(post.flags);
        e.buttonNumber = buttonNumberOf(post.type, post.buttonNumber);
        e.sourceUserData = post.tag;
        out.origin.posted = true;
        // The output is a relative pointer: the event goes out as the way from where the pointer is taken to be.
        translator.refreshPointer();
        const Point from = translator.pointer();
        out.origin.dx = static_cast<std::int32_t>(std::lround(post.location.x - from.x));
        out.origin.dy = static_cast<std::int32_t>(std::lround(post.location.y - from.y));
        translator.setPointer(post.location);
        translator.pointerMoved();
        if (isButtonType(post.type)) {
            out.origin.kind = EvdevOrigin::Kind::button;
            out.origin.code = evdevForButtonNumber(e.buttonNumber).value_or(0);
            out.origin.value =
                (post.type == InputEventType::leftMouseDown || post.type == InputEventType::rightMouseDown ||
                 post.type == InputEventType::otherMouseDown)
                    ? 1
                    : 0;
        } else {
            out.origin.kind = EvdevOrigin::Kind::motion;
        }
        return out;
    }

    TranslatedEvent scrollPost(const ScrollPost& post) {
        TranslatedEvent out;
        InputEvent& e = out.event;
        e.type = InputEventType::scrollWheel;
        e.setFlags(post.flags);
        e.sourceUserData = post.tag;
        e.location = translator.pointer();
        if (post.unit == ScrollUnit::pixel) {
            e.isContinuous = true;
            e.pointDeltaY = post.deltaY;
            e.pointDeltaX = post.deltaX;
            e.lineDeltaY = static_cast<std::int64_t>(post.deltaY / kPointsPerNotch);
            e.lineDeltaX = static_cast<std::int64_t>(post.deltaX / kPointsPerNotch);
        } else {
            e.lineDeltaY = post.deltaY;
            e.lineDeltaX = post.deltaX;
            e.pointDeltaY = post.deltaY * kPointsPerNotch;
            e.pointDeltaX = post.deltaX * kPointsPerNotch;
        }
        out.origin.kind = EvdevOrigin::Kind::scroll;
        out.origin.posted = true;
        return out;
    }

    void shutdown() {
        suspendWatcher.reset();
        stopCapture();
        outputWatch.cancel();
        output.reset();
    }
};

class EvdevInputTap::Tap final : public ActiveTap {
public:
    Tap(EvdevInputTap& input, std::uint64_t id) : input_(input), id_(id) {}
    ~Tap() override { input_.removeTap(id_); }

    void setEnabled(bool enabled) override { input_.setTapEnabled(id_, enabled); }
    bool isEnabled() const override { return input_.tapEnabled(id_); }
    // Everything can be swallowed here.
    std::vector<InterestAnswer> setInterest(std::vector<InterestItem> items) override {
        std::vector<InterestAnswer> answers;
        for (auto& item : items) answers.push_back({std::move(item), true});
        return answers;
    }

private:
    EvdevInputTap& input_;
    const std::uint64_t id_;
};

EvdevInputTap::EvdevInputTap(std::unique_ptr<EvdevDeviceFolder> folder, EvdevInputTapOptions options)
    : options_(std::move(options)),
      core_(std::make_unique<Core>(*this, std::move(folder), options_)),
      ownWatchdog_(options_.watchdog ? nullptr : std::make_unique<SerialQueue>("com.corvane.eventtap.watchdog")),
      queue_("com.corvane.eventtap") {
    if (options_.followSuspend)
        queue_.sync([this] {
            core_->suspendWatcher =
                std::make_unique<SuspendWatcher>(queue_, [this](Duration) { core_->resynchronise(); });
        });
}

EvdevInputTap::~EvdevInputTap() {
    queue_.sync([this] { core_->shutdown(); });
}

InputTapCapabilities EvdevInputTap::capabilities() const {
    return {};
}

Result<std::unique_ptr<ActiveTap>> EvdevInputTap::createTap(InputEventMask mask, TapCallback callback) {
    auto shared = std::make_shared<TapCallback>(std::move(callback));
    auto id = queue_.sync([&]() -> Result<std::uint64_t> {
        bool exists = state_.withLock([](const State& s) { return s.tap.has_value(); });
        if (exists) return fail(tapError(InputTapErrorCode::tapExists, "A tap is already running"));
        auto started = core_->startCapture();
        if (!started) return fail(started.error());
        return state_.withLock([&](State& s) {
            std::uint64_t tapId = s.nextTapId++;
            s.tap = TapRecord{tapId, mask, shared, true};
            return tapId;
        });
    });
    if (!id) return fail(id.error());
    return std::unique_ptr<ActiveTap>(std::make_unique<Tap>(*this, *id));
}

void EvdevInputTap::removeTap(std::uint64_t id) {
    state_.withLock([&](State& s) {
        if (s.tap && s.tap->id == id) s.tap.reset();
    });
    if (queue_.isCurrent()) {
        // Inside its own callback: the tap goes once the event being handled is through.
        queue_.post([this] { core_->stopIfNoTap(); });
        return;
    }
    queue_.sync([this] { core_->stopIfNoTap(); });
}

void EvdevInputTap::setTapEnabled(std::uint64_t id, bool enabled) {
    bool ours = state_.withLock([&](State& s) {
        if (!s.tap || s.tap->id != id) return false;
        s.tap->enabled = enabled;
        return true;
    });
    if (ours && enabled) queue_.post([this] { core_->ensureCapture(); });
}

bool EvdevInputTap::tapEnabled(std::uint64_t id) const {
    return state_.withLock([&](const State& s) { return s.tap && s.tap->id == id && s.tap->enabled; });
}

Status EvdevInputTap::enqueuePost(std::function<TranslatedEvent(Core&)> make) {
    // Made by the callback: kept for right after the event being handled.
    if (queue_.isCurrent() && core_->routing) {
        core_->localPosts.push_back(make(*core_));
        return {};
    }
    bool ready = state_.withLock([](const State& s) { return s.outputReady; });
    if (!ready) return fail(tapError(InputTapErrorCode::unavailable, "There is no output device to post through"));
    queue_.post([this, make = std::move(make)] { core_->deliver({make(*core_)}); });
    return {};
}

Status EvdevInputTap::postKeyboard(const KeyboardPost& post) {
    if (!post.text.empty()) {
        if (!options_.keymap || !options_.keymap->strokesFor(post.text))
            return fail(tapError(InputTapErrorCode::unsupported, "The keyboard layout cannot type this text"));
    } else if (!evdevForVirtualKey(post.keyCode)) {
        return fail(tapError(InputTapErrorCode::invalidEvent, "No key has this key code here"));
    }
    return enqueuePost([post](Core& core) { return core.keyboardPost(post); });
}

Status EvdevInputTap::postMouse(const MousePost& post) {
    if (!isMouseEventType(post.type)) return fail(tapError(InputTapErrorCode::invalidEvent, "Not a mouse event type"));
    if (isButtonType(post.type) && !evdevForButtonNumber(buttonNumberOf(post.type, post.buttonNumber)))
        return fail(tapError(InputTapErrorCode::invalidEvent, "No button has this number here"));
    return enqueuePost([post](Core& core) { return core.mousePost(post); });
}

Status EvdevInputTap::postScroll(const ScrollPost& post) {
    return enqueuePost([post](Core& core) { return core.scrollPost(post); });
}

void EvdevInputTap::resynchronise() {
    queue_.post([this] { core_->resynchronise(); });
}

void EvdevInputTap::settle() {
    if (queue_.isCurrent()) return;
    queue_.sync([] {});
}

std::size_t EvdevInputTap::takenDeviceCount() const {
    return state_.withLock([](const State& s) { return s.takenDevices; });
}

void EvdevInputTap::setPointer(Point location) {
    queue_.post([this, location] { core_->translator.setPointer(location); });
}

void EvdevInputTap::setScreens(const std::vector<Rect>& screens) {
    queue_.post([this, screens] { core_->translator.setPointerScreens(screens); });
}

Executor& EvdevInputTap::watchdog() {
    return options_.watchdog ? *options_.watchdog : *ownWatchdog_;
}

}  // namespace cvn::linux_backend
