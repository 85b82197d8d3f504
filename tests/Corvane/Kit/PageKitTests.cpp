// The page kit every page of the main window is built from: the stepped slider whose every stop is exact, the
// adaptive grid, the pill button, the status line, the picker that can show no choice, the long list whose row
// controls act by id (with keys, and rows a screen reader names with their state), and the scrolling page with its
// title, margins, once-per-turn refresh and quiet setters. Pictures of a page made of all of them go to
// artefacts/pages/kit.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <string>

#include "CVNKit/Models/CVNConfiguration.hpp"
#include "Corvane/App/ObservableList.hpp"
#include "Corvane/App/Pages/ListElementEdits.hpp"
#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/KitPalette.hpp"
#include "Corvane/Kit/ListAdapter.hpp"
#include "Corvane/Kit/OptionalPicker.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/RowList.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/StatusLine.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/PageTestSupport.hpp"

namespace cvn {
namespace {

struct PageKit : ::testing::Test {
    QApplication& app = test::qtApp();
};

// --- the stepped slider ---

TEST_F(PageKit, EveryStopOfASteppedSliderIsTheExactDecimalItNames) {
    struct Case {
        const char* name;
        int first, last, step;
        double scale;
        int exponent;  // the stop's decimal: tick × 10^exponent
    };
    for (const Case& c :
         {Case{"a fraction 0.05 to 0.95 by 0.05", 5, 95, 5, 100, -2},
          Case{"a delay 50 to 3000 ms by 50", 50, 3000, 50, 1, 0}, Case{"step pixels 12 to 80 by 2", 12, 80, 2, 1, 0},
          Case{"an opacity 0.1 to 1 by 0.1", 1, 10, 1, 10, -1}}) {
        SCOPED_TRACE(c.name);
        SteppedSlider slider(c.first, c.last, c.step, c.scale, "Slider");
        for (int tick = c.first; tick <= c.last; tick += c.step) {
            const std::string decimal = std::to_string(tick) + "e" + std::to_string(c.exponent);
            const double exact = std::strtod(decimal.c_str(), nullptr);
            ASSERT_EQ(slider.valueOfTick(tick), exact) << decimal;
            ASSERT_EQ(slider.tickFor(exact), tick) << decimal;
        }
    }
    // Three steps of 0.1 added up are not 0.3; the slider's stop is.
    double added = 0;
    for (int i = 0; i < 3; ++i) added += 0.1;
    EXPECT_NE(added, 0.3);
    EXPECT_EQ(SteppedSlider(1, 10, 1, 10, "Slider").valueOfTick(3), 0.3);
}

TEST_F(PageKit, ASteppedSliderShowsTheNearestStopQuietlyAndTellsOnlyTheUsersMoves) {
    SteppedSlider slider(50, 3000, 50, 1, "Delay");
    QSignalSpy edited(&slider, &SteppedSlider::valueEdited);
    slider.setCurrentValue(275);  // between two stops: the nearer one, and the upper one of a tie
    EXPECT_EQ(slider.currentValue(), 300);
    slider.setCurrentValue(260);
    EXPECT_EQ(slider.currentValue(), 250);
    slider.setCurrentValue(-4);
    EXPECT_EQ(slider.currentValue(), 50);
    slider.setCurrentValue(1e9);
    EXPECT_EQ(slider.currentValue(), 3000);
    slider.setCurrentValue(std::nan(""));
    EXPECT_EQ(slider.currentValue(), 50);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(slider.accessibleName(), "Delay");

    slider.setCurrentValue(250);
    slider.show();
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.takeFirst().at(0).toDouble(), 300);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.takeFirst().at(0).toDouble(), 100);
    // A drag to a place between stops lands on the nearest stop.
    slider.setSliderDown(true);
    slider.setSliderPosition(1237);
    slider.triggerAction(QAbstractSlider::SliderMove);
    slider.setSliderDown(false);
    EXPECT_EQ(slider.currentValue(), 1250);
    // A press on the track takes the knob there, and a drag follows the pointer, from stop to stop.
    edited.clear();
    slider.resize(300, slider.sizeHint().height());
    const int middle = slider.height() / 2;
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 2, middle));
    EXPECT_EQ(slider.currentValue(), 3000);
    QMouseEvent drag(QEvent::MouseMove, QPointF(10, middle), QPointF(10, middle), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&slider, &drag);
    EXPECT_EQ(slider.currentValue(), 50);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(10, middle));
    EXPECT_FALSE(slider.isSliderDown());
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(0).at(0).toDouble(), 3000);
    EXPECT_EQ(edited.at(1).at(0).toDouble(), 50);
    EXPECT_TRUE(slider.knobRect().left() >= 0);
}

