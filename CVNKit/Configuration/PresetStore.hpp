#pragma once
// The one owner of the live configuration document. It loads config.json from the program's
// folder ($XDG_DATA_HOME/Corvane; 0700, files 0600), tells observers of every change, keeps the
// interface language in step with the preferences, writes config.json 0.25 s after the last change
// (pretty-printed, sorted keys, atomically), writes a backup into "Backups" before each import
// (keeping the newest ten), and exports and imports preset files (".cvnpreset"). The two secrets
// live in the credential store (ConfigurationSecrets), never in a file.
//
// Used on the main executor only; the debounced save runs there, on the continuous clock. The
// executor, the credential store and the language manager must outlive the store.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "CVNKit/Configuration/ConfigurationSecrets.hpp"
#include "CVNKit/Foundation/Debouncer.hpp"
#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Foundation/Executor.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "CVNKit/Platform/CredentialStore.hpp"

namespace cvn {

class LanguageManager;

inline constexpr std::string_view presetStoreErrorDomain = "CVNPresetStore";

enum class PresetStoreErrorCode : std::int64_t {
    invalidPresetFile = 1001,  // "Invalid .cvnpreset file"
};

// The error of a preset file that cannot be read or decoded; its cause is not passed on.
Error invalidPresetFileError();

struct PresetStoreOptions {
    // Used as the configuration folder as it is; none: $XDG_DATA_HOME/Corvane.
    std::optional<std::filesystem::path> baseDirectory;
    // False: the fresh configuration, config.json neither read nor written until the first change.
    bool loadImmediately = true;
    // None: LanguageManager::shared().
    LanguageManager* languageManager = nullptr;
};

struct PresetImportResult {
    // Items of the file that are now in the document: with merging, those whose id (snippets:
    // trigger) was new, the first of several that share one; with replacing, all of them.
    std::size_t rulesImported = 0;
    std::size_t snippetsImported = 0;
    std::size_t workspacesImported = 0;
    // Imported rules that hold shell, AppleScript, JXA or webhook steps (at any depth of if/else)
    // arrive switched off, so nothing downloaded runs unchecked; this many were switched off. A
    // rule identical (same id, same steps) to one of the document keeps its state: a restored
    // backup or a re-imported export brings nothing new to run.
    std::size_t rulesDisabled = 0;
    // The backup written before the import; none when it could not be written.
    std::optional<std::filesystem::path> backup;
};

// What a preset import lets in.
namespace PresetImportPolicy {
// A step of these kinds, anywhere in the steps or their if/else branches, runs code or sends data.
bool runsCodeOrRequests(const std::vector<ActionStep>& steps);
// Switches off every enabled rule that runs code or sends requests, except one whose id and
// steps equal a rule of `current`; returns how many.
std::size_t disableRulesRunningCode(std::vector<TriggerRule>& rules, const std::vector<TriggerRule>& current = {});
}  // namespace PresetImportPolicy

// Which backups pruning deletes: a pure decision, so its order can be tested on any filesystem.
namespace BackupPruning {
struct Entry {
    std::filesystem::path path;
    std::optional<Date> created;  // birth time, else modification time; none sorts as the most distant past
};
// True for the store's own backups: "backup-*.cvnpreset".
bool isBackupName(std::string_view fileName);
// "backup-<stamp>.cvnpreset", or "backup-<stamp>-<n>.cvnpreset" for the n-th of one second (n ≥ 2).
std::string backupName(std::string_view stamp, int sequence);
// The entries beyond the newest `keep`: newest by creation date, then by stamp and sequence.
std::vector<std::filesystem::path> toDelete(std::vector<Entry> entries, std::size_t keep);
}  // namespace BackupPruning

class PresetStore {
public:
    static constexpr std::chrono::milliseconds kSaveDelay{250};
    static constexpr std::size_t kKeptBackups = 10;
    static constexpr std::string_view kPresetExtension = ".cvnpreset";

    PresetStore(Executor& mainExecutor, CredentialStore& credentials,
                const Environment& environment = Environment::process(), PresetStoreOptions options = {});
    // Writes a save that is still pending (see flushPendingSave).
    ~PresetStore();
    PresetStore(const PresetStore&) = delete;
    PresetStore& operator=(const PresetStore&) = delete;

    // The live document.
    const CVNConfiguration& configuration() const { return configuration_; }
    // Replaces the document. Observers are told only when it differs; the after-change step
    // (interface language, secrets, a save 0.25 s later) runs either way. A document with a number
    // that cannot be written (not finite) is refused: the document stays, and lastSaveError()
    // says why.
    void setConfiguration(CVNConfiguration configuration);
    // Edits the live document in place, then runs the after-change step; always tells observers.
    // An edit that leaves a number that cannot be written is undone, as setConfiguration refuses.
    void modify(const std::function<void(CVNConfiguration&)>& edit);

    const std::filesystem::path& configDirectory() const { return configDirectory_; }
    const std::filesystem::path& configFile() const { return configFile_; }
    const std::filesystem::path& backupsDirectory() const { return backupsDirectory_; }

    // Cancels the pending save and writes config.json now.
    Status saveNow();
    // For the program's quit handler: writes a save that is still pending, or retries one that
    // failed, so no edit is lost to a quit. Does nothing when config.json is up to date.
    Status flushPendingSave();
    bool isSavePending() const { return pendingSave_.isPending(); }
    // The error of the last write of config.json, scheduled or not; cleared by the next
    // successful one. Each change tries again.
    const std::optional<Error>& lastSaveError() const { return lastSaveError_; }

    // Writes "Backups/backup-<UTC stamp>.cvnpreset" (a second one in the same second gets "-2"
    // and so on), then keeps the newest ten of the store's own backups. Returns the file.
    Result<std::filesystem::path> createBackupSnapshot();
    // Writes the live document, without its secrets, to the file.
    Status exportPreset(const std::filesystem::path& file) const;
    // Reads a preset file: merging appends the rules, snippets and workspaces whose ids (snippets:
    // triggers) are new; replacing takes the whole document with this machine's secrets. A backup
    // is written first, and config.json right after. An unreadable file fails with
    // "CVNPresetStore" 1001 "Invalid .cvnpreset file" and changes nothing; a failed save is
    // returned with the document already changed. `taken`, when given, receives what was taken in
    // whenever the document changed, so a caller can say what a failed save left unsaved.
    Result<PresetImportResult> importPreset(const std::filesystem::path& file, bool mergeRules,
                                            PresetImportResult* taken = nullptr);

    // Why config.json could not be read at start, when it existed and could not.
    const std::optional<Error>& loadError() const { return loadError_; }
    // Where an unreadable config.json will be kept ("config.unreadable-<stamp>.json" beside it)
    // once the first write moves it aside; nothing before a load error and after that write.
    // Status observers are told when it has been moved.
    std::optional<std::filesystem::path> unreadableKeptAs() const;
    // Files moved aside before config.json was written over them: one that could not be read
    // ("config.unreadable-<stamp>.json"), or one that held a secret the credential store did not
    // take ("config.secrets-<stamp>.json").
    const std::vector<std::filesystem::path>& preservedFiles() const { return preservedFiles_; }

    // The secrets: settle() for documents read elsewhere (the sync pull), state() for the interface.
    ConfigurationSecrets& secrets() { return secrets_; }
    const ConfigurationSecrets& secrets() const { return secrets_; }
    // False when the credential store keeps secrets for this session only: the interface says
    // they are not saved.
    bool secretsPersist() const { return secrets_.state().persists; }
    // Reads again the secrets that could not be read, taking the stored values into the document.
    ConfigurationSecrets::SettleOutcome retrySecrets();

    // Told after the document changed.
    [[nodiscard]] ObserverToken addObserver(std::function<void()> observer) {
        return observers_.add(std::move(observer));
    }
    bool removeObserver(ObserverToken token) { return observers_.remove(token); }
    [[nodiscard]] ScopedObserver addScopedObserver(std::function<void()> observer) {
        return observers_.addScoped(std::move(observer));
    }
    // How many are told of changes now.
    std::size_t observerCount() const { return observers_.size(); }
    // Told when lastSaveError() or the secrets' state changes.
    [[nodiscard]] ObserverToken addStatusObserver(std::function<void()> observer) {
        return statusObservers_.add(std::move(observer));
    }
    bool removeStatusObserver(ObserverToken token) { return statusObservers_.remove(token); }
    [[nodiscard]] ScopedObserver addScopedStatusObserver(std::function<void()> observer) {
        return statusObservers_.addScoped(std::move(observer));
    }

private:
    struct StatusSnapshot {
        std::optional<Error> saveError;
        ConfigurationSecrets::State secrets;
        std::optional<std::filesystem::path> unreadableKeptAs;
        bool operator==(const StatusSnapshot&) const = default;
    };

    // True when config.json was read; false for a missing or unreadable one.
    bool load();
    void removeLeftoverTemporaryFiles();
    // True (and the error shown as the save error) when the document holds a number that cannot
    // be written.
    bool refusesUnwritable(const CVNConfiguration& document);
    void afterChange();
    void scheduleSave();
    Status write(const CVNConfiguration& document);
    Status preserveBeforeWriting();
    // Writes the document and keeps the outcome as lastSaveError(), telling status observers of
    // what changed with it.
    Status writeNoting(const CVNConfiguration& document);
    StatusSnapshot statusSnapshot() const { return {lastSaveError_, secrets_.state(), unreadableKeptAs()}; }
    void notifyStatusIfChanged(const StatusSnapshot& before);
    std::string backupStamp() const;

    Executor& executor_;
    LanguageManager& languageManager_;
    std::filesystem::path configDirectory_;
    std::filesystem::path configFile_;
    std::filesystem::path backupsDirectory_;
    CVNConfiguration configuration_;
    ConfigurationSecrets secrets_;
    std::optional<Error> lastSaveError_;
    std::optional<Error> loadError_;
    // The label config.json is moved aside under before the next write, when it must be kept.
    std::optional<std::string> preserveLabel_;
    // The stamp of an unreadable config.json's name aside, chosen when it failed to load.
    std::optional<std::string> unreadableStamp_;
    std::vector<ConfigurationSecret> secretsInFile_;
    std::vector<std::filesystem::path> preservedFiles_;
    ObserverList<> observers_;
    ObserverList<> statusObservers_;
    Debouncer pendingSave_;
};

}  // namespace cvn
