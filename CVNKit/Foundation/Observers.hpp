#pragma once
// Observers of an observable object: callbacks registered with a removable token, called
// without any lock held, so a callback may read the object or change the list. A registration
// can also be scoped (ScopedObserver): it removes itself when its owner goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Guarded.hpp"

namespace cvn {

struct ObserverToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ObserverToken&) const = default;
};

// One registration, removed when this goes (or at reset()); moving hands the registration on.
// An empty one removes nothing.
class ScopedObserver {
public:
    ScopedObserver() = default;
    explicit ScopedObserver(std::function<void()> remove) : remove_(std::move(remove)) {}
    ScopedObserver(ScopedObserver&& other) noexcept : remove_(std::exchange(other.remove_, {})) {}
    ScopedObserver& operator=(ScopedObserver&& other) noexcept {
        if (this != &other) {
            reset();
            remove_ = std::exchange(other.remove_, {});
        }
        return *this;
    }
    ScopedObserver(const ScopedObserver&) = delete;
    ScopedObserver& operator=(const ScopedObserver&) = delete;
    ~ScopedObserver() { reset(); }

    void reset() {
        if (auto remove = std::exchange(remove_, {})) remove();
    }
    explicit operator bool() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

template <class... Args>
class ObserverList {
public:
    using Callback = std::function<void(Args...)>;

    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;

    [[nodiscard]] ObserverToken add(Callback callback) {
        if (!callback) return {};
        return state_->withLock([&](State& s) {
            ObserverToken token{s.nextId++};
            s.entries.push_back({token, std::make_shared<Callback>(std::move(callback))});
            return token;
        });
    }

    // The same registration, removed when the result goes; the list may go first.
    [[nodiscard]] ScopedObserver addScoped(Callback callback) {
        ObserverToken token = add(std::move(callback));
        if (!token) return {};
        return ScopedObserver([state = std::weak_ptr<Guarded<State>>(state_), token] {
            if (auto s = state.lock()) removeFrom(*s, token);
        });
    }

    bool remove(ObserverToken token) { return removeFrom(*state_, token); }

    // Calls every observer registered now; one removed meanwhile is skipped.
    void notify(const Args&... args) const {
        auto entries = state_->withLock([](const State& s) { return s.entries; });
        for (const auto& entry : entries) {
            bool stillThere = state_->withLock([&](const State& s) {
                for (const auto& e : s.entries)
                    if (e.token == entry.token) return true;
                return false;
            });
            if (stillThere) (*entry.callback)(args...);
        }
    }

    std::size_t size() const {
        return state_->withLock([](const State& s) { return s.entries.size(); });
    }

private:
    struct Entry {
        ObserverToken token;
        std::shared_ptr<Callback> callback;
    };
    struct State {
        std::uint64_t nextId = 1;
        std::vector<Entry> entries;
    };
    static bool removeFrom(Guarded<State>& state, ObserverToken token) {
        return state.withLock([&](State& s) {
            for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
                if (it->token == token) {
                    s.entries.erase(it);
                    return true;
                }
            }
            return false;
        });
    }

    // Shared with scoped registrations, which may outlive the list.
    std::shared_ptr<Guarded<State>> state_ = std::make_shared<Guarded<State>>();
};

}  // namespace cvn
