#pragma once
// What the X11 input tap posts, through XTest on a connection of its own: chords with exactly their modifiers
// pressed around the key (the user's other modifiers let go for the moment and pressed again after), text through a
// spare keycode mapped to each character for the moment, wheel clicks for line scrolls (pixel scrolls are refused).
//
// Every posted event is noted in a ledger before it is sent; the tap matches the XTest events it reads against it,
// which gives the program's own events their tags. Spare keycodes keep their character for kSpareKeyHold after
// their last use and are then cleared on the restore timer.
//
// Threads: posts may come from any thread, one at a time; match and markLost come from the tap thread. The restore
// timer's executor must be stopped before the poster goes (the poster then clears every spare itself).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Guarded.hpp"
#include "CVNKit/Platform/InputTap.hpp"
#include "Platform/Linux/X11/X11PostLedger.hpp"

struct xcb_connection_t;

namespace cvn {
class Executor;
}

namespace cvn::linux_backend {

class X11InputPoster {
public:
    // A spare keycode keeps its character this long after its last use, so slow clients still read it right.
    static constexpr std::chrono::milliseconds kSpareKeyHold{200};

    // Connects to the display; fails with `unavailable` without a connection or XTest.
    static Result<std::unique_ptr<X11InputPoster>> open(const std::string& display, Executor& restoreTimer);
    ~X11InputPoster();
    X11InputPoster(const X11InputPoster&) = delete;
    X11InputPoster& operator=(const X11InputPoster&) = delete;

    Status postKeyboard(const KeyboardPost& post);
    Status postMouse(const MousePost& post);
    Status postScroll(const ScrollPost& post);

    // An XTest event came back: the mark of the post it matches (taken off the ledger), or none.
    std::optional<X11PostLedger::Mark> match(X11PostLedger::Kind kind, std::uint32_t detail);
    // The tap's connection is lost: every post fails from now on.
    void markLost();

    static Error lostError();

private:
    struct Spare {
        std::uint32_t keysym = 0;
        Duration lastUse{};
    };
    struct Ledger {
        X11PostLedger entries;
        bool lost = false;
    };
    // Held for a whole post: the requests of one post (modifiers, key, modifiers back) must not interleave with
    // another's on the connection.
    struct Posting {
        std::map<std::uint8_t, Spare> spares;
        bool restoreScheduled = false;
        // The first half of a character beyond the Basic Multilingual Plane, typed once its second half comes.
        std::optional<char16_t> pendingHighSurrogate;
    };

    X11InputPoster(xcb_connection_t* connection, Executor& restoreTimer);

    Status fake(std::uint8_t type, std::uint8_t detail, X11PostLedger::Mark mark, std::int16_t x = 0,
                std::int16_t y = 0);
    template <class Body>
    Status withModifiers(std::uint64_t flags, std::int64_t tag, Body&& body);
    Status typeText(Posting& posting, const std::string& text, std::uint64_t flags, std::int64_t tag);
    std::optional<std::uint8_t> spareFor(Posting& posting, std::uint32_t keysym);
    void restoreSpares(Posting& posting, bool all);
    // Puts back the spares of the moment once they have been held long enough.
    void scheduleRestore(Posting& posting);

    xcb_connection_t* const connection_;
    const std::uint32_t root_;
    Executor& restoreTimer_;
    Guarded<Ledger> ledger_;
    Guarded<Posting> posting_;
};

}  // namespace cvn::linux_backend
