#pragma once
// The dashboard's usage card: draws AnalyticsCardModel as a highlighted card of a title row (title, privacy note,
// Reset) over four tiles and the seven-day bar chart, and refreshes at each announcement of its twin.

#include <QWidget>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Windows/AnalyticsCardModel.hpp"
#include "Corvane/Kit/GlassCard.hpp"

class QPushButton;

namespace cvn {

class KitLabel;

// The bars, painted: 14 wide, 7 apart, bottoms aligned, each over its weekday.
class AnalyticsBarChart : public QWidget {
    Q_OBJECT

public:
    explicit AnalyticsBarChart(QWidget* parent = nullptr);
    void setBars(std::vector<AnalyticsBar> bars);
    const std::vector<AnalyticsBar>& bars() const { return bars_; }
    // A bar's rectangle in the chart's coordinates.
    QRectF barRect(std::size_t index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double columnWidth() const;
    std::vector<AnalyticsBar> bars_;
};

class AnalyticsDashboardCard : public GlassCard {
    Q_OBJECT

public:
    explicit AnalyticsDashboardCard(AnalyticsCardModel& model, QWidget* parent = nullptr);
    ~AnalyticsDashboardCard() override;

    // Caption and value labels, in tile order.
    const std::vector<std::pair<KitLabel*, KitLabel*>>& tiles() const { return tiles_; }
    AnalyticsBarChart* chart() const { return chart_; }
    QPushButton* resetButton() const { return reset_; }
    // How many times the card drew its twin anew.
    int refreshCount() const { return refreshCount_; }

private:
    void scheduleRefresh();
    void refresh();

    AnalyticsCardModel& model_;
    KitLabel* title_;
    KitLabel* privacy_;
    QPushButton* reset_;
    std::vector<std::pair<KitLabel*, KitLabel*>> tiles_;
    AnalyticsBarChart* chart_;
    bool refreshPending_ = false;
    int refreshCount_ = 0;
    ScopedObserver observer_;
};

}  // namespace cvn
