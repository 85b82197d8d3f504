// The dashboard offscreen: the counters and switches as drawn, the flips and presses they forward, the usage card's
// bars as painted, the names a screen reader says, the counter grid inside the main window at its narrowest and at
// a wide size, and the pictures of both (artefacts/pages/dashboard), English and Turkish, light and dark.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Configuration/UsageAnalyticsStore.hpp"
#include "CVNKit/Foundation/LocalCalendar.hpp"
#include "Corvane/App/MenuBarController.hpp"
#include "Corvane/App/Windows/AnalyticsCardModel.hpp"
#include "Corvane/App/Windows/DashboardPageModel.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"
#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "Corvane/Windows/AnalyticsDashboardCard.hpp"
#include "Corvane/Windows/DashboardView.hpp"
#include "Corvane/Windows/MainWindowView.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using DashboardPageView = test::PageFixture<DashboardPageModel, DashboardView>;
struct AnalyticsCardView : DashboardPageView {};

TriggerRule chordRule(std::string name, std::uint16_t key) {
    TriggerRule rule;
    rule.id = Uuid::random();
    rule.name = std::move(name);
    rule.trigger = TriggerKind::keyboardShortcut(
        KeyboardShortcutSpec{key, CVNModifierFlags::option | CVNModifierFlags::command, "K", KeyPressMode::singlePress});
    return rule;
}

// Labels whose text does not fit the room they were given: each as its text.
std::vector<std::string> cutOffLabels(QWidget& root) {
    std::vector<std::string> cut;
    for (KitLabel* label : root.findChildren<KitLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty()) continue;
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height() + 1
                                            : label->sizeHint().width() <= label->width() + 1;
        if (!fits) cut.push_back(label->text().toStdString());
    }
    return cut;
}

TEST_F(DashboardPageView, CountersAndSwitchesShowTheDocumentAndFollowItsChanges) {
    edit([](CVNConfiguration& c) {
        c.rules = {chordRule("one", 40), chordRule("two", 40)};
        c.snippets.clear();
    });
    executor.runUntilIdle();
    makePage({900, 1800});
    ASSERT_EQ(page->counters().size(), 4u);
    EXPECT_EQ(page->counters()[0]->valueLabel()->text(), "2");
    EXPECT_EQ(page->counters()[1]->valueLabel()->text(), "0");
    EXPECT_EQ(page->counters()[3]->valueLabel()->text(), "1");
    EXPECT_EQ(page->counters()[3]->color(), CVNTheme::amber());
    EXPECT_EQ(page->counters()[3]->icon()->name(), "exclamationmark.triangle.fill");

    edit([](CVNConfiguration& c) { c.rules.pop_back(); });
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_EQ(page->counters()[0]->valueLabel()->text(), "1");
    EXPECT_EQ(page->counters()[3]->valueLabel()->text(), "0");
    EXPECT_EQ(page->counters()[3]->color(), CVNTheme::emerald());

    // Fourteen rows in the table's order, thirteen dividers between them.
    ASSERT_EQ(page->switchRows().size(), 14u);
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ(page->switchRows()[i]->objectName().toStdString(), DashboardPageModel::switches()[i].name);
    EXPECT_EQ(page->findChild<QWidget*>("quickControlsCard")->findChildren<QFrame*>("quickControlsDivider").size(), 13);

    // A click writes the field; the tray's menu flips it back, and the row shows that at once.
    FeatureToggleRow* snap = page->findChild<FeatureToggleRow*>("edgeSnapRow");
    const bool was = store->configuration().windowSnapConfig.edgeSnappingEnabled;
    QTest::mouseClick(snap->toggle(), Qt::LeftButton);
    EXPECT_EQ(store->configuration().windowSnapConfig.edgeSnappingEnabled, !was);
    EXPECT_EQ(snap->toggle()->value(), !was);
    menu().perform(MenuAction::toggleEdgeSnap);
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_EQ(snap->toggle()->value(), was);
    EXPECT_EQ(snap->tileFill(), withOpacity(was ? CVNTheme::emerald() : CVNTheme::grey(), 0.14));

    // The keyboard reaches a switch too.
    FeatureToggleRow* hyper = page->findChild<FeatureToggleRow*>("hyperKeyRow");
    const bool hyperWas = store->configuration().hyperKeyConfig.isEnabled;
    hyper->toggle()->setFocus();
    QTest::keyClick(hyper->toggle(), Qt::Key_Space);
    EXPECT_EQ(store->configuration().hyperKeyConfig.isEnabled, !hyperWas);
}

