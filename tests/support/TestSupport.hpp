#pragma once
// Helpers shared by the test programs.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "CVNKit/Foundation/Date.hpp"

namespace cvn::test {

// A fresh private folder removed when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Polls a condition another thread or process makes true, up to a real deadline; the condition's last answer.
template <class F>
bool eventually(F condition, std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// Sets the file's access and modification times to `when`; false when the file system refuses.
bool setModificationTime(const std::filesystem::path& file, Date when);

// The first glyph or phrase in `text` that spells a chord with another system's modifier keys ("⌘", "⏎",
// "Control+Option"), or none. Chords on screen use the Linux names ("Ctrl+Alt+K", "Enter").
std::optional<std::string_view> otherSystemChordWord(std::string_view text);

}  // namespace cvn::test
