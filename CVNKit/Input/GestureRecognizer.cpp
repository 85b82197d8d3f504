#include "CVNKit/Input/GestureRecognizer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cvn {

namespace {

using namespace std::chrono_literals;

// A second finger must land this long after the session began to count as a tip-tap.
constexpr Duration kTipTapMinDelay = 30ms;
// A spread this small is no usable reference for a pinch.
constexpr double kMinReferenceSpread = 0.04;
// A one-finger tap is a corner tap when it lands closer than 0.18 to both edges of a corner.
constexpr double kCornerNear = 0.18;
constexpr double kCornerFar = 0.82;

Point centroid(const std::vector<TouchContact>& contacts) {
    if (contacts.empty()) return {};
    double x = 0;
    double y = 0;
    for (const auto& c : contacts) {
        x += c.x;
        y += c.y;
    }
    const auto n = static_cast<double>(contacts.size());
    return {x / n, y / n};
}

double distance(const TouchContact& a, const TouchContact& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double spread(const std::vector<TouchContact>& contacts) {
    return contacts.size() < 2 ? 0 : distance(contacts[0], contacts[1]);
}

double pairAngle(const TouchContact& first, const TouchContact& second) {
    return std::atan2(second.y - first.y, second.x - first.x);
}

enum class Direction { left, right, up, down };

std::optional<RecognizedGesture> classifySwipe(double dx, double dy, std::size_t fingers, TouchDeviceKind kind) {
    Direction direction;
    if (std::abs(dx) >= std::abs(dy)) {
        direction = dx > 0 ? Direction::right : Direction::left;
    } else {
        direction = dy > 0 ? Direction::up : Direction::down;
    }
    auto pick = [direction](auto left, auto right, auto up, auto down) {
        switch (direction) {
            case Direction::left:
                return left;
            case Direction::right:
                return right;
            case Direction::up:
                return up;
            case Direction::down:
                break;
        }
        return down;
    };
    using T = TrackpadGestureType;
    using M = MagicMouseGestureType;
    if (kind == TouchDeviceKind::magicMouse && fingers == 2) {
        return RecognizedGesture::magicMouse(
            pick(M::twoFingerSwipeLeft, M::twoFingerSwipeRight, M::twoFingerSwipeUp, M::twoFingerSwipeDown));
    }
    switch (fingers) {
        case 2:
            return RecognizedGesture::trackpad(
                pick(T::twoFingerSwipeLeft, T::twoFingerSwipeRight, T::twoFingerSwipeUp, T::twoFingerSwipeDown));
        case 3:
            return RecognizedGesture::trackpad(pick(T::threeFingerSwipeLeft, T::threeFingerSwipeRight,
                                                    T::threeFingerSwipeUp, T::threeFingerSwipeDown));
        case 4:
            return RecognizedGesture::trackpad(
                pick(T::fourFingerSwipeLeft, T::fourFingerSwipeRight, T::fourFingerSwipeUp, T::fourFingerSwipeDown));
        default:
            return std::nullopt;
    }
}

std::optional<TrackpadGestureType> cornerTap(Point p) {
    if (p.x < kCornerNear && p.y < kCornerNear) return TrackpadGestureType::cornerTapBottomLeft;
    if (p.x > kCornerFar && p.y < kCornerNear) return TrackpadGestureType::cornerTapBottomRight;
    if (p.x < kCornerNear && p.y > kCornerFar) return TrackpadGestureType::cornerTapTopLeft;
    if (p.x > kCornerFar && p.y > kCornerFar) return TrackpadGestureType::cornerTapTopRight;
    return std::nullopt;
}

}  // namespace

std::optional<TrackpadGestureType> RecognizedGesture::trackpadGesture() const {
    if (auto* g = std::get_if<TrackpadGestureType>(&value_)) return *g;
    return std::nullopt;
}

std::optional<MagicMouseGestureType> RecognizedGesture::magicMouseGesture() const {
    if (auto* g = std::get_if<MagicMouseGestureType>(&value_)) return *g;
    return std::nullopt;
}

std::string RecognizedGesture::description() const {
    if (auto g = trackpadGesture()) return "trackpad(" + std::string(rawValue(*g)) + ")";
    return "magicMouse(" + std::string(rawValue(*magicMouseGesture())) + ")";
}

const TouchContact* GestureRecognizer::ContactMap::find(std::int32_t id) const {
    auto it = std::ranges::find(contacts_, id, &TouchContact::id);
    return it == contacts_.end() ? nullptr : &*it;
}

bool GestureRecognizer::ContactMap::insertIfAbsent(const TouchContact& contact) {
    if (find(contact.id)) return false;
    contacts_.push_back(contact);
    return true;
}

void GestureRecognizer::ContactMap::set(const TouchContact& contact) {
    auto it = std::ranges::find(contacts_, contact.id, &TouchContact::id);
    if (it == contacts_.end()) {
        contacts_.push_back(contact);
    } else {
        *it = contact;
    }
}

void GestureRecognizer::reset() {
    session_.reset();
}

bool GestureRecognizer::cooldownPassed(Duration t) const {
    return thresholds.cooldown <= t - lastTriggerTime_;
}

RecognizedGesture GestureRecognizer::fire(Session& session, Duration t, RecognizedGesture gesture) {
    session.didTriggerContinuousGesture = true;
    lastTriggerTime_ = t;
    return gesture;
}

std::optional<RecognizedGesture> GestureRecognizer::processFrame(const TouchFrame& frame) {
    const Duration t = frame.timestamp;
    const TouchDeviceKind kind = frame.deviceKind;

    auto& touching = touching_;
    touching.clear();
    for (const auto& c : frame.contacts)
        if (isTouchingSurface(c.phase)) touching.push_back(c);
    const std::size_t n = touching.size();

    if (n == 0) {
        if (!session_) return std::nullopt;
        Session ended = std::move(*session_);
        session_.reset();
        if (ended.didTriggerContinuousGesture) return std::nullopt;
        return evaluateLiftOff(ended, t);
    }

    if (!session_) {
        Session& s = session_.emplace();
        s.deviceKind = kind;
        s.startTime = t;
        s.maxFingerCount = n;
        for (const auto& c : touching) {
            s.initialContacts.set(c);
            s.latestContacts.set(c);
        }
        s.initialCentroid = centroid(touching);
        if (n == 2) {
            s.initialSpread = spread(touching);
            s.initialPairAngle = pairAngle(touching[0], touching[1]);
        }
        if (n == 1) s.restingFingerForTipTap = touching[0].id;
        return std::nullopt;
    }

    Session& s = *session_;
    const std::size_t earlierCount = s.latestContacts.size();
    for (const auto& c : touching) {
        s.initialContacts.insertIfAbsent(c);
        s.latestContacts.set(c);
    }
    s.maxFingerCount = std::max(s.maxFingerCount, n);
    if (s.didTriggerContinuousGesture) return std::nullopt;

    // Tip-tap: one finger more than all fingers seen so far, while the finger that opened the session rests.
    if (earlierCount > 0 && n == earlierCount + 1 && s.restingFingerForTipTap) {
        const std::int32_t restingId = *s.restingFingerForTipTap;
        auto rest = std::ranges::find(touching, restingId, &TouchContact::id);
        auto other = std::ranges::find_if(touching, [restingId](const TouchContact& c) { return c.id != restingId; });
        const bool resting = rest != touching.end() &&
                             distance(*rest, *s.initialContacts.find(restingId)) < thresholds.tipTapStationaryTolerance;
        if (resting && other != touching.end() && t - s.startTime > kTipTapMinDelay && cooldownPassed(t)) {
            const bool right = rest->x < other->x;
            if (kind == TouchDeviceKind::magicMouse) {
                return fire(s, t,
                            RecognizedGesture::magicMouse(right ? MagicMouseGestureType::tipTapRight
                                                                : MagicMouseGestureType::tipTapLeft));
            }
            return fire(s, t,
                        RecognizedGesture::trackpad(right ? TrackpadGestureType::tipTapRight
                                                          : TrackpadGestureType::tipTapLeft));
        }
    }

    if (n == 2 && s.maxFingerCount == 2 && kind == TouchDeviceKind::trackpad) {
        const double current = spread(touching);
        if (s.initialSpread && *s.initialSpread > kMinReferenceSpread) {
            const double change = (current - *s.initialSpread) / *s.initialSpread;
            if (std::abs(change) >= thresholds.pinchMinScaleDelta && cooldownPassed(t)) {
                return fire(s, t,
                            RecognizedGesture::trackpad(change > 0 ? TrackpadGestureType::pinchOut
                                                                   : TrackpadGestureType::pinchIn));
            }
        } else {
            s.initialSpread = current;
        }

        const double angle = pairAngle(touching[0], touching[1]);
        if (!s.initialPairAngle) {
            s.initialPairAngle = angle;
        } else {
            double turn = angle - *s.initialPairAngle;
            while (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
            while (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
            if (std::abs(turn) >= thresholds.rotateMinRadians && cooldownPassed(t)) {
                return fire(s, t,
                            RecognizedGesture::trackpad(turn < 0 ? TrackpadGestureType::rotateClockwise
                                                                 : TrackpadGestureType::rotateCounterClockwise));
            }
        }
    }

    if (n >= 2 && n <= 4) {
        const Point c = centroid(touching);
        const double dx = c.x - s.initialCentroid.x;
        const double dy = c.y - s.initialCentroid.y;
        if (std::hypot(dx, dy) >= thresholds.swipeMinDistance && cooldownPassed(t)) {
            if (auto gesture = classifySwipe(dx, dy, n, kind)) return fire(s, t, *gesture);
        }
    }
    return std::nullopt;
}

std::optional<RecognizedGesture> GestureRecognizer::evaluateLiftOff(const Session& s, Duration t) {
    if (t - s.startTime > thresholds.tapMaxDuration) return std::nullopt;
    if (!cooldownPassed(t)) return std::nullopt;
    for (const auto& latest : s.latestContacts.contacts()) {
        const TouchContact* initial = s.initialContacts.find(latest.id);
        if (initial && distance(*initial, latest) > thresholds.tapMaxMovement) return std::nullopt;
    }
    // The cooldown restarts even when the finger count below names no gesture.
    lastTriggerTime_ = t;

    const std::size_t m = s.maxFingerCount;
    if (s.deviceKind == TouchDeviceKind::magicMouse) {
        switch (m) {
            case 1:
                return RecognizedGesture::magicMouse(MagicMouseGestureType::singleFingerTapCenter);
            case 2:
                return RecognizedGesture::magicMouse(MagicMouseGestureType::twoFingerTap);
            case 3:
                return RecognizedGesture::magicMouse(MagicMouseGestureType::threeFingerTap);
            default:
                return std::nullopt;
        }
    }
    switch (m) {
        case 1:
            if (auto corner = cornerTap(s.initialCentroid)) return RecognizedGesture::trackpad(*corner);
            return std::nullopt;
        case 2:
            return RecognizedGesture::trackpad(TrackpadGestureType::twoFingerTap);
        case 3:
            return RecognizedGesture::trackpad(TrackpadGestureType::threeFingerTap);
        case 4:
            return RecognizedGesture::trackpad(TrackpadGestureType::fourFingerTap);
        case 5:
            return RecognizedGesture::trackpad(TrackpadGestureType::fiveFingerTap);
        default:
            return std::nullopt;
    }
}

}  // namespace cvn