TEST_F(DashboardPageView, TheHeaderReadsInBothLanguagesWithAFixedBadge) {
    makePage({900, 1800});
    EXPECT_EQ(page->findChild<KitLabel*>("appName")->text(), "Corvane");
    EXPECT_EQ(page->versionBadge()->text(), "v3.0");
    EXPECT_EQ(page->watchMeButton()->text(), QString::fromUtf8("Watch Me — Record Rule"));
    EXPECT_EQ(page->watchMeButton()->symbol(), "record.circle.fill");
    EXPECT_EQ(page->findChild<FeatureToggleRow*>("hyperKeyRow")->title(),
              QString::fromUtf8("Caps Lock → Hyper Key (Super+Ctrl+Alt+Shift)"));
    setLanguage(AppLanguage::tr);
    EXPECT_EQ(page->versionBadge()->text(), "v3.0");
    EXPECT_EQ(page->findChild<KitLabel*>("tagline")->text().toStdString(), state->language().t("app.tagline"));
    EXPECT_EQ(page->switchRows()[0]->title().toStdString(), state->language().t("dashboard.reverseScroll"));
    EXPECT_EQ(page->switchRows()[0]->toggle()->accessibleName(), page->switchRows()[0]->title());
}

TEST_F(DashboardPageView, EveryControlIsNamedAndEverySymbolIsKnown) {
    makePage({900, 1800});
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        setLanguage(language);
        EXPECT_TRUE(test::unnamedControls(*page).empty());
        for (auto* symbol : page->findChildren<SymbolView*>())
            EXPECT_TRUE(SymbolIcons::has(symbol->name())) << symbol->name();
        EXPECT_TRUE(SymbolIcons::has(page->watchMeButton()->symbol()));
        for (const DashboardSwitch& entry : DashboardPageModel::switches())
            EXPECT_TRUE(SymbolIcons::has(entry.symbol)) << entry.symbol;
        EXPECT_FALSE(page->analyticsCard()->chart()->accessibleName().isEmpty());
        // Each value is read right after its caption.
        for (const auto& [caption, value] : page->analyticsCard()->tiles())
            EXPECT_EQ(caption->parentWidget()->children().indexOf(value),
                      caption->parentWidget()->children().indexOf(caption) + 1);
    }
}

TEST_F(AnalyticsCardView, TheChartPaintsTheBarsOfTheWeekAndResetEmptiesIt) {
    UsageAnalyticsStore& analytics = state->usageAnalyticsStore();
    const Date now = executor.clock().wallNow();
    analytics.record(AnalyticsEventCategory::shortcut, 10, now);
    analytics.record(AnalyticsEventCategory::shortcut, 5, *LocalCalendar::system().addingDays(now, -1));
    makePage({900, 1800});
    AnalyticsDashboardCard& card = *page->analyticsCard();
    AnalyticsBarChart& chart = *card.chart();
    ASSERT_EQ(chart.bars().size(), 7u);
    EXPECT_EQ(card.tiles()[0].second->text(), "10");
    EXPECT_EQ(card.tiles()[1].second->text(), "15");
    EXPECT_EQ(card.tiles()[0].second->textColor(), CVNTheme::indigo());
    EXPECT_EQ(chart.barRect(6).size(), QSizeF(14, 44));
    EXPECT_EQ(chart.barRect(5).size(), QSizeF(14, 22));
    EXPECT_EQ(chart.barRect(0).size(), QSizeF(14, 6));
    EXPECT_DOUBLE_EQ(chart.barRect(6).bottom(), chart.barRect(0).bottom()) << "bottoms aligned";
    EXPECT_GE(chart.barRect(1).left() - chart.barRect(0).right(), 7);
    // What is painted: the brand gradient at the top of today's bar, the page behind the top of an empty day's.
    const QImage picture = chart.grab().toImage();
    const QRectF today = chart.barRect(6);
    const QColor top = picture.pixelColor(QPointF(today.center().x(), today.top() + 8).toPoint());
    EXPECT_LT(top.red(), 160) << "indigo to cyan";
    EXPECT_GT(top.blue(), 180);
    EXPECT_NE(picture.pixelColor(QPointF(chart.barRect(0).center().x(), chart.barRect(0).top() - 8).toPoint()), top);

    QTest::mouseClick(card.resetButton(), Qt::LeftButton);
    executor.runUntilIdle();
    test::settleEvents();
    EXPECT_EQ(analytics.snapshot().totalActions, 0);
    for (const auto& [caption, value] : card.tiles()) EXPECT_TRUE(value->text() == "0" || value->text() == "0s");
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(chart.barRect(i).height(), 6);
        EXPECT_FALSE(chart.bars()[i].filled);
    }
    setLanguage(AppLanguage::tr);
    EXPECT_EQ(card.tiles()[2].second->text(), "0 sn");
    EXPECT_EQ(card.resetButton()->accessibleName().toStdString(), state->language().t("v2.analyticsReset"));
}

