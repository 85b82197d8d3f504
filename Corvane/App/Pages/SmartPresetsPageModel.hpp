#pragma once
// The smart presets page as plain data (Corvane/Windows/SmartPresetsView draws it): the eight built-in packs with
// their switches, and the export and import of preset files with the banner that says how the last one went.
//
// A preset file comes from outside: the import reads only a regular file of sensible size (a pipe or a device
// would hang the window, a huge file its memory), merges it into the live document through the store, and says
// what came in, how many rules arrived switched off and why, and when the merge is live but could not be saved.
// Failures are drawn as warnings, successes as checks.
//
// Threads: the main executor, for every member.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Pages/PageStatus.hpp"

namespace cvn {

class AppState;

class SmartPresetsPageModel {
public:
    static constexpr std::string_view kProposedFileName = "Corvane-Config.cvnpreset";
    static constexpr std::string_view kFileExtension = "cvnpreset";
    // Larger files are refused before they are read: a document of a thousand rules is well under a megabyte.
    static constexpr std::uintmax_t kLargestPresetBytes = 32u * 1024 * 1024;

    struct PackCard {
        std::string id;
        std::string title;     // in the interface language
        std::string subtitle;  // in the interface language
        std::string symbol;
        std::string accentHex;
        std::string ruleCount;  // "4 curated rules"
        bool isOn = false;
        bool operator==(const PackCard&) const = default;
    };

    explicit SmartPresetsPageModel(AppState& state);
    ~SmartPresetsPageModel();
    SmartPresetsPageModel(const SmartPresetsPageModel&) = delete;
    SmartPresetsPageModel& operator=(const SmartPresetsPageModel&) = delete;

    // A text of the string tables in the interface language.
    std::string text(std::string_view key) const;

    // The catalogue's packs in its order, each as the document has it now.
    std::vector<PackCard> packs() const;
    // On: the pack's rules replace any tagged with it, then the notice shows the pack's title, "Preset Activated"
    // and its symbol. Off: its id and rules go, its switches and zones stay; no notice. An unknown id does nothing.
    void setPackOn(const std::string& id, bool on);

    // What the last completed export or import said; none before one.
    const std::optional<PageStatus>& banner() const { return banner_; }

    // The file the user chose in the save dialog; none (cancelled) changes nothing.
    void exportTo(const std::optional<std::filesystem::path>& file);
    // The file the user chose in the open dialog; none (cancelled) changes nothing.
    void importFrom(const std::optional<std::filesystem::path>& file);

    // Told after anything the page shows may have changed.
    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

private:
    void setBanner(PageStatus status);

    AppState& state_;
    std::optional<PageStatus> banner_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
