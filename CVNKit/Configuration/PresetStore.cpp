#include "CVNKit/Configuration/PresetStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Foundation/AppFolders.hpp"
#include "CVNKit/Foundation/Files.hpp"

namespace cvn {

namespace {

constexpr std::string_view kBackupPrefix = "backup-";
constexpr std::string_view kTemporaryPrefix = ".config.json.tmp-";
// "2026-03-01T081500"
constexpr std::size_t kStampLength = 17;

// Which secrets a file still holds, as an older writer left them.
struct SecretsInFile {
    std::vector<ConfigurationSecret> secrets;
};

}  // namespace

template <>
struct JsonCoder<SecretsInFile> {
    static void encode(Encoder&, const SecretsInFile&) {}
    static SecretsInFile decode(Decoder& d) {
        SecretsInFile found;
        if (!d.isObject()) return found;
        auto document = d.object();
        auto holds = [&](std::string_view section, std::string_view key) {
            if (!document.has(section)) return false;
            Decoder sectionValue = document.at(section);
            if (!sectionValue.isObject()) return false;
            auto reader = sectionValue.object();
            if (!reader.has(key)) return false;
            Decoder value = reader.at(key);
            std::string text = value.readString();
            return !value.failed() && !text.empty();
        };
        if (holds("aiConfig", "apiKey")) found.secrets.push_back(ConfigurationSecret::aiApiKey);
        if (holds("companionDeckConfig", "accessToken"))
            found.secrets.push_back(ConfigurationSecret::companionDeckAccessCode);
        return found;
    }
};

namespace {
// config.json and the secrets an older writer left in it, read from one parse of the file.
struct LoadedDocument {
    CVNConfiguration configuration;
    SecretsInFile secretsInFile;
};
}  // namespace

template <>
struct JsonCoder<LoadedDocument> {
    static void encode(Encoder&, const LoadedDocument&) {}
    static LoadedDocument decode(Decoder& d) {
        LoadedDocument loaded;
        loaded.configuration = d.read<CVNConfiguration>();
        if (!d.failed()) loaded.secretsInFile = d.read<SecretsInFile>();
        return loaded;
    }
};

Error invalidPresetFileError() {
    return Error{std::string(presetStoreErrorDomain),
                 static_cast<std::int64_t>(PresetStoreErrorCode::invalidPresetFile), "Invalid .cvnpreset file"};
}

// ---- What an import lets in ------------------------------------------------------------------

bool PresetImportPolicy::runsCodeOrRequests(const std::vector<ActionStep>& steps) {
    for (const ActionStep& step : steps) {
        const ActionKind& action = step.action;
        if (action.is<ActionKind::ShellScript>() || action.is<ActionKind::AppleScript>() ||
            action.is<ActionKind::JxaScript>() || action.is<ActionKind::HttpWebhook>())
            return true;
        if (const auto* branch = action.as<ActionKind::Conditional>()) {
            if (runsCodeOrRequests(branch->thenSteps) || runsCodeOrRequests(branch->elseSteps)) return true;
        }
    }
    return false;
}

std::size_t PresetImportPolicy::disableRulesRunningCode(std::vector<TriggerRule>& rules,
                                                        const std::vector<TriggerRule>& current) {
    std::unordered_map<Uuid, const TriggerRule*> known;
    for (const TriggerRule& rule : current) known.emplace(rule.id, &rule);
    auto isKnown = [&](const TriggerRule& rule) {
        auto it = known.find(rule.id);
        return it != known.end() && it->second->steps == rule.steps;
    };
    std::size_t disabled = 0;
    for (TriggerRule& rule : rules) {
        if (!rule.isEnabled || !runsCodeOrRequests(rule.steps) || isKnown(rule)) continue;
        rule.isEnabled = false;
        ++disabled;
    }
    return disabled;
}

// ---- Backups ---------------------------------------------------------------------------------

namespace {

constexpr std::string_view kBackupSuffix = PresetStore::kPresetExtension;

struct BackupOrder {
    std::string stamp;
    int sequence = 1;
};

BackupOrder backupOrder(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    std::string middle = name.substr(kBackupPrefix.size(), name.size() - kBackupPrefix.size() - kBackupSuffix.size());
    BackupOrder order{middle, 1};
    if (middle.size() > kStampLength + 1 && middle[kStampLength] == '-') {
        int n = 0;
        const char* first = middle.data() + kStampLength + 1;
        const char* last = middle.data() + middle.size();
        auto [end, error] = std::from_chars(first, last, n);
        if (error == std::errc() && end == last && n >= 2) order = {middle.substr(0, kStampLength), n};
    }
    return order;
}

std::optional<Date> creationDate(const std::filesystem::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0)
        return std::nullopt;
    auto toDate = [](const struct statx_timestamp& t) {
        return Date(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    };
    if (info.stx_mask & STATX_BTIME) return toDate(info.stx_btime);
    if (info.stx_mask & STATX_MTIME) return toDate(info.stx_mtime);
    return std::nullopt;
}

void pruneBackups(const std::filesystem::path& folder, std::size_t keep) {
    std::vector<BackupPruning::Entry> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return;
    for (auto end = std::filesystem::directory_iterator(); it != end; it.increment(error)) {
        if (error) return;
        const auto& path = it->path();
        if (!BackupPruning::isBackupName(path.filename().string())) continue;
        std::error_code kindError;
        if (!std::filesystem::is_regular_file(it->symlink_status(kindError)) || kindError) continue;
        entries.push_back({path, creationDate(path)});
    }
    for (const auto& path : BackupPruning::toDelete(std::move(entries), keep)) {
        std::error_code ignored;  // a deletion that fails is skipped; the next is tried
        std::filesystem::remove(path, ignored);
    }
}

}  // namespace

bool BackupPruning::isBackupName(std::string_view fileName) {
    return fileName.size() > kBackupPrefix.size() + kBackupSuffix.size() && fileName.starts_with(kBackupPrefix) &&
           fileName.ends_with(kBackupSuffix);
}

std::string BackupPruning::backupName(std::string_view stamp, int sequence) {
    std::string name = std::string(kBackupPrefix) + std::string(stamp);
    if (sequence >= 2) name += "-" + std::to_string(sequence);
    return name + std::string(kBackupSuffix);
}

std::vector<std::filesystem::path> BackupPruning::toDelete(std::vector<Entry> entries, std::size_t keep) {
    struct Keyed {
        Entry entry;
        BackupOrder order;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (auto& entry : entries) {
        BackupOrder order = backupOrder(entry.path);
        keyed.push_back({std::move(entry), std::move(order)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.entry.created != b.entry.created) return a.entry.created > b.entry.created;  // none is the oldest
        if (a.order.stamp != b.order.stamp) return a.order.stamp > b.order.stamp;
        return a.order.sequence > b.order.sequence;
    });
    std::vector<std::filesystem::path> doomed;
    for (std::size_t i = keep; i < keyed.size(); ++i) doomed.push_back(keyed[i].entry.path);
    return doomed;
}

namespace {

// The incoming items whose key neither the existing ones nor an earlier incoming one has, moved
// out of `incoming` in their order.
template <class Item, class KeyOf>
std::vector<Item> itemsWithNewKeys(const std::vector<Item>& existing, std::vector<Item>& incoming, KeyOf keyOf) {
    std::unordered_set<std::decay_t<std::invoke_result_t<KeyOf, const Item&>>> taken;
    for (const Item& item : existing) taken.insert(keyOf(item));
    std::vector<Item> fresh;
    for (Item& item : incoming)
        if (taken.insert(keyOf(item)).second) fresh.push_back(std::move(item));
    return fresh;
}

// The program's folders, or the same layout under the folder the store was given.
AppFolders storeFolders(const Environment& environment, const PresetStoreOptions& options) {
    AppFolders folders(environment);
    return options.baseDirectory ? folders.withDataFolder(*options.baseDirectory) : folders;
}

}  // namespace

// ---- The store -------------------------------------------------------------------------------

PresetStore::PresetStore(Executor& mainExecutor, CredentialStore& credentials, const Environment& environment,
                         PresetStoreOptions options)
    : executor_(mainExecutor),
      languageManager_(options.languageManager ? *options.languageManager : LanguageManager::shared()),
      configDirectory_(storeFolders(environment, options).dataFolder()),
      configFile_(storeFolders(environment, options).configurationFile()),
      backupsDirectory_(storeFolders(environment, options).backupsFolder()),
      configuration_(CVNConfiguration::fresh()),
      secrets_(credentials),
      pendingSave_(mainExecutor, kSaveDelay, ClockKind::continuous) {
    // Failures show at the first write, which tries again.
    (void)createPrivateDirectories(configDirectory_);
    (void)createPrivateDirectories(backupsDirectory_);
    removeLeftoverTemporaryFiles();
    const bool loaded = options.loadImmediately && load();
    (void)secrets_.settle(configuration_);
    if (loaded && !secretsInFile_.empty()) {
        // Rewrite config.json without them as soon as the credential store holds them; until
        // then the first write keeps the file aside.
        bool allStored = std::all_of(secretsInFile_.begin(), secretsInFile_.end(),
                                     [&](ConfigurationSecret s) { return secrets_.isStored(s); });
        if (allStored) scheduleSave();
    }
    languageManager_.setLanguage(configuration_.preferences.language);
}

PresetStore::~PresetStore() {
    // As flushPendingSave, without telling observers that may be going away too.
    if (pendingSave_.isPending() || lastSaveError_) {
        pendingSave_.cancel();
        (void)write(configuration_);
    }
}

bool PresetStore::load() {
    auto content = readFile(configFile_);
    auto unreadable = [this](Error error) {
        loadError_ = std::move(error);
        preserveLabel_ = "unreadable";
        unreadableStamp_ = asideStamp();
        return false;
    };
    if (!content) {
        if (content.error().code == ENOENT) return false;  // no file yet: the fresh configuration
        return unreadable(content.error());
    }
    auto decoded = decodeJsonText<LoadedDocument>(*content);
    if (!decoded) return unreadable(decoded.error().toError());
    configuration_ = std::move(decoded->configuration);
    secretsInFile_ = std::move(decoded->secretsInFile.secrets);
    return true;
}

void PresetStore::removeLeftoverTemporaryFiles() {
    // A write cut short by a crash leaves its temporary file; config.json itself is whole.
    std::error_code error;
    std::filesystem::directory_iterator it(configDirectory_, error);
    if (error) return;
    std::vector<std::filesystem::path> leftovers;
    for (auto end = std::filesystem::directory_iterator(); it != end; it.increment(error)) {
        if (error) break;
        if (it->path().filename().string().starts_with(kTemporaryPrefix)) leftovers.push_back(it->path());
    }
    for (const auto& path : leftovers) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

void PresetStore::setConfiguration(CVNConfiguration configuration) {
    CVN_ASSERT_CURRENT(executor_);
    if (refusesUnwritable(configuration)) return;
    const bool changed = !(configuration == configuration_);
    configuration_ = std::move(configuration);
    afterChange();
    if (changed) observers_.notify();
}

void PresetStore::modify(const std::function<void(CVNConfiguration&)>& edit) {
    CVN_ASSERT_CURRENT(executor_);
    if (!edit) return;
    CVNConfiguration before = configuration_;
    edit(configuration_);
    if (refusesUnwritable(configuration_)) {
        configuration_ = std::move(before);
        observers_.notify();  // views show the document as it stays
        return;
    }
    afterChange();
    observers_.notify();
}

bool PresetStore::refusesUnwritable(const CVNConfiguration& document) {
    // A number the writer refuses would fail every later save, the quit flush included: such a
    // change is refused where it is made. Only numbers can be refused, so only they are checked.
    auto unwritable = findUnwritableNumber(document);
    if (!unwritable) return false;
    StatusSnapshot before = statusSnapshot();
    lastSaveError_ = unwritable->toError();
    notifyStatusIfChanged(before);
    return true;
}

void PresetStore::afterChange() {
    languageManager_.setLanguage(configuration_.preferences.language);  // an equal language does nothing
    StatusSnapshot before = statusSnapshot();
    (void)secrets_.record(configuration_);  // kept in the secrets' state
    notifyStatusIfChanged(before);
    scheduleSave();
}

void PresetStore::scheduleSave() {
    // The copy taken now is what the save writes, whatever a later change is building.
    pendingSave_.schedule([this, copy = configuration_] { (void)writeNoting(copy); });
}

Status PresetStore::saveNow() {
    CVN_ASSERT_CURRENT(executor_);
    pendingSave_.cancel();
    return writeNoting(configuration_);
}

std::optional<std::filesystem::path> PresetStore::unreadableKeptAs() const {
    if (preserveLabel_ != "unreadable" || !unreadableStamp_) return std::nullopt;
    return freeAsideName(configFile_, *preserveLabel_, *unreadableStamp_);
}

Status PresetStore::flushPendingSave() {
    CVN_ASSERT_CURRENT(executor_);
    if (pendingSave_.isPending() || lastSaveError_) return saveNow();
    return {};
}

Status PresetStore::write(const CVNConfiguration& document) {
    auto text = encodeJsonText(document, JsonTextStyle::pretty);
    if (!text) return fail(text.error().toError());
    (void)createPrivateDirectories(configDirectory_);  // a folder removed since start comes back
    if (Status kept = preserveBeforeWriting(); !kept) return kept;
    return writeFileAtomically(configFile_, *text);
}

Status PresetStore::preserveBeforeWriting() {
    std::optional<std::string> label = preserveLabel_;
    if (!label) {
        for (ConfigurationSecret secret : secretsInFile_)
            if (!secrets_.isStored(secret)) label = "secrets";
    }
    if (label) {
        auto moved = label == preserveLabel_ ? moveAside(configFile_, *label, unreadableStamp_)
                                             : moveAside(configFile_, *label);
        if (moved) {
            preservedFiles_.push_back(*moved);
        } else {
            std::error_code ignored;
            if (std::filesystem::exists(configFile_, ignored)) return fail(moved.error());  // never written over
        }
    }
    preserveLabel_.reset();
    secretsInFile_.clear();
    return {};
}

Status PresetStore::writeNoting(const CVNConfiguration& document) {
    // Taken before the write, which may move an unreadable config.json aside.
    StatusSnapshot before = statusSnapshot();
    Status result = write(document);
    if (result.ok()) {
        lastSaveError_.reset();
    } else {
        lastSaveError_ = result.error();
    }
    notifyStatusIfChanged(before);
    return result;
}

void PresetStore::notifyStatusIfChanged(const StatusSnapshot& before) {
    if (!(statusSnapshot() == before)) statusObservers_.notify();
}

std::string PresetStore::backupStamp() const {
    auto seconds = std::chrono::floor<std::chrono::seconds>(executor_.clock().wallNow());
    std::time_t time = static_cast<std::time_t>(seconds.time_since_epoch().count());
    std::tm utc{};
    gmtime_r(&time, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H%M%S", &utc);
    return stamp;
}

Result<std::filesystem::path> PresetStore::createBackupSnapshot() {
    CVN_ASSERT_CURRENT(executor_);
    auto text = encodeJsonText(configuration_, JsonTextStyle::pretty);
    if (!text) return fail(text.error().toError());
    if (Status made = createPrivateDirectories(backupsDirectory_); !made) return fail(made.error());
    const std::string stamp = backupStamp();
    std::filesystem::path file;
    for (int sequence = 1;; ++sequence) {
        if (sequence > 100000) return fail(kFilesErrorDomain, EEXIST, "no free backup name for " + stamp);
        file = backupsDirectory_ / BackupPruning::backupName(stamp, sequence);
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 && errno == ENOENT) break;
    }
    if (Status written = writeFileAtomically(file, *text); !written) return fail(written.error());
    pruneBackups(backupsDirectory_, kKeptBackups);
    return file;
}

Status PresetStore::exportPreset(const std::filesystem::path& file) const {
    CVN_ASSERT_CURRENT(executor_);
    auto text = encodeJsonText(configuration_, JsonTextStyle::pretty);
    if (!text) return fail(text.error().toError());
    return writeFileAtomically(file, *text);
}

Result<PresetImportResult> PresetStore::importPreset(const std::filesystem::path& file, bool mergeRules,
                                                     PresetImportResult* taken) {
    CVN_ASSERT_CURRENT(executor_);
    auto content = readFile(file);
    if (!content) return fail(invalidPresetFileError());
    auto decoded = decodeJsonText<CVNConfiguration>(*content);
    if (!decoded) return fail(invalidPresetFileError());
    CVNConfiguration incoming = std::move(*decoded);

    PresetImportResult result;
    if (!mergeRules) {
        // Merging takes nothing of the sections that hold the secrets, so only a replacement
        // settles them: the document gets this machine's secrets.
        StatusSnapshot before = statusSnapshot();
        (void)secrets_.settle(incoming);
        notifyStatusIfChanged(before);
    }
    if (auto backup = createBackupSnapshot()) result.backup = *backup;  // a failed backup does not stop the import

    if (mergeRules) {
        // The first of several items that share a new id (trigger) is taken: duplicates would
        // make later edits by id reach the wrong one.
        auto rules = itemsWithNewKeys(configuration_.rules, incoming.rules, [](const TriggerRule& r) { return r.id; });
        auto snippets = itemsWithNewKeys(configuration_.snippets, incoming.snippets,
                                         [](const SnippetItem& s) { return s.trigger; });  // exact, case-sensitive
        auto workspaces = itemsWithNewKeys(configuration_.workspaceSnapshots, incoming.workspaceSnapshots,
                                           [](const WorkspaceSnapshot& w) { return w.id; });
        result.rulesDisabled = PresetImportPolicy::disableRulesRunningCode(rules);
        result.rulesImported = rules.size();
        result.snippetsImported = snippets.size();
        result.workspacesImported = workspaces.size();
        if (!rules.empty() || !snippets.empty() || !workspaces.empty())
            modify([&](CVNConfiguration& c) {
                std::move(rules.begin(), rules.end(), std::back_inserter(c.rules));
                std::move(snippets.begin(), snippets.end(), std::back_inserter(c.snippets));
                std::move(workspaces.begin(), workspaces.end(), std::back_inserter(c.workspaceSnapshots));
            });
    } else {
        result.rulesDisabled = PresetImportPolicy::disableRulesRunningCode(incoming.rules, configuration_.rules);
        result.rulesImported = incoming.rules.size();
        result.snippetsImported = incoming.snippets.size();
        result.workspacesImported = incoming.workspaceSnapshots.size();
        setConfiguration(std::move(incoming));
    }

    if (taken) *taken = result;
    if (Status saved = saveNow(); !saved) return fail(saved.error());
    return result;
}

ConfigurationSecrets::SettleOutcome PresetStore::retrySecrets() {
    CVN_ASSERT_CURRENT(executor_);
    CVNConfiguration document = configuration_;
    StatusSnapshot before = statusSnapshot();
    auto outcome = secrets_.settleUnknown(document);
    notifyStatusIfChanged(before);
    if (!(document == configuration_)) setConfiguration(std::move(document));
    return outcome;
}

}  // namespace cvn