// --- the adaptive grid ---

TEST_F(PageKit, TheGridFitsAsManyColumnsOfTheMinimumWidthAsItCanAndStretchesThem) {
    AdaptiveGridLayout grid(200, 12);
    struct Case {
        int width, columns;
    };
    for (Case c : {Case{100, 1}, Case{411, 1}, Case{412, 2}, Case{623, 2}, Case{624, 3}, Case{1200, 5}})
        EXPECT_EQ(grid.columnsFor(c.width), c.columns) << c.width;

    QWidget host;
    auto* layout = new AdaptiveGridLayout(200, 12, &host);
    std::vector<QWidget*> cards;
    for (int height : {40, 70, 50, 30, 20}) {
        auto* card = new QWidget;
        card->setFixedHeight(height);
        layout->addWidget(card);
        cards.push_back(card);
    }
    host.resize(650, layout->heightForWidth(650));
    host.show();
    QCoreApplication::processEvents();
    // Three columns share 650 − 2 × 12: 209, 209 and 208; the rows are as high as their tallest card, and a card
    // that cannot grow sits at the row's top.
    EXPECT_EQ(cards[0]->geometry(), QRect(0, 0, 209, 40));
    EXPECT_EQ(cards[1]->geometry().topLeft(), QPoint(221, 0));
    EXPECT_EQ(cards[2]->geometry(), QRect(442, 0, 208, 50));
    EXPECT_EQ(cards[3]->geometry().topLeft(), QPoint(0, 82));
    EXPECT_EQ(cards[4]->geometry().left(), 221);
    EXPECT_EQ(layout->heightForWidth(650), 70 + 12 + 30);
    // Narrower: two columns, three rows.
    EXPECT_EQ(layout->heightForWidth(420), 70 + 12 + 50 + 12 + 20);
    cards[1]->hide();
    EXPECT_EQ(layout->heightForWidth(650), 50 + 12 + 20);
}

// --- the pill button, the status line, the picker ---

TEST_F(PageKit, APillIsNamedByItsTextAndLooksPressedWhileChecked) {
    PillButton filled("Apply", PillButton::Style::filled);
    EXPECT_EQ(filled.sizeHint().height(), PillButton::kHeight);
    EXPECT_EQ(filled.fillColor(), CVNTheme::indigo());
    EXPECT_EQ(filled.textColor(), QColor(Qt::white));
    filled.setEnabled(false);
    EXPECT_EQ(filled.fillColor(), CVNTheme::grey());

    PillButton engine("Engine Active", PillButton::Style::tinted, CVNTheme::emerald());
    engine.setCheckable(true);
    const double restAlpha = engine.fillColor().alphaF();
    engine.setChecked(true);
    EXPECT_GT(engine.fillColor().alphaF(), restAlpha);
    const int plainWidth = engine.sizeHint().width();
    engine.setDot(CVNTheme::emerald());
    EXPECT_EQ(engine.sizeHint().width(), plainWidth + PillButton::kDotSize + PillButton::kSpacing);
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    layout->addWidget(&engine);
    EXPECT_TRUE(test::unnamedControls(holder).empty());
    layout->removeWidget(&engine);
    engine.setParent(nullptr);
}

