#include "Corvane/App/Pages/RelativeTime.hpp"

#include <chrono>

namespace cvn {

std::string relativeTime(Date then, Date now, AppLanguage language) {
    using namespace std::chrono;
    const bool tr = language == AppLanguage::tr;
    const auto seconds = duration_cast<std::chrono::seconds>(now - then).count();
    if (seconds < 60) return tr ? "az önce" : "just now";
    const auto minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + (tr ? " dk önce" : " min ago");
    const auto hours = minutes / 60;
    if (hours < 24) return std::to_string(hours) + (tr ? " sa önce" : " h ago");
    const auto days = hours / 24;
    return std::to_string(days) + (tr ? " gün önce" : " d ago");
}

}  // namespace cvn
