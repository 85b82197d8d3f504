#include "CVNKit/Configuration/ICloudSyncManager.hpp"

#include <sys/stat.h>

#include "CVNKit/Configuration/ConfigurationSecrets.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Foundation/Files.hpp"
#include "CVNKit/Foundation/JsonCoding.hpp"

namespace cvn {

namespace {
// The side with the newer file wins, with the slack in favour of the local side; no local file
// counts as the distant past.
bool remoteIsNewer(std::optional<Date> local, std::optional<Date> remote) {
    return remote && (!local || *remote > *local + ICloudSyncManager::kLocalSlack);
}

constexpr const char* kSyncFileName = "Corvane-Sync.cvnpreset";
}  // namespace

ICloudSyncManager::ICloudSyncManager(std::optional<std::filesystem::path> cloudDirectory, const Clock& clock)
    : cloudDirectory_(std::move(cloudDirectory)), clock_(clock) {}

std::optional<std::filesystem::path> ICloudSyncManager::syncFileURL() const {
    if (!cloudDirectory_) return std::nullopt;
    return *cloudDirectory_ / kSyncFileName;
}

ICloudSyncManager::Availability ICloudSyncManager::availability() const {
    if (!cloudDirectory_) return Availability::notChosen;
    std::error_code error;
    return std::filesystem::is_directory(*cloudDirectory_, error) ? Availability::available : Availability::missing;
}

Failure<Error> ICloudSyncManager::unavailable() const {
    if (availability() == Availability::missing)
        return fail(kICloudSyncErrorDomain, kSyncFolderMissingCode,
                    "The sync folder " + cloudDirectory_->string() + " no longer exists");
    return fail(kICloudSyncErrorDomain, kICloudUnavailableCode, "No sync folder is chosen");
}

std::optional<Date> ICloudSyncManager::modificationDate(const std::filesystem::path& file) const {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return Date(std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec));
}

Result<Date> ICloudSyncManager::push(const CVNConfiguration& configuration) const {
    if (!isCloudAvailable()) return unavailable();
    // The folder keeps its mode; the file written there is 0600.
    auto text = encodeJsonText(configuration, JsonTextStyle::pretty);
    if (!text) return fail(text.error().toError());
    if (auto written = writeFileAtomically(*syncFileURL(), *text); !written) return fail(written.error());
    return clock_.wallNow();
}

Result<std::optional<ICloudPull>> ICloudSyncManager::pull(ConfigurationSecrets& secrets) const {
    if (!isCloudAvailable()) return std::optional<ICloudPull>{};
    const std::filesystem::path file = *syncFileURL();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::optional<ICloudPull>{};
    auto content = readFile(file);
    if (!content) return fail(content.error());
    auto decoded = decodeJsonText<CVNConfiguration>(*content);
    if (!decoded) return fail(decoded.error().toError());
    // The file holds no secrets: this machine's take their place.
    (void)secrets.settle(*decoded);
    Date modifiedAt = modificationDate(file).value_or(clock_.wallNow());
    return std::optional<ICloudPull>(ICloudPull{std::move(*decoded), modifiedAt});
}

Result<ICloudSyncResult> ICloudSyncManager::sync(PresetStore& store) const {
    if (!isCloudAvailable()) return ICloudSyncResult{ICloudSyncResult::Unavailable{}};
    if (remoteIsNewer(modificationDate(store.configFile()), modificationDate(*syncFileURL()))) {
        auto pulled = pull(store.secrets());
        if (!pulled) return fail(pulled.error());
        if (*pulled) {
            Date modifiedAt = (*pulled)->modifiedAt;
            store.setConfiguration(std::move((*pulled)->configuration));
            if (auto saved = store.saveNow(); !saved) return fail(saved.error());
            return ICloudSyncResult{ICloudSyncResult::Pulled{modifiedAt}};
        }
    }
    auto pushed = push(store.configuration());
    if (!pushed) return fail(pushed.error());
    return ICloudSyncResult{ICloudSyncResult::Pushed{*pushed}};
}

Result<ICloudAutoPushResult> ICloudSyncManager::pushUnlessRemoteIsNewer(PresetStore& store) const {
    if (!isCloudAvailable()) return ICloudAutoPushResult{ICloudAutoPushResult::Outcome::unavailable, std::nullopt};
    auto remote = modificationDate(*syncFileURL());
    if (remoteIsNewer(modificationDate(store.configFile()), remote))
        return ICloudAutoPushResult{ICloudAutoPushResult::Outcome::remoteIsNewer, remote};
    auto pushed = push(store.configuration());
    if (!pushed) return fail(pushed.error());
    return ICloudAutoPushResult{ICloudAutoPushResult::Outcome::pushed, *pushed};
}

}  // namespace cvn
