#pragma once
// The smart presets page: draws SmartPresetsPageModel as a header with the export and import buttons, the banner
// of the last file action (the kit's status line on a highlighted card: a check for success, an amber warning for
// failure), a note, and the eight pack cards in an adaptive grid, each with its switch. The file dialogs are
// members a test replaces (setFileChooser); the program's own are Qt's, not the desktop's native ones.

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"

namespace cvn {

class AdaptiveGridLayout;
class GlassCard;
class KitLabel;
class PillButton;
class SmartPresetsPageModel;
class StatusLine;
class ToggleSwitch;

// One pack: its tile, title, rule count, switch and subtitle, on a card outlined while the pack is on.
class PackCardView : public QWidget {
    Q_OBJECT

public:
    PackCardView(SmartPresetsPageModel& model, std::string id, QWidget* parent = nullptr);

    const std::string& id() const { return id_; }
    GlassCard* card() const { return card_; }
    ToggleSwitch* toggle() const { return toggle_; }
    KitLabel* titleLabel() const { return title_; }
    KitLabel* countLabel() const { return count_; }
    KitLabel* subtitleLabel() const { return subtitle_; }
    void refresh();

private:
    class Tile;
    SmartPresetsPageModel& model_;
    std::string id_;
    GlassCard* card_;
    Tile* tile_;
    KitLabel* title_;
    KitLabel* count_;
    ToggleSwitch* toggle_;
    KitLabel* subtitle_;
};

class SmartPresetsView : public ScrollingPage {
    Q_OBJECT

public:
    explicit SmartPresetsView(SmartPresetsPageModel& model, QWidget* parent = nullptr);
    ~SmartPresetsView() override;

    enum class FileDialog { save, open };
    // Asks for the file to write or read; none when cancelled.
    using FileChooser = std::function<std::optional<std::filesystem::path>(QWidget* parent, FileDialog dialog)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Qt's own save or open dialog for preset files, as the page uses it.
    static std::optional<std::filesystem::path> runDialog(QWidget* parent, FileDialog dialog);

    PillButton* exportButton() const { return export_; }
    PillButton* importButton() const { return import_; }
    GlassCard* bannerCard() const { return bannerCard_; }
    StatusLine* banner() const { return banner_; }
    const std::vector<PackCardView*>& packCards() const { return cards_; }
    AdaptiveGridLayout* grid() const { return grid_; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    SmartPresetsPageModel& model_;
    FileChooser chooseFile_;
    KitLabel* subtitle_;
    PillButton* export_;
    PillButton* import_;
    GlassCard* bannerCard_;
    StatusLine* banner_;
    KitLabel* note_;
    AdaptiveGridLayout* grid_;
    std::vector<PackCardView*> cards_;
    ScopedObserver observer_;
};

}  // namespace cvn