TEST_F(DashboardPageView, Pictures) {
    state->usageAnalyticsStore().record(AnalyticsEventCategory::windowSnap, 12, executor.clock().wallNow());
    state->usageAnalyticsStore().record(AnalyticsEventCategory::shortcut, 5,
                                        *LocalCalendar::system().addingDays(executor.clock().wallNow(), -2));
    makePage({700, 1750});
    EXPECT_EQ(pictures("dashboard", "page-700").size(), 4u);
}

// The dashboard as the main window shows it.
struct DashboardPageInTheWindow : test::PageTest {
    std::unique_ptr<MainWindowModel> model;
    std::unique_ptr<MainWindowView> window;

    void TearDown() override {
        window.reset();
        model.reset();
        test::PageTest::TearDown();
    }
    DashboardView& show(QSize size) {
        model = std::make_unique<MainWindowModel>(*state, MainWindowActions{[] {}, [] { return true; }});
        window = std::make_unique<MainWindowView>(*model);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        test::settleEvents();
        auto* dashboard = window->page()->findChild<DashboardView*>();
        EXPECT_NE(dashboard, nullptr);
        return *dashboard;
    }
    static std::vector<int> rowsOf(const DashboardView& page) {
        std::vector<int> tops;
        for (StatCard* card : page.counters()) tops.push_back(card->geometry().top());
        return tops;
    }
};

TEST_F(DashboardPageInTheWindow, ThreeCountersStandInARowAtTheNarrowestWindowAndFourWhenWide) {
    DashboardView& narrow = show({940, 700});
    const int gridWidth = narrow.findChild<QWidget*>("counterGrid")->width();
    EXPECT_GE(gridWidth, 3 * 180 + 2 * 14);
    EXPECT_LT(gridWidth, 4 * 180 + 3 * 14);
    EXPECT_EQ(narrow.counterGrid()->columnsFor(gridWidth), 3);
    std::vector<int> rows = rowsOf(narrow);
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[1], rows[2]);
    EXPECT_GT(rows[3], rows[0]) << "the fourth goes below";
    for (StatCard* card : narrow.counters()) EXPECT_GE(card->width(), 180);

    DashboardView& wide = show({1600, 900});
    rows = rowsOf(wide);
    EXPECT_EQ(std::set<int>(rows.begin(), rows.end()).size(), 1u) << "all four in one row";
}

TEST_F(DashboardPageInTheWindow, NothingIsCutOffInEitherLanguage) {
    for (int width : {940, 1600}) {
        for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
            setLanguage(language);
            DashboardView& page = show({width, 1900});
            EXPECT_EQ(cutOffLabels(*page.body()), std::vector<std::string>{}) << width;
            // Nothing wider than the page's column.
            const int right = page.viewport()->width() - ScrollingPage::kMargin + 1;
            for (QWidget* part : {static_cast<QWidget*>(page.analyticsCard()), page.findChild<QWidget*>("dashboardHeader"),
                                  page.findChild<QWidget*>("quickControlsCard")})
                EXPECT_LE(part->mapTo(page.viewport(), QPoint(part->width(), 0)).x(), right) << part->objectName().toStdString();
        }
    }
}

TEST_F(DashboardPageInTheWindow, WatchMeRaisesTheFlagAndTheShellOpensTheSheet) {
    DashboardView& page = show({1080, 700});
    int raised = 0;
    ScopedObserver watching = state->observe([&](AppStateField field) {
        if (field == AppStateField::showMacroRecorderSheet) ++raised;
    });
    QTest::mouseClick(page.watchMeButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processEventsUntil([&] { return window->sheet() != nullptr; }));
    EXPECT_EQ(window->sheetKind(), MainWindowModel::Sheet::macroRecorder);
    EXPECT_TRUE(state->showMacroRecorderSheet());
    state->setShowMacroRecorderSheet(true);  // as a second press does
    page.watchMeButton()->click();
    test::settleEvents();
    EXPECT_EQ(raised, 1);
    window->sheet()->reject();
    EXPECT_TRUE(test::processEventsUntil([&] { return !window->sheet(); }));
    EXPECT_FALSE(state->showMacroRecorderSheet());
}

TEST_F(DashboardPageInTheWindow, Pictures) {
    state->usageAnalyticsStore().record(AnalyticsEventCategory::gesture, 3, executor.clock().wallNow());
    for (auto [width, height] : {std::pair{940, 1900}, std::pair{1600, 1400}}) {
        DashboardView& page = show({width, height});
        (void)page;
        EXPECT_EQ(savePictures(*window, "dashboard", "window-" + std::to_string(width)).size(), 4u);
    }
}

}  // namespace
}  // namespace cvn