TEST_F(PageKit, TheStatusLineShowsAnEmeraldCheckOrAnAmberWarningAndNothingWithoutAStatus) {
    StatusLine line;
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(&line);
    page.show();
    EXPECT_FALSE(line.isVisible());
    line.setStatus(PageStatus::success("Installed to ~/.local/bin/cvn"));
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.symbol()->name(), StatusLine::kSuccessSymbol);
    EXPECT_EQ(line.symbol()->color(), CVNTheme::emerald());
    EXPECT_EQ(line.label()->text(), "Installed to ~/.local/bin/cvn");
    line.setStatus(PageStatus::failure("Could not write the script"));
    EXPECT_EQ(line.symbol()->name(), StatusLine::kFailureSymbol);
    EXPECT_EQ(line.symbol()->color(), CVNTheme::amber());
    EXPECT_EQ(line.label()->textColor(), CVNTheme::amber());
    EXPECT_EQ(line.accessibleName(), "Could not write the script");
    line.setStatus(std::nullopt);
    EXPECT_FALSE(line.isVisible());
    layout->removeWidget(&line);
    line.setParent(nullptr);
}

TEST_F(PageKit, ThePickerShowsNoChoiceQuietlyAndTellsOnlyTheUsersPick) {
    OptionalPicker picker("Auto-Restore", "Never");
    QSignalSpy chosen(&picker, &OptionalPicker::chosen);
    picker.setItems({"1 display", "2 displays", "3 displays"});
    EXPECT_FALSE(picker.choice());
    EXPECT_EQ(picker.currentIndex(), -1);
    picker.setChoice(1);
    EXPECT_EQ(picker.choice(), 1);
    picker.setChoice(7);
    EXPECT_FALSE(picker.choice());
    picker.setChoice(2);
    picker.setItems({"one", "two", "three"});
    EXPECT_EQ(picker.choice(), 2);
    picker.setItems({"one"});
    EXPECT_FALSE(picker.choice());
    EXPECT_EQ(chosen.count(), 0);
    picker.setItems({"one", "two", "three"});
    emit picker.activated(1);  // what the popup's choice sends
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(picker.accessibleName(), "Auto-Restore");
}

// --- the long list ---

struct Item {
    Uuid id;
    std::string title;
    bool on = true;
    bool operator==(const Item&) const = default;
};

// Paints a title and two controls at the right: a switch (Space) and a trash can (Delete).
class ItemDelegate final : public RowControlsDelegate {
public:
    using RowControlsDelegate::RowControlsDelegate;
    std::vector<RowControl> controls(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QRect row = option.rect;
        return {{"toggle", QRect(row.right() - 80, row.top() + 6, 38, 22), "Enabled", QKeySequence(Qt::Key_Space)},
                {"delete", QRect(row.right() - 32, row.top() + 6, 22, 22), "Delete", QKeySequence(Qt::Key_Delete)}};
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), 34};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ColorScheme scheme = option.widget ? colorSchemeOf(*option.widget) : ColorScheme::light;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->fillPath(continuousRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 8),
                    CVNTheme::surfaceBackground(scheme));
        p->setPen(CVNTheme::primaryLabel(scheme));
        p->setFont(kitFont(13, FontWeight::medium));
        p->drawText(option.rect.adjusted(12, 0, -100, 0), Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        const auto shown = controls(option, index);
        const bool on = index.data(Qt::CheckStateRole).toBool();
        p->setPen(Qt::NoPen);
        p->setBrush(on ? CVNTheme::indigo() : withOpacity(CVNTheme::grey(), 0.45));
        p->drawRoundedRect(shown[0].rect, 11, 11);
        SymbolIcons::paint(*p, shown[1].rect, "trash", CVNTheme::secondaryLabel(scheme));
        p->restore();
    }
};

struct RowListFixture {
    ObservableList<Item> list;
    ListAdapter adapter;
    RowListView view;
    ItemDelegate delegate;
    std::vector<std::pair<std::string, std::string>> acted;  // (row id, control)

    explicit RowListFixture(std::vector<Item> items)
        : list(std::move(items)), adapter(list, [this](std::size_t row, int role) -> QVariant {
              const Item& item = list[row];
              switch (role) {
                  case Qt::DisplayRole:
                      return QString::fromStdString(item.title);
                  case Qt::CheckStateRole:
                      return item.on;
                  case Qt::AccessibleTextRole:
                      if (item.title.empty()) return {};  // a row without a name
                      return rowAccessibleText(QString::fromStdString(item.title), {item.on ? "on" : "off"});
                  case KitRoles::rowId:
                      return QString::fromStdString(item.id.string());
                  default:
                      return {};
              }
          }) {
        view.setObjectName("items");
        view.setModel(&adapter);
        view.setRowDelegate(&delegate);
        QObject::connect(&delegate, &RowControlsDelegate::controlActivated,
                         [this](const QString& id, const QString& control) {
                             acted.emplace_back(id.toStdString(), control.toStdString());
                         });
        view.resize(420, 200);
        view.show();
        QCoreApplication::processEvents();
    }
    QPoint centreOf(int row, const char* control) {
        for (const RowControl& c : view.controlsOf(adapter.index(row))) {
            if (c.name == control) return c.rect.center();
        }
        return {};
    }
};

