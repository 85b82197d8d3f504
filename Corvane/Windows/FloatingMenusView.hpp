#pragma once
// The floating menus page: draws FloatingMenusPageModel in a guide card and four cards (the radial menu with its
// shortcut and sectors, the top-edge drawer with its hover delay, the statistics widget, the contextual app bar
// with its profiles) and forwards the user's changes. A sector's title field writes each edit at once and keeps
// the focus and the cursor through the refreshes that follow; sector rows are rebuilt only when the list of ids
// changes.

#include <QString>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace cvn {

class FeatureToggleRow;
class FloatingMenusPageModel;
class KitLabel;
class PillButton;
class SectionGuideCard;
class ShortcutRecorderView;
class SteppedSlider;

// One sector: its colour dot, symbol, title field, action summary and trash can.
class SectorRowView : public QWidget {
    Q_OBJECT

public:
    SectorRowView(FloatingMenusPageModel& model, const Uuid& id, QWidget* parent = nullptr);

    const Uuid& id() const { return id_; }
    QLineEdit* titleField() const { return title_; }
    QToolButton* deleteButton() const { return delete_; }
    KitLabel* summary() const { return summary_; }
    QColor dotColor() const { return dot_; }
    std::string symbol() const { return symbol_; }
    // Shows the sector as the twin has it now.
    void refresh(const QString& title, const std::string& symbol, const std::string& accentHex, const QString& summary,
                 bool canDelete);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FloatingMenusPageModel& model_;
    Uuid id_;
    QColor dot_;
    std::string symbol_;
    QWidget* symbolView_;
    QLineEdit* title_;
    KitLabel* summary_;
    QToolButton* delete_;
};

class FloatingMenusView : public ScrollingPage {
    Q_OBJECT

public:
    explicit FloatingMenusView(FloatingMenusPageModel& model, QWidget* parent = nullptr);
    ~FloatingMenusView() override;

    ShortcutRecorderView* recorder() const { return recorder_; }
    PillButton* radialPreview() const { return radialPreview_; }
    PillButton* drawerPreview() const { return drawerPreview_; }
    PillButton* appBarPreview() const { return appBarPreview_; }
    QPushButton* addSectorButton() const { return addSector_; }
    KitLabel* sectorsHeader() const { return sectorsHeader_; }
    const std::vector<SectorRowView*>& sectorRows() const { return sectorRows_; }
    SteppedSlider* delaySlider() const { return delay_; }
    KitLabel* delayText() const { return delayText_; }
    FeatureToggleRow* toggleRow(int index) const { return rows_.at(index); }
    // The profile rows: each a name and its chips' titles.
    QWidget* profilesBox() const { return profilesBox_; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    void rebuildSectors();
    void rebuildProfiles();

    FloatingMenusPageModel& model_;
    SectionGuideCard* guide_;
    std::vector<FeatureToggleRow*> rows_;
    std::vector<std::pair<KitLabel*, const char*>> keyedLabels_;
    PillButton* radialPreview_;
    PillButton* drawerPreview_;
    PillButton* appBarPreview_;
    KitLabel* shortcutLabel_;
    ShortcutRecorderView* recorder_;
    KitLabel* sectorsHeader_;
    QPushButton* addSector_;
    QVBoxLayout* sectorsColumn_;
    std::vector<SectorRowView*> sectorRows_;
    std::vector<Uuid> shownSectorIds_;
    KitLabel* delayTitle_;
    SteppedSlider* delay_;
    KitLabel* delayText_;
    QWidget* profilesBox_;
    QVBoxLayout* profilesColumn_;
    std::vector<std::string> shownProfiles_;
    ScopedObserver observer_;
};

}  // namespace cvn
