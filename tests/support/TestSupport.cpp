#include "support/TestSupport.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <stdexcept>
#include <system_error>
#include <vector>

namespace cvn::test {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cvn-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool setModificationTime(const std::filesystem::path& file, Date when) {
    using namespace std::chrono;
    auto since = when.time_since_epoch();
    timespec times[2];
    for (auto& t : times) {
        t.tv_sec = static_cast<time_t>(duration_cast<seconds>(since).count());
        t.tv_nsec = static_cast<long>((since % seconds(1)).count());
    }
    return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
}

std::optional<std::string_view> otherSystemChordWord(std::string_view text) {
    static constexpr std::string_view kWords[] = {
        "⌘", "⌥", "⌃", "⇧", "⏎", "⇥", "⌫", "⎋", "Control + Option", "Control+Option", "Option+Shift+Command",
    };
    for (std::string_view word : kWords)
        if (text.find(word) != std::string_view::npos) return word;
    return std::nullopt;
}

}  // namespace cvn::test
