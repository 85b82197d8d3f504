#pragma once
// Keeps the configuration in step through one file in the user's synced folder
// (~/Library/Mobile Documents/com~apple~CloudDocs/Corvane). The folder's own sync moves the
// file between machines; this compares modification dates and reads or writes the file.

#include <filesystem>
#include <optional>
#include <variant>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"

namespace cvn {

class PresetStore;
class ConfigurationSecrets;

inline constexpr const char* kICloudSyncErrorDomain = "CVNICloudSync";
inline constexpr std::int64_t kICloudUnavailableCode = 2001;

struct ICloudSyncResult {
    struct Pushed {
        Date at;
        bool operator==(const Pushed&) const = default;
    };
    struct Pulled {
        Date modifiedAt;
        bool operator==(const Pulled&) const = default;
    };
    struct UpToDate {
        Date at;
        bool operator==(const UpToDate&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    std::variant<Pushed, Pulled, UpToDate, Unavailable> value;
    bool operator==(const ICloudSyncResult&) const = default;
};

// The application's automatic push after a change: it never writes over a newer sync file.
struct ICloudAutoPushResult {
    enum class Outcome { pushed, remoteIsNewer, unavailable };
    Outcome outcome = Outcome::unavailable;
    std::optional<Date> date;  // the push's time, or the newer file's date
    bool operator==(const ICloudAutoPushResult&) const = default;
};

struct ICloudPull {
    CVNConfiguration configuration;
    Date modifiedAt;
};

// Used on the main executor; every call looks at the file system afresh.
class ICloudSyncManager {
public:
    static constexpr std::chrono::seconds kLocalSlack{2};

    // No folder: the default one under the home folder, available only while its parent (the
    // synced folder) exists. A folder: that one, always available.
    explicit ICloudSyncManager(std::optional<std::filesystem::path> cloudDirectory = std::nullopt,
                               const Environment& environment = Environment::process(),
                               const Clock& clock = SystemClock::shared());

    const std::filesystem::path& cloudDirectoryURL() const { return cloudDirectory_; }
    const std::filesystem::path& syncFileURL() const { return syncFile_; }
    bool requireParentCloudDocsCheck() const { return requireParentCheck_; }

    bool isCloudAvailable() const;
    // Writes the document (never its secrets) to the sync file; fails with 2001 when unavailable.
    Result<Date> push(const CVNConfiguration& configuration) const;
    // Reads the sync file and gives it this machine's secrets; nothing when there is no file or
    // the synced folder is missing.
    Result<std::optional<ICloudPull>> pull(ConfigurationSecrets& secrets) const;
    // Pulls when the sync file is more than 2 s newer than config.json, else pushes.
    Result<ICloudSyncResult> sync(PresetStore& store) const;
    // Pushes unless the sync file is more than 2 s newer than config.json.
    Result<ICloudAutoPushResult> pushUnlessRemoteIsNewer(PresetStore& store) const;

private:
    std::optional<Date> modificationDate(const std::filesystem::path& file) const;

    std::filesystem::path cloudDirectory_;
    std::filesystem::path syncFile_;
    bool requireParentCheck_;
    const Clock& clock_;
};

}  // namespace cvn