Item item(std::string title, bool on = true) {
    return {Uuid::random(), std::move(title), on};
}

TEST_F(PageKit, ARowsControlsActOnClickAndByKeyAndNameTheRowsIdAsShownThen) {
    Item a = item("Alpha"), b = item("Beta", false), c = item("Gamma");
    RowListFixture rows({a, b, c});
    QTest::mouseClick(rows.view.viewport(), Qt::LeftButton, {}, rows.centreOf(1, "toggle"));
    QTest::mouseClick(rows.view.viewport(), Qt::LeftButton, {}, rows.centreOf(2, "delete"));
    ASSERT_EQ(rows.acted.size(), 2u);
    EXPECT_EQ(rows.acted[0], std::pair(b.id.string(), std::string("toggle")));
    EXPECT_EQ(rows.acted[1], std::pair(c.id.string(), std::string("delete")));

    // A row inserted before: the same place now shows another row, and the click names that one.
    Item x = item("Inserted");
    rows.list.insert(1, {x});
    QTest::mouseClick(rows.view.viewport(), Qt::LeftButton, {}, rows.centreOf(1, "toggle"));
    EXPECT_EQ(rows.acted.back(), std::pair(x.id.string(), std::string("toggle")));

    // Keys work the current row's controls.
    rows.acted.clear();
    rows.view.setFocus();
    rows.view.setCurrentIndex(rows.adapter.index(2));
    QTest::keyClick(&rows.view, Qt::Key_Space);
    QTest::keyClick(&rows.view, Qt::Key_Delete);
    ASSERT_EQ(rows.acted.size(), 2u);
    EXPECT_EQ(rows.acted[0], std::pair(b.id.string(), std::string("toggle")));
    EXPECT_EQ(rows.acted[1], std::pair(b.id.string(), std::string("delete")));
    // A click outside the controls only selects the row.
    rows.acted.clear();
    QTest::mouseClick(rows.view.viewport(), Qt::LeftButton, {},
                      QPoint(30, rows.view.visualRect(rows.adapter.index(0)).center().y()));
    EXPECT_TRUE(rows.acted.empty());
    EXPECT_EQ(rows.view.currentIndex().row(), 0);
}

TEST_F(PageKit, ARowSaysItsTitleWithItsStateAndItsControlsWithTheirKeys) {
    RowListFixture rows({item("Alpha"), item("Beta", false)});
    EXPECT_EQ(rows.adapter.index(0).data(Qt::AccessibleTextRole).toString(), "Alpha, on");
    EXPECT_EQ(rows.adapter.index(1).data(Qt::AccessibleTextRole).toString(), "Beta, off");
    EXPECT_EQ(RowControlsDelegate::describe(rows.view.controlsOf(rows.adapter.index(0))),
              "Enabled: Space; Delete: Del");
    EXPECT_EQ(rowAccessibleText("Beta", {"", "2 conflicts"}), "Beta, 2 conflicts");
    EXPECT_TRUE(test::unnamedControls(rows.view).empty());
    rows.list.insert(0, {item("")});
    ASSERT_EQ(test::unnamedControls(rows.view).size(), 1u);
    EXPECT_EQ(test::unnamedControls(rows.view)[0], "row 0 of 'items'");
}

// The page's rows follow the document at its next refresh, a turn after the change; a click in between acts on
// the element the row shows, found by id (and on nothing when it is gone), never on the one now at its place.
struct RowsOfTheDocument : test::PageTest {};

