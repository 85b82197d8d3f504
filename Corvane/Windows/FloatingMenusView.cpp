#include "Corvane/Windows/FloatingMenusView.hpp"

#include <QEvent>
#include <algorithm>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "CVNKit/Configuration/Localization.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"
#include "Corvane/App/Pages/FloatingMenusPageModel.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/FeatureDiagrams.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitButton.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

using Toggle = FloatingMenusPageModel::Toggle;

struct ToggleLook {
    Toggle toggle;
    const char* title;
    const char* subtitle;
    const char* symbol;
    QColor (*accent)();
    const char* name;
};

const ToggleLook kToggles[] = {
    {Toggle::radialMenu, "floating.radialEnable", "desc.radialToggle", "circle.grid.cross", &CVNTheme::indigo,
     "radialMenuRow"},
    {Toggle::notchDrawer, "floating.notchEnable", "desc.notchToggle", "menubar.rectangle", &CVNTheme::cyan,
     "drawerRow"},
    {Toggle::floatingWidget, "floating.widgetEnable", "desc.widgetToggle", "cpu", &CVNTheme::emerald, "widgetRow"},
    {Toggle::contextualBar, "v2.contextualBarEnable", "desc.contextualBar", "sparkles.rectangle.stack",
     &CVNTheme::cyan, "appBarRow"},
};

constexpr int kProfileNameWidth = 155;

GlassCard* card(const char* name, QVBoxLayout** column) {
    GlassCard* made = GlassCard::withColumn(column, 12);
    made->setObjectName(name);
    return made;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet("color: rgba(128,128,128,60);");
    return line;
}

// A card's label: semibold text after its symbol.
QHBoxLayout* cardLabel(const char* symbol, KitLabel* label) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, 14, FontWeight::semibold, CVNTheme::indigo()));
    row->addWidget(label);
    return row;
}

// A button of the app bar's chips: the symbol in its colour and the title, on a faint capsule.
class ChipView : public QWidget {
public:
    ChipView(const FloatingMenusPageModel::Chip& chip, QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 8, 3);
        row->setSpacing(4);
        row->addWidget(new SymbolView(chip.symbol, 10, FontWeight::regular, colorFromHex(chip.accentHex)));
        auto* title = new KitLabel(qtString(chip.title), 10, FontWeight::medium);
        title->setObjectName("chipTitle");
        row->addWidget(title);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = colorSchemeOf(*this) == ColorScheme::dark ? withOpacity(Qt::white, 0.08)
                                                                       : withOpacity(Qt::black, 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

}  // namespace

// --- a sector row ---

SectorRowView::SectorRowView(FloatingMenusPageModel& model, const Uuid& id, QWidget* parent)
    : QWidget(parent), model_(model), id_(id) {
    setObjectName("sectorRow");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 2, 0, 2);  // the dot is painted in the margin
    row->setSpacing(8);
    symbolView_ = new QWidget;
    symbolView_->setFixedSize(20, 20);
    row->addWidget(symbolView_);
    title_ = new QLineEdit;
    title_->setObjectName("sectorTitle");
    title_->setFixedWidth(150);
    title_->setFont(kitFont(12));
    title_->setPlaceholderText(qtString(FloatingMenusPageModel::kTitlePlaceholder));
    title_->setAccessibleName(qtString(model_.text("floating.sectorTitle")));
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.renameSector(id_, text.toStdString()); });
    row->addWidget(title_);
    summary_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::secondary);
    summary_->setObjectName("sectorSummary");
    row->addWidget(summary_);
    row->addStretch(1);
    delete_ = new QToolButton;
    delete_->setObjectName("deleteSector");
    delete_->setAutoRaise(true);
    delete_->setIconSize(QSize(14, 14));
    delete_->setAccessibleName(qtString(model_.text("floating.deleteSector")));
    delete_->setToolTip(delete_->accessibleName());
    connect(delete_, &QToolButton::clicked, this, [this] { model_.deleteSector(id_); });
    row->addWidget(delete_);
}

