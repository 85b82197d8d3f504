#include "Platform/Linux/Evdev/EvdevTouchTranslator.hpp"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "CVNKit/Platform/MultitouchDevices.hpp"

namespace cvn::linux_backend {

namespace {

void writeUInt32(std::byte* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFFu);
}
void writeInt32(std::byte* p, std::int32_t v) {
    writeUInt32(p, std::bit_cast<std::uint32_t>(v));
}
void writeFloat(std::byte* p, double v) {
    writeUInt32(p, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
}

// Where value lies within the range, 0...1; a range without extent puts everything at 0.
double fraction(std::int32_t value, const AxisRange& range) {
    const double span = static_cast<double>(range.maximum) - static_cast<double>(range.minimum);
    if (span <= 0) return 0;
    return std::clamp((static_cast<double>(value) - range.minimum) / span, 0.0, 1.0);
}

double seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

EvdevTouchTranslator::EvdevTouchTranslator(TouchpadAxes axes, SlotSnapshot initial) : axes_(std::move(axes)) {
    setSlots(initial);
}

void EvdevTouchTranslator::setSlots(const SlotSnapshot& snapshot) {
    const auto count = static_cast<std::size_t>(std::max(axes_.slotCount, 1));
    slots_ = snapshot.slots;
    slots_.resize(count);
    currentSlot_ =
        snapshot.currentSlot >= 0 && static_cast<std::size_t>(snapshot.currentSlot) < count ? snapshot.currentSlot : -1;
}

std::optional<ContactFrame> EvdevTouchTranslator::feed(const TouchpadEvent& event) {
    if (awaitingResync_) return std::nullopt;
    if (event.type == EV_SYN) {
        if (event.code == SYN_REPORT) return commit(event.time);
        // The frame in progress is incomplete, and so is everything up to the device's state being read back.
        if (event.code == SYN_DROPPED) awaitingResync_ = true;
        return std::nullopt;
    }
    if (event.type != EV_ABS) return std::nullopt;
    if (event.code == ABS_MT_SLOT) {
        currentSlot_ = event.value >= 0 && static_cast<std::size_t>(event.value) < slots_.size() ? event.value : -1;
        return std::nullopt;
    }
    if (currentSlot_ < 0) return std::nullopt;
    SlotValues& slot = slots_[static_cast<std::size_t>(currentSlot_)];
    switch (event.code) {
        case ABS_MT_TRACKING_ID:
            slot.trackingId = event.value < 0 ? -1 : event.value;
            break;
        case ABS_MT_POSITION_X:
            slot.x = event.value;
            break;
        case ABS_MT_POSITION_Y:
            slot.y = event.value;
            break;
        case ABS_MT_PRESSURE:
            slot.pressure = event.value;
            break;
        case ABS_MT_TOUCH_MAJOR:
            slot.touchMajor = event.value;
            break;
        case ABS_MT_ORIENTATION:
            slot.orientation = event.value;
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::vector<ContactFrame> EvdevTouchTranslator::resynchronise(const SlotSnapshot& now, Duration time) {
    awaitingResync_ = false;
    setSlots(now);
    std::vector<ContactFrame> frames;
    bool ends = false;
    bool begins = false;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        auto old = std::ranges::find(contacts_, static_cast<int>(s), &Contact::slot);
        const std::int32_t was = old != contacts_.end() ? old->trackingId : -1;
        const std::int32_t is = slots_[s].trackingId;
        if (was == is) continue;
        ends = ends || was >= 0;
        begins = begins || is >= 0;
    }
    if (ends && begins) {
        // First only the ends: the slots that changed hands are empty for this frame.
        const auto target = slots_;
        for (auto& slot : slots_) {
            auto old = std::ranges::find(contacts_, static_cast<int>(&slot - slots_.data()), &Contact::slot);
            if (old == contacts_.end() || old->trackingId != slot.trackingId) slot.trackingId = -1;
        }
        if (auto frame = commit(time)) frames.push_back(std::move(*frame));
        slots_ = target;
    }
    if (auto frame = commit(time)) frames.push_back(std::move(*frame));
    return frames;
}

std::optional<ContactFrame> EvdevTouchTranslator::endAll(Duration fallback) {
    for (auto& slot : slots_) slot.trackingId = -1;
    awaitingResync_ = false;
    if (contacts_.empty()) return std::nullopt;
    std::vector<std::pair<TouchPhase, Contact>> records;
    for (const auto& c : contacts_) records.emplace_back(TouchPhase::breakTouch, c);
    contacts_.clear();
    return emit(std::move(records), std::max(lastFrameTime_, fallback));
}

void EvdevTouchTranslator::place(Contact& contact, const SlotValues& values) const {
    contact.x = fraction(values.x, axes_.x);
    contact.y = 1.0 - fraction(values.y, axes_.y);
    const double width = static_cast<double>(axes_.x.maximum) - static_cast<double>(axes_.x.minimum);
    if (axes_.touchMajor && width > 0) {
        contact.size = std::max(0.0, static_cast<double>(values.touchMajor)) / width;
    } else if (axes_.pressure) {
        contact.size = fraction(values.pressure, *axes_.pressure);
    } else {
        contact.size = 0;
    }
    // The kernel's orientation spans a quarter turn clockwise at its maximum with y down; with y up that turn is
    // counter-clockwise.
    contact.angle = axes_.orientation && axes_.orientation->maximum > 0
                        ? values.orientation * (std::numbers::pi / 2) / axes_.orientation->maximum
                        : 0.0;
}

std::optional<ContactFrame> EvdevTouchTranslator::commit(Duration time) {
    std::vector<std::pair<TouchPhase, Contact>> records;
    std::vector<Contact> next;
    auto previous = contacts_.begin();
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        const SlotValues& values = slots_[s];
        const int slot = static_cast<int>(s);
        while (previous != contacts_.end() && previous->slot < slot) ++previous;
        const Contact* old = previous != contacts_.end() && previous->slot == slot ? &*previous : nullptr;

        if (old && old->trackingId != values.trackingId) records.emplace_back(TouchPhase::breakTouch, *old);
        if (values.trackingId < 0) continue;

        Contact c;
        TouchPhase state;
        if (old && old->trackingId == values.trackingId) {
            c = *old;
            place(c, values);
            const double dt = seconds(time - old->lastTime);
            if (dt > 0) {
                c.velocityX = (c.x - old->x) / dt;
                c.velocityY = (c.y - old->y) / dt;
            }
            state = TouchPhase::touching;
        } else {
            c.slot = slot;
            c.trackingId = values.trackingId;
            place(c, values);
            state = TouchPhase::makeTouch;
        }
        c.lastTime = time;
        records.emplace_back(state, c);
        next.push_back(c);
    }
    contacts_ = std::move(next);
    lastFrameTime_ = std::max(lastFrameTime_, time);
    if (records.empty()) return std::nullopt;
    return emit(std::move(records), time);
}

ContactFrame EvdevTouchTranslator::emit(std::vector<std::pair<TouchPhase, Contact>> contacts, Duration time) {
    // The bridge reads a frame of more contacts than it takes as having none; the ended contacts, which it skips
    // anyway, are left out first.
    if (contacts.size() > static_cast<std::size_t>(MultitouchRecords::kMaxContacts)) {
        std::erase_if(contacts, [](const auto& c) { return c.first == TouchPhase::breakTouch; });
    }
    ContactFrame frame;
    frame.contacts.reserve(contacts.size());
    frame.time = time;
    frame.number = static_cast<std::int32_t>(++frames_ & 0x7FFFFFFFu);
    for (const auto& [phase, c] : contacts) {
        frame.contacts.push_back(TouchContact{.id = c.trackingId,
                                              .x = c.x,
                                              .y = c.y,
                                              .velocityX = c.velocityX,
                                              .velocityY = c.velocityY,
                                              .size = c.size,
                                              .angle = c.angle,
                                              .phase = phase});
    }
    return frame;
}

std::vector<std::byte> packRecords(const ContactFrame& frame) {
    std::vector<std::byte> records(frame.contacts.size() * kContactRecordStride, std::byte{0});
    for (std::size_t i = 0; i < frame.contacts.size(); ++i) {
        std::byte* r = records.data() + i * kContactRecordStride;
        const TouchContact& c = frame.contacts[i];
        writeInt32(r + ContactRecordField::state, static_cast<std::int32_t>(rawValue(c.phase)));
        writeInt32(r + ContactRecordField::identifier, c.id);
        writeFloat(r + ContactRecordField::x, c.x);
        writeFloat(r + ContactRecordField::y, c.y);
        writeFloat(r + ContactRecordField::velocityX, c.velocityX);
        writeFloat(r + ContactRecordField::velocityY, c.velocityY);
        writeFloat(r + ContactRecordField::size, c.size);
        writeFloat(r + ContactRecordField::angle, c.angle);
    }
    return records;
}

}  // namespace cvn::linux_backend
