#pragma once
// The dashboard: draws DashboardPageModel as the header (logo, name, version badge, tagline, Watch Me), the four
// counters in an adaptive grid, the usage card and the quick-controls card, and forwards the user's flips and the
// Watch Me press. It refreshes at each announcement of its twin, so a switch flipped anywhere shows here at once.

#include <QColor>
#include <QWidget>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Windows/DashboardPageModel.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"

namespace cvn {

class AdaptiveGridLayout;
class AnalyticsDashboardCard;
class FeatureToggleRow;
class KitLabel;
class ProminentButton;
class SymbolView;

QColor accentColor(DashboardAccent accent);

// One counter: caption over value, and the icon on a tile of its colour.
class StatCard : public GlassCard {
    Q_OBJECT

public:
    explicit StatCard(QWidget* parent = nullptr);
    void show(const DashboardCounter& counter);
    KitLabel* titleLabel() const { return title_; }
    KitLabel* valueLabel() const { return value_; }
    SymbolView* icon() const { return icon_; }
    QColor color() const { return color_; }

private:
    class IconTile;
    KitLabel* title_;
    KitLabel* value_;
    IconTile* tile_;
    SymbolView* icon_;
    QColor color_;
};

// The version badge: white monospaced text on a brand-gradient capsule.
class VersionBadge : public QWidget {
    Q_OBJECT

public:
    explicit VersionBadge(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

class DashboardView : public ScrollingPage {
    Q_OBJECT

public:
    explicit DashboardView(DashboardPageModel& model, QWidget* parent = nullptr);
    ~DashboardView() override;

    ProminentButton* watchMeButton() const { return watchMe_; }
    VersionBadge* versionBadge() const { return badge_; }
    const std::vector<StatCard*>& counters() const { return counters_; }
    AdaptiveGridLayout* counterGrid() const { return grid_; }
    AnalyticsDashboardCard* analyticsCard() const { return analytics_; }
    // In the table's order.
    const std::vector<FeatureToggleRow*>& switchRows() const { return rows_; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    DashboardPageModel& model_;
    KitLabel* name_;
    VersionBadge* badge_;
    KitLabel* tagline_;
    ProminentButton* watchMe_;
    AdaptiveGridLayout* grid_;
    std::vector<StatCard*> counters_;
    AnalyticsDashboardCard* analytics_;
    KitLabel* quickTitle_;
    std::vector<FeatureToggleRow*> rows_;
    ScopedObserver observer_;
};

}  // namespace cvn
