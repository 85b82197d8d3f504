#pragma once
// The passive grabs (and the whole-keyboard grab) that take the input tap's interest, on the tap's connection.
//
// - A new interest is compared with the grabs in force and only the difference goes to the server: the ungrabs and
//   grabs in one batch whose errors are read in one pass, so a thousand chords cost one round trip, not thousands.
// - Each Caps Lock and Num Lock variant of a chord is a grab of its own and is granted on its own: another client
//   holding one variant leaves the others to us, and the answer names the lock states that were refused.
// - What was refused stays wanted. Nothing tells a client when another lets go of a grab, so retry() tries again
//   (the owner calls it on a slow timer).
// Not thread-safe: the tap thread owns it.

#include <cstdint>
#include <set>
#include <vector>

#include "CVNKit/Platform/InputTap.hpp"
#include "Platform/Linux/X11/X11InputMapping.hpp"

struct xcb_connection_t;

namespace cvn::linux_backend {

class X11GrabSet {
public:
    X11GrabSet(xcb_connection_t* connection, std::uint32_t root) : connection_(connection), root_(root) {}

    // Takes the items (and lets go of what they no longer need) and answers for each, in order.
    std::vector<InterestAnswer> apply(std::vector<InterestItem> items, const XModifierMasks& masks);
    // The same items again, on new modifier bits (Num Lock, Alt or Super moved).
    void useMasks(const XModifierMasks& masks) { (void)apply(items_, masks); }
    // Tries again whatever was refused; true when something more was taken.
    bool retry();
    bool hasRefused() const { return held_.size() < wanted_.size() || (wantKeyboard_ && !keyboardGrabbed_); }
    // The answers for the items in force as they stand now.
    std::vector<InterestAnswer> answers() const;
    // Lets go of everything and forgets the items.
    void release();

    bool keyboardGrabbed() const { return keyboardGrabbed_; }
    // Whether some grab in force may take this key or button.
    bool holds(XGrab::Kind kind, std::uint8_t detail) const;

private:
    // Sends `ungrabs`, then `grabs`, and the keyboard grab when asked, and reads every answer after one round trip.
    void exchange(const std::vector<XGrab>& ungrabs, const std::vector<XGrab>& grabs, bool grabKeyboard,
                  bool ungrabKeyboard);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    XModifierMasks masks_;
    std::vector<InterestItem> items_;
    std::set<XGrab> wanted_;  // every grab the items need
    std::set<XGrab> held_;    // those the server gave us
    bool wantKeyboard_ = false;
    bool keyboardGrabbed_ = false;
};

}  // namespace cvn::linux_backend
