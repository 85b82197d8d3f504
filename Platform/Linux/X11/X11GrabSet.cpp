#include "Platform/Linux/X11/X11GrabSet.hpp"

#include <xcb/xcb.h>

#include <map>
#include <optional>
#include <utility>

#include "Platform/Linux/X11/XcbConnection.hpp"

namespace cvn::linux_backend {

namespace {

// The lock keys a variant adds to the chord's own mask.
std::uint8_t lockStateOf(const XGrab& variant, std::uint16_t chordMask, const XModifierMasks& masks) {
    const std::uint16_t extra = variant.modifiers & static_cast<std::uint16_t>(~chordMask);
    std::uint8_t state = 0;
    if (masks.lock && (extra & masks.lock)) state |= LockKeys::capsLock;
    if (masks.numLock && (extra & masks.numLock)) state |= LockKeys::numLock;
    return state;
}

}  // namespace

std::vector<InterestAnswer> X11GrabSet::apply(std::vector<InterestItem> items, const XModifierMasks& masks) {
    masks_ = masks;
    items_ = std::move(items);
    std::set<XGrab> wanted;
    bool wantKeyboard = false;
    for (const InterestItem& item : items_) {
        if (item.kind == InterestItem::Kind::wholeKeyboard) {
            wantKeyboard = true;
            continue;
        }
        for (const XGrab& g : X11InputMapping::grabsFor(item, masks_)) wanted.insert(g);
    }
    // An ungrab of one modifier combination punches a hole in an any-modifier grab of the same key or button, and
    // an any-modifier ungrab removes every grab of it: such grabs that stay wanted are sent again.
    std::vector<XGrab> ungrabs;
    std::map<std::pair<XGrab::Kind, std::uint8_t>, bool> touched;  // whether an any-modifier ungrab was among them
    for (const XGrab& g : held_) {
        if (wanted.count(g)) continue;
        ungrabs.push_back(g);
        touched[{g.kind, g.detail}] |= g.modifiers == kXAnyModifier;
    }
    for (const XGrab& g : ungrabs) held_.erase(g);
    auto takenWith = [&](const XGrab& g) {
        auto it = touched.find({g.kind, g.detail});
        return it != touched.end() && (it->second || g.modifiers == kXAnyModifier);
    };
    // New grabs, the refused ones again, and what the ungrabs take with them.
    std::vector<XGrab> grabs;
    for (const XGrab& g : wanted)
        if (!held_.count(g) || takenWith(g)) grabs.push_back(g);
    wanted_ = std::move(wanted);
    wantKeyboard_ = wantKeyboard;
    exchange(ungrabs, grabs, wantKeyboard_ && !keyboardGrabbed_, !wantKeyboard_ && keyboardGrabbed_);
    return answers();
}

bool X11GrabSet::retry() {
    std::vector<XGrab> grabs;
    for (const XGrab& g : wanted_)
        if (!held_.count(g)) grabs.push_back(g);
    const bool keyboard = wantKeyboard_ && !keyboardGrabbed_;
    if (grabs.empty() && !keyboard) return false;
    const std::size_t before = held_.size();
    exchange({}, grabs, keyboard, false);
    return held_.size() != before || (keyboard && keyboardGrabbed_);
}

std::vector<InterestAnswer> X11GrabSet::answers() const {
    std::vector<InterestAnswer> answers;
    answers.reserve(items_.size());
    for (const InterestItem& item : items_) {
        InterestAnswer answer{item, false, {}};
        if (item.kind == InterestItem::Kind::wholeKeyboard) {
            answer.granted = keyboardGrabbed_;
        } else {
            const std::vector<XGrab> variants = X11InputMapping::grabsFor(item, masks_);
            std::vector<std::uint8_t> refused;
            for (const XGrab& g : variants)
                if (!held_.count(g)) refused.push_back(lockStateOf(g, variants.front().modifiers, masks_));
            answer.granted = refused.size() < variants.size();
            if (answer.granted) answer.refusedLockStates = std::move(refused);
        }
        answers.push_back(std::move(answer));
    }
    return answers;
}

void X11GrabSet::release() {
    std::vector<XGrab> ungrabs(held_.begin(), held_.end());
    held_.clear();
    wanted_.clear();
    items_.clear();
    wantKeyboard_ = false;
    exchange(ungrabs, {}, false, keyboardGrabbed_);
}

bool X11GrabSet::holds(XGrab::Kind kind, std::uint8_t detail) const {
    auto held = held_.lower_bound(XGrab{kind, detail, 0});
    return held != held_.end() && held->kind == kind && held->detail == detail;
}

// Owner events on: the tap connection has no windows of its own, so grabbed events still come to the root, and the
// server goes on sending the raw events of a grabbed device to the grabbing client (it leaves them out otherwise).
void X11GrabSet::exchange(const std::vector<XGrab>& ungrabs, const std::vector<XGrab>& grabs, bool grabKeyboard,
                          bool ungrabKeyboard) {
    xcb_connection_t* c = connection_;
    std::vector<xcb_void_cookie_t> ungrabbed;
    ungrabbed.reserve(ungrabs.size() + 1);
    for (const XGrab& g : ungrabs)
        ungrabbed.push_back(g.kind == XGrab::Kind::key ? xcb_ungrab_key_checked(c, g.detail, root_, g.modifiers)
                                                       : xcb_ungrab_button_checked(c, g.detail, root_, g.modifiers));
    if (ungrabKeyboard) {
        ungrabbed.push_back(xcb_ungrab_keyboard_checked(c, XCB_CURRENT_TIME));
        keyboardGrabbed_ = false;
    }
    std::vector<xcb_void_cookie_t> grabbed;
    grabbed.reserve(grabs.size());
    for (const XGrab& g : grabs)
        grabbed.push_back(
            g.kind == XGrab::Kind::key
                ? xcb_grab_key_checked(c, 1, root_, g.modifiers, g.detail, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC)
                : xcb_grab_button_checked(c, 1, root_, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                          XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, g.detail,
                                          g.modifiers));
    std::optional<xcb_grab_keyboard_cookie_t> keyboard;
    if (grabKeyboard)
        keyboard = xcb_grab_keyboard(c, 1, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);

    // The first check waits for the server to have answered everything sent above; the rest are read at once.
    // A grab the server no longer has is gone all the same, so ungrab errors only need taking off the queue.
    for (xcb_void_cookie_t cookie : ungrabbed) XcbReply<xcb_generic_error_t> ignored(xcb_request_check(c, cookie));
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, grabbed[i]));
        if (error)
            held_.erase(grabs[i]);
        else
            held_.insert(grabs[i]);
    }
    if (keyboard) {
        XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(c, *keyboard, nullptr));
        keyboardGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
}

}  // namespace cvn::linux_backend