void SectorRowView::refresh(const QString& title, const std::string& symbol, const std::string& accentHex,
                            const QString& summary, bool canDelete) {
    Quietly::setText(title_, title);
    title_->setAccessibleName(qtString(model_.text("floating.sectorTitle")));
    summary_->setText(summary);
    dot_ = colorFromHex(accentHex);
    symbol_ = symbol;
    delete_->setIcon(QIcon(SymbolIcons::pixmap("trash", 14, canDelete ? QColor(0xE5, 0x48, 0x4D) : CVNTheme::grey())));
    delete_->setAccessibleName(qtString(model_.text("floating.deleteSector")));
    Quietly::setEnabled(delete_, canDelete);
    update();
}

void SectorRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect field = title_->geometry();
    const double middle = field.center().y() + 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot_);
    painter.drawEllipse(QRectF(2, middle - 6, 12, 12));
    const QRect icon = symbolView_->geometry();
    SymbolIcons::paint(painter, QRectF(icon).adjusted(2, 2, -2, -2), symbol_,
                       CVNTheme::primaryLabel(colorSchemeOf(*this)));
}

// --- the page ---

FloatingMenusView::FloatingMenusView(FloatingMenusPageModel& model, QWidget* parent)
    : ScrollingPage(qtString(model.text("nav.floatingMenus")), parent), model_(model) {
    LanguageManager& l10n = model_.languageManager();
    auto* guide = new SectionGuideCard(qtString(model_.text("nav.floatingMenus")),
                                       qtString(model_.text("desc.floatingGuide")), "circle.grid.cross.fill",
                                       CVNTheme::cyan(), [&l10n] { return new FloatingMenusDiagram(l10n); });
    guide->setObjectName("guideCard");
    guide_ = guide;
    addWidget(guide);

    auto keyed = [this](KitLabel* label, const char* key) {
        keyedLabels_.emplace_back(label, key);
        return label;
    };
    auto toggleRow = [this](const ToggleLook& look) {
        auto* row = new FeatureToggleRow({}, {}, look.symbol, look.accent(),
                                         BoolBinding{[this, t = look.toggle] { return model_.isOn(t); },
                                                     [this, t = look.toggle](bool on) { model_.setOn(t, on); }});
        row->setObjectName(look.name);
        rows_.push_back(row);
        return row;
    };
    auto header = [](QVBoxLayout* column, const char* symbol, KitLabel* label, QWidget* button) {
        QHBoxLayout* row = cardLabel(symbol, label);
        row->addStretch(1);
        if (button) row->addWidget(button, 0, Qt::AlignVCenter);
        column->addLayout(row);
    };
    auto preview = [](const char* name, PillButton::Style style, QColor accent) {
        auto* button = new PillButton({}, style, accent);
        button->setObjectName(name);
        return button;
    };

    // The radial menu.
    QVBoxLayout* column = nullptr;
    GlassCard* radial = card("radialCard", &column);
    radialPreview_ = preview("radialPreview", PillButton::Style::filled, CVNTheme::indigo());
    connect(radialPreview_, &PillButton::clicked, this, [this] { model_.previewRadialMenu(); });
    header(column, "circle.grid.cross.fill", keyed(new KitLabel({}, 13, FontWeight::semibold), "floating.radialTitle"),
           radialPreview_);
    column->addWidget(toggleRow(kToggles[0]));
    auto* shortcutRow = new QHBoxLayout;
    shortcutLabel_ = keyed(new KitLabel({}, 11), "floating.radialShortcut");
    shortcutRow->addWidget(shortcutLabel_);
    recorder_ = new ShortcutRecorderView(model_.recorder());
    recorder_->setObjectName("radialShortcut");
    shortcutRow->addWidget(recorder_);
    shortcutRow->addStretch(1);
    column->addLayout(shortcutRow);
    column->addWidget(divider());
    auto* sectorsLine = new QHBoxLayout;
    sectorsHeader_ = new KitLabel({}, 13, FontWeight::semibold);
    sectorsHeader_->setObjectName("sectorsHeader");
    sectorsLine->addWidget(sectorsHeader_);
    sectorsLine->addStretch(1);
    addSector_ = new KitButton("addSector", 11);
    connect(addSector_, &QPushButton::clicked, this, [this] { model_.addSector(); });
    sectorsLine->addWidget(addSector_);
    column->addLayout(sectorsLine);
    sectorsColumn_ = new QVBoxLayout;
    sectorsColumn_->setSpacing(4);
    column->addLayout(sectorsColumn_);
    addWidget(radial);

    // The top-edge drawer.
    GlassCard* drawer = card("drawerCard", &column);
    drawerPreview_ = preview("drawerPreview", PillButton::Style::plain, CVNTheme::indigo());
    connect(drawerPreview_, &PillButton::clicked, this, [this] { model_.previewDrawer(); });
    header(column, "menubar.rectangle", keyed(new KitLabel({}, 13, FontWeight::semibold), "floating.notchTitle"),
           drawerPreview_);
    column->addWidget(toggleRow(kToggles[1]));
    auto* delayRow = new QHBoxLayout;
    delayTitle_ = keyed(new KitLabel({}, 12), "floating.notchDelay");
    delayRow->addWidget(delayTitle_);
    delay_ = new SteppedSlider(FloatingMenusPageModel::kDelayFirst, FloatingMenusPageModel::kDelayLast,
                               FloatingMenusPageModel::kDelayStep, 1, qtString(model_.text("floating.notchDelay")));
    delay_->setObjectName("hoverDelay");
    connect(delay_, &SteppedSlider::valueEdited, this, [this](double value) { model_.setHoverDelay(value); });
    delayRow->addWidget(delay_, 1);
    delayText_ = new KitLabel({}, 11);
    delayText_->setObjectName("hoverDelayText");
    delayText_->setMonospaced(true);
    delayText_->setFixedWidth(60);
    delayRow->addWidget(delayText_);
    column->addLayout(delayRow);
    addWidget(drawer);

    // The statistics widget.
    GlassCard* widget = card("widgetCard", &column);
    header(column, "macwindow", keyed(new KitLabel({}, 13, FontWeight::semibold), "floating.widgetTitle"), nullptr);
    column->addWidget(toggleRow(kToggles[2]));
    addWidget(widget);

    // The contextual app bar.
    GlassCard* appBar = card("appBarCard", &column);
    appBarPreview_ = preview("appBarPreview", PillButton::Style::filled, CVNTheme::cyan());
    connect(appBarPreview_, &PillButton::clicked, this, [this] { model_.previewAppBar(); });
    header(column, "dock.arrow.up.rectangle",
           keyed(new KitLabel({}, 13, FontWeight::semibold), "v2.contextualBarTitle"), appBarPreview_);
    column->addWidget(toggleRow(kToggles[3]));
    column->addWidget(divider());
    column->addWidget(keyed(new KitLabel({}, 11, FontWeight::semibold, KitLabel::Tone::secondary),
                            "v2.contextualBarProfiles"));
    profilesBox_ = new QWidget;
    profilesBox_->setObjectName("profiles");
    profilesColumn_ = new QVBoxLayout(profilesBox_);
    profilesColumn_->setContentsMargins(0, 0, 0, 0);
    profilesColumn_->setSpacing(6);
    column->addWidget(profilesBox_);
    addWidget(appBar);
    ScrollingPage::column()->addStretch(1);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

FloatingMenusView::~FloatingMenusView() = default;

void FloatingMenusView::changeEvent(QEvent* event) {
    ScrollingPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) scheduleRefresh();
}