TEST_F(RowsOfTheDocument, AClickBetweenAChangeAndTheNextRefreshActsOnTheElementTheRowShows) {
    auto snippetItem = [](const char* title) { return SnippetItem{Uuid::random(), ";x", title, "", true}; };
    SnippetItem a = snippetItem("A"), b = snippetItem("B"), c = snippetItem("C");
    edit([&](CVNConfiguration& config) { config.snippets = {a, b, c}; });
    auto rowsOf = [&] {
        std::vector<Item> items;
        for (const SnippetItem& s : store->configuration().snippets) items.push_back({s.id, s.title, s.isEnabled});
        return items;
    };
    RowListFixture rows(rowsOf());
    ListElementEdits<SnippetItem> edits(*store, ConfigurationLists::snippets);
    QObject::connect(&rows.delegate, &RowControlsDelegate::controlActivated,
                     [&](const QString& id, const QString& control) {
                         const Uuid element = *Uuid::parse(id.toStdString());
                         if (control == "delete") edits.remove(element);
                         if (control == "toggle")
                             edits.edit(element, [](SnippetItem& s) { s.isEnabled = !s.isEnabled; });
                     });
    // Another window inserts X at the start; the page has not refreshed yet, so B's row is still drawn second.
    edit([&](CVNConfiguration& config) { config.snippets.insert(config.snippets.begin(), snippetItem("X")); });
    QTest::mouseClick(rows.view.viewport(), Qt::LeftButton, {}, rows.centreOf(1, "delete"));
    std::vector<std::string> left;
    for (const SnippetItem& s : store->configuration().snippets) left.push_back(s.title);
    EXPECT_EQ(left, (std::vector<std::string>{"X", "A", "C"}));
    // B's row, still drawn, acts on nothing now.
    QTest::mouseClick(rows.view.viewport(), Qt::LeftButton, {}, rows.centreOf(1, "toggle"));
    for (const SnippetItem& s : store->configuration().snippets) EXPECT_TRUE(s.isEnabled) << s.title;
    rows.list.assign(rowsOf());
    EXPECT_EQ(rows.list.size(), 3u);
}

// --- the scrolling page ---

class CountingPage final : public ScrollingPage {
public:
    CountingPage() : ScrollingPage("Counting"), field(new QLineEdit), card(new QWidget) {
        field->setAccessibleName("Name");
        card->setFixedHeight(60);
        addWidget(card);
        addWidget(field);
    }
    QLineEdit* field;
    QWidget* card;
    QString shown = "stored";

protected:
    void refresh() override { Quietly::setText(field, shown); }
};

TEST_F(PageKit, APageHasItsTitleAndCardsInsideMarginsOf24) {
    CountingPage page;
    page.resize(700, 500);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.titleLabel()->text(), "Counting");
    EXPECT_EQ(page.titleLabel()->geometry().topLeft(), QPoint(24, 24));
    EXPECT_EQ(page.card->geometry().left(), 24);
    EXPECT_EQ(page.card->width(), page.body()->width() - 48);
    EXPECT_EQ(page.card->geometry().top(), page.titleLabel()->geometry().bottom() + 1 + ScrollingPage::kSpacing);
    page.setTitle("Renamed");
    EXPECT_EQ(page.titleLabel()->text(), "Renamed");
}

TEST_F(PageKit, ARefreshRunsOncePerTurnHoweverManyAnnouncementsCame) {
    CountingPage page;
    for (int i = 0; i < 5; ++i) page.scheduleRefresh();
    EXPECT_EQ(page.refreshCount(), 0);
    EXPECT_TRUE(page.isRefreshPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(page.refreshCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.refreshCount(), 1);
    page.scheduleRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.refreshCount(), 2);
}

