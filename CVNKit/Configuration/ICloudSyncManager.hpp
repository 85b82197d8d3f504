#pragma once
// Keeps the configuration in step through one file in the sync folder the user chose (a folder that Syncthing,
// Nextcloud or a network share keeps in step). The folder's own sync moves the file between machines; this compares
// modification dates and reads or writes the file. The folder is the user's: it is never created here.

#include <filesystem>
#include <optional>
#include <variant>

#include "CVNKit/Foundation/Clock.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"

namespace cvn {

class PresetStore;
class ConfigurationSecrets;

inline constexpr const char* kICloudSyncErrorDomain = "CVNICloudSync";
inline constexpr std::int64_t kICloudUnavailableCode = 2001;
inline constexpr std::int64_t kSyncFolderMissingCode = 2002;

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

    enum class Availability { notChosen, missing, available };

    // No folder: none chosen, so nothing is available until one is set.
    explicit ICloudSyncManager(std::optional<std::filesystem::path> cloudDirectory = std::nullopt,
                               const Clock& clock = SystemClock::shared());

    const std::optional<std::filesystem::path>& cloudDirectoryURL() const { return cloudDirectory_; }
    // The sync file in the chosen folder; none without a folder.
    std::optional<std::filesystem::path> syncFileURL() const;
    void setCloudDirectory(std::optional<std::filesystem::path> folder) { cloudDirectory_ = std::move(folder); }

    // A chosen folder counts only while it is a folder.
    Availability availability() const;
    bool isCloudAvailable() const { return availability() == Availability::available; }
    // Writes the document (never its secrets) to the sync file; fails with 2001 without a folder, 2002 when the
    // chosen one is gone.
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
    Failure<Error> unavailable() const;

    std::optional<std::filesystem::path> cloudDirectory_;
    const Clock& clock_;
};

}  // namespace cvn
