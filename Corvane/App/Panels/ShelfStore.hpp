#pragma once
// The drawer's whole model: the files parked on its shelf and the last processor and memory sample its header
// shows. The shelf keeps file URLs only, as text, in the order they arrived and without duplicates: nothing is
// opened, copied or watched, so an entry outlives a file that moved or went until the user removes it, and the
// shelf forgets everything when the program ends.
//
// Each change is one notice: a drop of several files, a removal, a new sample. An addition or a sample that
// changes nothing tells nothing. The chips' list view follows `files()` range by range.
//
// Threads: the main executor.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/ObservableList.hpp"

namespace cvn {

enum class ShelfChange { files, stats };

// The header's figures: the drawer's last sample of the processor's load (percent) and the memory in use and in
// all (GiB).
struct ShelfStats {
    double cpuPercent = 0;
    double memoryUsedGB = 0;
    double memoryTotalGB = 16;
    bool operator==(const ShelfStats&) const = default;
};

class ShelfStore {
public:
    ShelfStore() = default;
    ShelfStore(const ShelfStore&) = delete;
    ShelfStore& operator=(const ShelfStore&) = delete;

    const ObservableList<std::string>& files() const { return files_; }
    ObservableList<std::string>& files() { return files_; }
    bool contains(std::string_view url) const;

    // The URLs not parked yet go to the end, in their order, each once: one change. Only file URLs are taken.
    bool drop(const std::vector<std::string>& urls);
    // Every entry equal to the URL goes; the rest keep their order.
    bool remove(std::string_view url);

    // 0 %, 0.0 of 16 GB before the first sample.
    const ShelfStats& stats() const { return stats_; }
    void setStats(const ShelfStats& stats);
    // The header's two figures: "CPU 12%" and "5.2/16 GB".
    static std::string cpuText(const ShelfStats& stats);
    static std::string memoryText(const ShelfStats& stats);

    [[nodiscard]] ScopedObserver observe(std::function<void(ShelfChange)> observer);

    // Whether the text is a file URL ("file:" with a path), the only kind the shelf holds.
    static bool isFileUrl(std::string_view url);
    // What a chip shows: the URL's last path component, decoded; a folder's name without its trailing slash.
    static std::string displayName(std::string_view url);

private:
    ObservableList<std::string> files_;
    ShelfStats stats_;
    ObserverList<ShelfChange> observers_;
};

}  // namespace cvn
