#include "Corvane/App/Panels/ShelfStore.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "CVNKit/Foundation/Unicode.hpp"
#include "CVNKit/Foundation/UrlComponents.hpp"

namespace cvn {

bool ShelfStore::contains(std::string_view url) const {
    const std::vector<std::string>& rows = files_.rows();
    return std::find(rows.begin(), rows.end(), url) != rows.end();
}

bool ShelfStore::drop(const std::vector<std::string>& urls) {
    std::vector<std::string> added;
    for (const std::string& url : urls)
        if (isFileUrl(url) && !contains(url) && std::find(added.begin(), added.end(), url) == added.end())
            added.push_back(url);
    if (added.empty()) return false;
    files_.insert(files_.size(), std::move(added));
    observers_.notify(ShelfChange::files);
    return true;
}

bool ShelfStore::remove(std::string_view url) {
    const std::vector<std::string>& rows = files_.rows();
    auto found = std::find(rows.begin(), rows.end(), url);
    if (found == rows.end()) return false;
    // Nothing is ever parked twice, so the one entry is all there is.
    files_.remove(static_cast<std::size_t>(found - rows.begin()));
    observers_.notify(ShelfChange::files);
    return true;
}

void ShelfStore::setStats(const ShelfStats& stats) {
    if (stats == stats_) return;
    stats_ = stats;
    observers_.notify(ShelfChange::stats);
}

std::string ShelfStore::cpuText(const ShelfStats& stats) {
    char text[32];
    std::snprintf(text, sizeof text, "CPU %.0f%%", stats.cpuPercent);
    return text;
}

std::string ShelfStore::memoryText(const ShelfStats& stats) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f/%.0f GB", stats.memoryUsedGB, stats.memoryTotalGB);
    return text;
}

ScopedObserver ShelfStore::observe(std::function<void(ShelfChange)> observer) {
    return observers_.addScoped(std::move(observer));
}

bool ShelfStore::isFileUrl(std::string_view url) {
    std::optional<UrlComponents> parts = UrlComponents::parse(url);
    return parts && parts->scheme() && unicode::caseInsensitiveEqual(*parts->scheme(), "file") &&
           !parts->path().empty();
}

std::string ShelfStore::displayName(std::string_view url) {
    std::optional<UrlComponents> parts = UrlComponents::parse(url);
    std::string path = parts ? parts->path() : std::string(url);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? path : name;
}

}  // namespace cvn