TEST_F(PageKit, TheQuietSettersTellNoOneAndLeaveAFieldBeingTyped) {
    CountingPage page;
    page.show();
    QSignalSpy edited(page.field, &QLineEdit::textEdited);
    QSignalSpy changed(page.field, &QLineEdit::textChanged);
    page.scheduleRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.field->text(), "stored");
    EXPECT_EQ(changed.count(), 0);

    // The user types; a refresh meanwhile leaves the field as typed, cursor and all.
    page.activateWindow();
    page.field->setFocus();
    ASSERT_TRUE(test::processEventsUntil([&] { return page.field->hasFocus(); }));
    QTest::keyClicks(page.field, "X");
    EXPECT_EQ(edited.count(), 1);
    const int cursor = page.field->cursorPosition();
    page.shown = "from the document";
    page.scheduleRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.field->text(), "storedX");
    EXPECT_EQ(page.field->cursorPosition(), cursor);
    page.field->clearFocus();
    page.scheduleRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.field->text(), "from the document");
    EXPECT_EQ(edited.count(), 1);

    PillButton toggle("On");
    toggle.setCheckable(true);
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    Quietly::setChecked(&toggle, true);
    EXPECT_TRUE(toggle.isChecked());
    SteppedSlider slider(0, 10, 1, 1, "Level");
    QSignalSpy moved(&slider, &SteppedSlider::valueEdited);
    Quietly::setValue(&slider, 7);
    EXPECT_EQ(slider.currentValue(), 7);
    OptionalPicker picker("Mode");
    picker.setItems({"a", "b"});
    QSignalSpy picked(&picker, &OptionalPicker::chosen);
    Quietly::setChoice(&picker, 1);
    EXPECT_EQ(picker.choice(), 1);
    EXPECT_EQ(toggled.count() + moved.count() + picked.count(), 0);
}

// --- a page made of all of them: named controls and pictures ---

struct KitSample : test::PageTest {};

TEST_F(KitSample, APageOfEveryKitControlNamesThemAllAndIsPictured) {
    ScrollingPage page("Page Kit");
    auto* grid = new QWidget;
    auto* gridLayout = new AdaptiveGridLayout(220, 12, grid);
    for (const char* title : {"Left Half", "Right Half", "Centre", "Top Half", "Bottom Half"}) {
        auto* card = new GlassCard(12, 12, false);
        card->setContent(new KitLabel(title, 13, FontWeight::semibold));
        gridLayout->addWidget(card);
    }
    page.addWidget(grid);
    auto* pills = new QWidget;
    auto* pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->addWidget(new PillButton("Save Workspace", PillButton::Style::filled));
    auto* tinted = new PillButton("Tile Now", PillButton::Style::tinted, CVNTheme::cyan());
    tinted->setSymbol("rectangle.split.3x1.fill");
    pillRow->addWidget(tinted);
    auto* dotted = new PillButton("Engine Active", PillButton::Style::tinted, CVNTheme::emerald());
    dotted->setDot(CVNTheme::emerald());
    pillRow->addWidget(dotted);
    pillRow->addWidget(new PillButton("Cancel", PillButton::Style::plain));
    pillRow->addStretch(1);
    page.addWidget(pills);
    page.addWidget(new SteppedSlider(5, 95, 5, 100, "Opacity"));
    auto* success = new StatusLine;
    success->setStatus(PageStatus::success("Installed to ~/.local/bin/cvn"));
    page.addWidget(success);
    auto* failure = new StatusLine;
    failure->setStatus(PageStatus::failure("The preset file could not be read."));
    page.addWidget(failure);
    auto* picker = new OptionalPicker("Auto-Restore", "Never");
    picker->setItems({"1 display", "2 displays"});
    page.addWidget(picker);
    RowListFixture rows({item("Signature"), item("Date", false), item("Address")});
    rows.view.setMinimumHeight(120);
    page.addWidget(&rows.view);
    page.resize(760, 700);
    page.show();
    test::settleEvents();
    EXPECT_TRUE(test::unnamedControls(page).empty()) << test::unnamedControls(page).front();
    auto* unnamed = new QLineEdit;
    page.addWidget(unnamed);
    test::settleEvents();
    ASSERT_EQ(test::unnamedControls(page).size(), 1u);
    EXPECT_NE(test::unnamedControls(page)[0].find("QLineEdit"), std::string::npos);
    delete unnamed;

    std::vector<std::string> paths = savePictures(page, "kit", "sample");
    ASSERT_EQ(paths.size(), 4u);
    for (const std::string& path : paths) EXPECT_TRUE(QImage(QString::fromStdString(path)).width() == 760) << path;
    page.column()->removeWidget(&rows.view);
    rows.view.setParent(nullptr);
}

}  // namespace
}  // namespace cvn
