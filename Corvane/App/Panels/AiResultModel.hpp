#pragma once
// What the AI card shows: the running task's title, whether its answer is still awaited, and the answer. Runs
// overlap (a slow provider, a second button pressed meanwhile): each run gets a generation, and only the newest
// run's answer sets the text and ends the loading, so an older answer never shows under a newer title, nor is it
// pasted. A set that changes nothing notifies no one.
//
// Threads: the main executor.
#include <cstdint>
#include <functional>
#include <string>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class AiResultModel {
public:
    const std::string& title() const { return title_; }
    bool isLoading() const { return loading_; }
    const std::string& resultText() const { return resultText_; }
    std::uint64_t generation() const { return generation_; }
    // Paste and copy: an answer is there.
    bool hasResult() const { return !loading_ && !resultText_.empty(); }

    // A new run: its title, loading, no text. Its generation.
    std::uint64_t begin(std::string title);
    // The answer of a run; ignored (false) unless that run is the newest.
    bool finish(std::uint64_t generation, std::string text);

    [[nodiscard]] ScopedObserver observe(std::function<void()> observer) const;

private:
    std::string title_;
    bool loading_ = false;
    std::string resultText_;
    std::uint64_t generation_ = 0;
    mutable ObserverList<> observers_;
};

}  // namespace cvn
