#pragma once
// What belongs to this machine alone and so stays out of config.json (which the sync folder carries to the others):
// the sync folder itself. One small file beside config.json, 0600.

#include <filesystem>
#include <optional>
#include <string>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

struct LocalSettingsValues {
    std::optional<std::string> syncFolder;
    bool operator==(const LocalSettingsValues&) const = default;
};

template <>
struct JsonCoder<LocalSettingsValues> {
    static void encode(Encoder& e, const LocalSettingsValues& v);
    static LocalSettingsValues decode(Decoder& d);
};

class LocalSettings {
public:
    static constexpr const char* kFileName = "local-settings.json";

    // The file beside the configuration file.
    explicit LocalSettings(std::filesystem::path file) : file_(std::move(file)) {}
    static LocalSettings besideConfiguration(const std::filesystem::path& configFile) {
        return LocalSettings(configFile.parent_path() / kFileName);
    }

    const std::filesystem::path& file() const { return file_; }
    // No file gives the empty settings; an unreadable one fails (and is left for the user to look at).
    Result<LocalSettingsValues> load() const;
    // Written atomically, 0600; its folder is made (0700) when missing.
    Status save(const LocalSettingsValues& values) const;

private:
    std::filesystem::path file_;
};

}  // namespace cvn
