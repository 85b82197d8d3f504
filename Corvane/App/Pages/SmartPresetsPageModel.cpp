#include "Corvane/App/Pages/SmartPresetsPageModel.hpp"

#include <system_error>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/SmartPresets.hpp"
#include "Corvane/App/AppState.hpp"

namespace cvn {

namespace {

// "{name}" in a text of the tables, replaced by its value.
std::string filled(std::string text, std::string_view name, const std::string& value) {
    const std::string mark = "{" + std::string(name) + "}";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

// Only a regular file of sensible size is read: a pipe, a device or a folder would hang or fail the read, and a
// huge file would take the memory.
bool isReadablePreset(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error) || error) return false;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return !error && size <= SmartPresetsPageModel::kLargestPresetBytes;
}

}  // namespace

SmartPresetsPageModel::SmartPresetsPageModel(AppState& state) : state_(state) {
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
}

SmartPresetsPageModel::~SmartPresetsPageModel() = default;

std::string SmartPresetsPageModel::text(std::string_view key) const {
    return state_.language().t(key);
}

std::vector<SmartPresetsPageModel::PackCard> SmartPresetsPageModel::packs() const {
    const CVNConfiguration& c = state_.store().configuration();
    const AppLanguage language = state_.language().language();
    std::vector<PackCard> cards;
    for (const SmartPresetPack& pack : SmartPresetCatalog::allPacks())
        cards.push_back({pack.id, pack.localizedTitle(language), pack.localizedSubtitle(language), pack.sfSymbol,
                         pack.accentHex, std::to_string(pack.rules.size()) + " " + text("presets.curatedRules"),
                         SmartPresetCatalog::isPackActive(pack.id, c)});
    return cards;
}

void SmartPresetsPageModel::setPackOn(const std::string& id, bool on) {
    const SmartPresetPack* pack = SmartPresetCatalog::pack(id);
    if (!pack) return;
    if (!on) {
        state_.store().modify([&](CVNConfiguration& c) { SmartPresetCatalog::remove(id, c); });
        return;
    }
    state_.store().modify([&](CVNConfiguration& c) { SmartPresetCatalog::apply(id, c); });
    // The pack's own notice, whatever the notice switches of the settings say.
    state_.hudController().show(pack->localizedTitle(state_.language().language()), text("presets.activated"),
                                pack->sfSymbol, false);
}

void SmartPresetsPageModel::exportTo(const std::optional<std::filesystem::path>& file) {
    if (!file) return;
    if (Status written = state_.store().exportPreset(*file); !written)
        setBanner(PageStatus::failure("Export failed: " + written.error().description));
    else
        setBanner(PageStatus::success("Exported preset to " + file->filename().string()));
}

void SmartPresetsPageModel::importFrom(const std::optional<std::filesystem::path>& file) {
    if (!file) return;
    const Error invalid = invalidPresetFileError();
    if (!isReadablePreset(*file)) {
        setBanner(PageStatus::failure("Import failed: " + invalid.description));
        return;
    }
    PresetImportResult taken;
    Result<PresetImportResult> imported = state_.store().importPreset(*file, true, &taken);
    if (!imported && imported.error() == invalid) {
        setBanner(PageStatus::failure("Import failed: " + invalid.description));
        return;
    }
    // What came in, and what of it arrived switched off and why.
    const PresetImportResult& result = imported ? *imported : taken;
    std::string details;
    if (result.rulesImported + result.snippetsImported + result.workspacesImported == 0) {
        details = text("presets.nothingNew");
    } else {
        details = filled(text("presets.added"), "rules", std::to_string(result.rulesImported));
        details = filled(details, "snippets", std::to_string(result.snippetsImported));
        details = filled(details, "workspaces", std::to_string(result.workspacesImported));
    }
    if (result.rulesDisabled > 0)
        details += "\n" + filled(text("presets.switchedOff"), "count", std::to_string(result.rulesDisabled));
    const std::string name = file->filename().string();
    if (imported) {
        setBanner(PageStatus::success("Imported & merged preset from " + name + "\n" + details));
    } else {
        // The merge is live, only config.json is behind: say so, never "failed", and never success.
        std::string line = filled(text("presets.notSaved"), "file", name);
        setBanner(PageStatus::failure(filled(line, "reason", imported.error().description) + "\n" + details));
    }
}

void SmartPresetsPageModel::setBanner(PageStatus status) {
    banner_ = std::move(status);
    observers_.notify();
}

ScopedObserver SmartPresetsPageModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn
