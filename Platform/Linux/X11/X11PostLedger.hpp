#pragma once
// What the program posted through XTest and has not seen come back yet. On X11 every XTest client's events arrive
// from the same XTest device, so the program tells its own apart by this list: an XTest event that matches an
// entry (the oldest of its kind and detail still fresh) is the program's, with that entry's tag; one that matches
// nothing was posted by another client (xdotool, a remote desktop) and counts as the user's.
//
// Not locked: the owner guards it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "CVNKit/Foundation/Clock.hpp"

namespace cvn::linux_backend {

class X11PostLedger {
public:
    enum class Kind { keyPress, keyRelease, buttonPress, buttonRelease, motion };

    // An entry that has not come back after this long is dropped (the server lost it, or it was refused).
    static constexpr Duration kLifetime = std::chrono::seconds(2);

    // What the post said about the event.
    struct Mark {
        std::int64_t tag = 0;
        std::uint64_t flags = 0;  // the modifiers the post asked for
        bool isAutoRepeat = false;
        // A modifier key pressed or released around a posted chord: X11 needs it to give the chord its modifiers,
        // but it is no event of the post's own.
        bool isHelper = false;

        bool operator==(const Mark&) const = default;
    };

    // Notes one posted event; the number forgets it again if the post fails before it is sent.
    std::uint64_t expect(Kind kind, std::uint32_t detail, Mark mark, Duration now);
    void forget(std::uint64_t id);

    // An XTest event arrived: the mark of the entry it matches (taken off the list), or none for another client's.
    std::optional<Mark> match(Kind kind, std::uint32_t detail, Duration now);

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t id;
        Kind kind;
        std::uint32_t detail;
        Mark mark;
        Duration posted;
    };
    void dropStale(Duration now);

    std::deque<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

}  // namespace cvn::linux_backend
