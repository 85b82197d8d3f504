#pragma once
// Observers of an observable object: callbacks registered with a removable token, called
// without any lock held, so a callback may read the object or change the list.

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

template <class... Args>
class ObserverList {
public:
    using Callback = std::function<void(Args...)>;

    [[nodiscard]] ObserverToken add(Callback callback) {
        if (!callback) return {};
        return state_.withLock([&](State& s) {
            ObserverToken token{s.nextId++};
            s.entries.push_back({token, std::make_shared<Callback>(std::move(callback))});
            return token;
        });
    }

    bool remove(ObserverToken token) {
        return state_.withLock([&](State& s) {
            for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
                if (it->token == token) {
                    s.entries.erase(it);
                    return true;
                }
            }
            return false;
        });
    }

    // Calls every observer registered now; one removed meanwhile is skipped.
    void notify(const Args&... args) const {
        auto entries = state_.withLock([](const State& s) { return s.entries; });
        for (const auto& entry : entries) {
            bool stillThere = state_.withLock([&](const State& s) {
                for (const auto& e : s.entries)
                    if (e.token == entry.token) return true;
                return false;
            });
            if (stillThere) (*entry.callback)(args...);
        }
    }

    std::size_t size() const {
        return state_.withLock([](const State& s) { return s.entries.size(); });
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
    Guarded<State> state_;
};

}  // namespace cvn
