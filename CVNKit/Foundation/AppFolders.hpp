#pragma once
// Where the program keeps its files: the one place that builds those paths. Stored files rely on them, so they
// never change: the data folder is $XDG_DATA_HOME (default ~/.local/share) + "Corvane", with the configuration,
// its backups, the usage counters, the clipboard history and its images inside; the synced folder keeps the
// platform's layout under the home folder; the command-line companion goes to ~/.local/bin. Private temporary files go
// to $XDG_RUNTIME_DIR, or to a folder inside the data folder when the session has none.

#include <filesystem>
#include <optional>
#include <string_view>

#include "CVNKit/Foundation/Environment.hpp"

namespace cvn {

class AppFolders {
public:
    static constexpr std::string_view kFolderName = "Corvane";

    // Computed once from the environment; nothing is created.
    explicit AppFolders(const Environment& environment = Environment::process());

    // The same layout under another data folder (a store given its own folder, tests).
    AppFolders withDataFolder(std::filesystem::path folder) const;
    // The same layout with another synced folder.
    AppFolders withSyncedFolder(std::filesystem::path folder) const;

    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    std::filesystem::path configurationFile() const { return dataFolder_ / "config.json"; }
    std::filesystem::path backupsFolder() const { return dataFolder_ / "Backups"; }
    std::filesystem::path analyticsFile() const { return dataFolder_ / "analytics.json"; }
    std::filesystem::path historyDatabase() const { return dataFolder_ / "clipboard.sqlite"; }
    std::filesystem::path clipboardImagesFolder() const { return clipboardImagesFolder(historyDatabase()); }
    // The images of a history database live beside it, wherever it is.
    static std::filesystem::path clipboardImagesFolder(const std::filesystem::path& historyDatabase) {
        return historyDatabase.parent_path() / "ClipboardImages";
    }

    // Where private temporary files go: the session's runtime folder when the environment names one (the session
    // made it 0700), else "Temporary" in the data folder, which its user creates 0700.
    std::filesystem::path temporaryFolder() const {
        return runtimeFolder_ ? *runtimeFolder_ : dataFolder_ / "Temporary";
    }

    // The program's folder in the synced folder; the sync is available only while its parent exists.
    const std::filesystem::path& syncedFolder() const { return syncedFolder_; }
    std::filesystem::path syncFile() const { return syncedFolder_ / "Corvane-Sync.cvnpreset"; }

    // The command-line companion script.
    const std::filesystem::path& commandLineScript() const { return commandLineScript_; }

private:
    std::filesystem::path dataFolder_;
    std::filesystem::path syncedFolder_;
    std::filesystem::path commandLineScript_;
    std::optional<std::filesystem::path> runtimeFolder_;
};

}  // namespace cvn
