#pragma once
// Turns the stream of touch frames into discrete gestures. One touch session is followed at a time, from the first
// frame with a finger on the surface to the first frame with none, and yields at most one gesture: a continuous one
// while the fingers are down (tip-tap, pinch, rotation, swipe) or a tap when they lift. A cooldown keeps gestures
// apart. Times are the frames' own timestamps.
//
// Not thread-safe and takes no lock: frames are given in time order from one thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Input/MultitouchBridge.hpp"
#include "CVNKit/Models/InputKinds.hpp"

namespace cvn {

class RecognizedGesture {
public:
    using Value = std::variant<TrackpadGestureType, MagicMouseGestureType>;

    static RecognizedGesture trackpad(TrackpadGestureType gesture) { return RecognizedGesture(gesture); }
    static RecognizedGesture magicMouse(MagicMouseGestureType gesture) { return RecognizedGesture(gesture); }

    const Value& value() const { return value_; }
    // The gesture when it has that case, else nothing.
    std::optional<TrackpadGestureType> trackpadGesture() const;
    std::optional<MagicMouseGestureType> magicMouseGesture() const;

    // "trackpad(pinchIn)", "magicMouse(tipTapLeft)".
    std::string description() const;

    bool operator==(const RecognizedGesture&) const = default;

private:
    explicit RecognizedGesture(Value value) : value_(value) {}
    Value value_;
};

class GestureRecognizer {
public:
    // Distances are in normalised touch units (x and y mixed in one Euclidean distance), angles in radians.
    struct Thresholds {
        double swipeMinDistance = 0.14;  // centroid travel of a swipe
        Duration tapMaxDuration = std::chrono::milliseconds(240);
        double tapMaxMovement = 0.045;                       // farthest any finger may move during a tap
        double pinchMinScaleDelta = 0.14;                    // relative change of the two-finger spread
        double rotateMinRadians = 0.32;                      // change of the two-finger angle
        double tipTapStationaryTolerance = 0.035;            // farthest the resting finger may have moved
        Duration cooldown = std::chrono::milliseconds(260);  // least time between two gestures

        bool operator==(const Thresholds&) const = default;
    };

    // A change applies from the next frame.
    Thresholds thresholds;

    std::optional<RecognizedGesture> processFrame(const TouchFrame& frame);

    // Drops the current session; the cooldown and thresholds stay.
    void reset();

private:
    // Contacts by finger identifier, in the order first seen; a session sees only a handful of fingers.
    class ContactMap {
    public:
        const TouchContact* find(std::int32_t id) const;
        bool insertIfAbsent(const TouchContact& contact);
        void set(const TouchContact& contact);
        std::size_t size() const { return contacts_.size(); }
        const std::vector<TouchContact>& contacts() const { return contacts_; }

    private:
        std::vector<TouchContact> contacts_;
    };

    struct Session {
        TouchDeviceKind deviceKind = TouchDeviceKind::trackpad;
        Duration startTime{};
        std::size_t maxFingerCount = 0;
        ContactMap initialContacts;  // first-seen contact of every finger of the session
        ContactMap latestContacts;   // latest contact of every finger; never shrinks while the session lasts
        Point initialCentroid;       // of the opening frame; never recomputed
        std::optional<double> initialSpread;
        std::optional<double> initialPairAngle;
        bool didTriggerContinuousGesture = false;
        std::optional<std::int32_t> restingFingerForTipTap;
    };

    bool cooldownPassed(Duration t) const;
    RecognizedGesture fire(Session& session, Duration t, RecognizedGesture gesture);
    std::optional<RecognizedGesture> evaluateLiftOff(const Session& session, Duration t);

    std::optional<Session> session_;
    Duration lastTriggerTime_ = std::chrono::seconds(-10);
    std::vector<TouchContact> touching_;  // scratch: the touching contacts of the frame in hand
};

}  // namespace cvn