void FloatingMenusView::rebuildSectors() {
    std::vector<Uuid> ids;
    for (const auto& sector : model_.sectors()) ids.push_back(sector.id);
    if (ids == shownSectorIds_) return;
    // A row whose sector stays keeps its widget, so a field being typed in keeps its focus.
    std::vector<SectorRowView*> rows;
    for (const Uuid& id : ids) {
        auto kept = std::find_if(sectorRows_.begin(), sectorRows_.end(), [&](SectorRowView* r) { return r->id() == id; });
        if (kept != sectorRows_.end()) {
            rows.push_back(*kept);
            sectorRows_.erase(kept);
        } else {
            rows.push_back(new SectorRowView(model_, id));
        }
    }
    for (SectorRowView* gone : sectorRows_) delete gone;
    for (SectorRowView* row : rows) sectorsColumn_->removeWidget(row);
    for (SectorRowView* row : rows) sectorsColumn_->addWidget(row);
    sectorRows_ = std::move(rows);
    shownSectorIds_ = std::move(ids);
}

void FloatingMenusView::rebuildProfiles() {
    const auto profiles = model_.profiles();
    std::vector<std::string> signature;
    for (const auto& profile : profiles) {
        std::string line = profile.id.string() + "\x1f" + profile.appName;
        for (const auto& chip : profile.chips)
            line += "\x1f" + chip.title + "\x1e" + chip.symbol + "\x1e" + chip.accentHex;
        signature.push_back(std::move(line));
    }
    if (signature == shownProfiles_) return;
    shownProfiles_ = std::move(signature);
    while (QLayoutItem* item = profilesColumn_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& profile : profiles) {
        auto* row = new QWidget;
        row->setObjectName("profileRow");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // A long profile name ends in "…" within its column, whole in its tooltip and for a screen reader.
        const QString fullName = qtString(profile.appName);
        auto* name = new KitLabel(fullName, 12, FontWeight::bold);
        name->setObjectName("profileName");
        name->setFixedWidth(kProfileNameWidth);
        name->setText(name->fontMetrics().elidedText(fullName, Qt::ElideRight, kProfileNameWidth));
        name->setToolTip(fullName);
        name->setAccessibleName(fullName);
        line->addWidget(name, 0, Qt::AlignVCenter);
        auto* chips = new QWidget;
        auto* chipLine = new QHBoxLayout(chips);
        chipLine->setContentsMargins(0, 0, 0, 0);
        chipLine->setSpacing(6);
        for (const auto& chip : profile.chips) chipLine->addWidget(new ChipView(chip));
        chipLine->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setObjectName("profileChips");
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);
        // Transparent without a style sheet, which would cut the chips off the page's palette and its scheme.
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(chips);
        chips->setAutoFillBackground(false);  // setWidget fills it
        scroll->setFixedHeight(chips->sizeHint().height());
        line->addWidget(scroll, 1);
        profilesColumn_->addWidget(row);
    }
}

