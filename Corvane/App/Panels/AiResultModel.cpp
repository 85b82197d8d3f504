#include "Corvane/App/Panels/AiResultModel.hpp"

#include <utility>

namespace cvn {

std::uint64_t AiResultModel::begin(std::string title) {
    const bool changed = title != title_ || !loading_ || !resultText_.empty();
    title_ = std::move(title);
    loading_ = true;
    resultText_.clear();
    ++generation_;
    if (changed) observers_.notify();
    return generation_;
}

bool AiResultModel::finish(std::uint64_t generation, std::string text) {
    if (generation != generation_) return false;
    const bool changed = loading_ || text != resultText_;
    resultText_ = std::move(text);
    loading_ = false;
    if (changed) observers_.notify();
    return true;
}

ScopedObserver AiResultModel::observe(std::function<void()> observer) const {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