void FloatingMenusView::refresh() {
    setTitle(qtString(model_.text("nav.floatingMenus")));
    guide_->setTexts(qtString(model_.text("nav.floatingMenus")), qtString(model_.text("desc.floatingGuide")));
    for (auto [label, key] : keyedLabels_) label->setText(qtString(model_.text(key)));
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setTexts(qtString(model_.text(kToggles[i].title)), qtString(model_.text(kToggles[i].subtitle)));
    auto name = [](PillButton* button, const QString& text) {
        button->setText(text);
        button->setAccessibleName(text);
    };
    name(radialPreview_, qtString(model_.text("floating.radialPreview")));
    name(drawerPreview_, qtString(model_.text("floating.notchToggle")));
    name(appBarPreview_, qtString(model_.text("v2.contextualBarPreview")));

    sectorsHeader_->setText(qtString(model_.sectorsHeader()));
    addSector_->setText(qtString(model_.text("floating.addSector")));
    addSector_->setAccessibleName(addSector_->text());
    Quietly::setEnabled(addSector_, model_.canAddSector());
    rebuildSectors();
    const bool canDelete = model_.canDeleteSector();
    const auto sectors = model_.sectors();
    for (std::size_t i = 0; i < sectors.size() && i < sectorRows_.size(); ++i)
        sectorRows_[i]->refresh(qtString(sectors[i].title), sectors[i].symbol, sectors[i].accentHex,
                                qtString(sectors[i].summary), canDelete);

    delay_->setAccessibleName(qtString(model_.text("floating.notchDelay")));
    Quietly::setValue(delay_, static_cast<double>(model_.hoverDelayMs()));
    delayText_->setText(qtString(model_.hoverDelayText()));
    rebuildProfiles();
}

}  // namespace cvn
