#include "Corvane/Windows/SmartPresetsView.hpp"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "Corvane/App/Pages/SmartPresetsPageModel.hpp"
#include "Corvane/Kit/AdaptiveGridLayout.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/StatusLine.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

std::optional<SmartPresetsPageModel::PackCard> cardOf(const SmartPresetsPageModel& model, const std::string& id) {
    for (auto& card : model.packs())
        if (card.id == id) return card;
    return std::nullopt;
}

}  // namespace

// The pack's symbol in white on a rounded square of its accent's gradient.
class PackCardView::Tile : public QWidget {
public:
    Tile() { setFixedSize(44, 44); }
    void set(QColor accent, std::string symbol) {
        accent_ = accent;
        symbol_ = std::move(symbol);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(QPointF(0, 0), QPointF(width(), height()));
        fill.setColorAt(0, accent_.lighter(115));
        fill.setColorAt(1, accent_.darker(125));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(continuousRoundedRect(QRectF(rect()), 11));
        SymbolIcons::paint(painter, QRectF(rect()).adjusted(11, 11, -11, -11), symbol_, QColor(Qt::white));
    }

private:
    QColor accent_;
    std::string symbol_;
};

PackCardView::PackCardView(SmartPresetsPageModel& model, std::string id, QWidget* parent)
    : QWidget(parent), model_(model), id_(std::move(id)) {
    setObjectName("packCard");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    card_ = GlassCard::withColumn(&column, 10);
    outer->addWidget(card_);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    tile_ = new Tile;
    top->addWidget(tile_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new KitLabel({}, 14, FontWeight::bold);
    title_->setObjectName("packTitle");
    title_->setWrapping(true);
    count_ = new KitLabel({}, 11, FontWeight::medium, KitLabel::Tone::custom);
    count_->setObjectName("packRuleCount");
    texts->addWidget(title_);
    texts->addWidget(count_);
    top->addLayout(texts, 1);
    toggle_ = new ToggleSwitch(BoolBinding{[this] {
                                               auto card = cardOf(model_, id_);
                                               return card && card->isOn;
                                           },
                                           [this](bool on) { model_.setPackOn(id_, on); }});
    toggle_->setObjectName("packSwitch");
    top->addWidget(toggle_, 0, Qt::AlignVCenter);
    column->addLayout(top);
    subtitle_ = new KitLabel({}, 12, FontWeight::regular, KitLabel::Tone::secondary);
    subtitle_->setObjectName("packSubtitle");
    subtitle_->setWrapping(true);
    column->addWidget(subtitle_);
    column->addStretch(1);
    refresh();
}

void PackCardView::refresh() {
    const auto card = cardOf(model_, id_);
    if (!card) return;
    const QColor accent = colorFromHex(card->accentHex);
    tile_->set(accent, card->symbol);
    title_->setText(qtString(card->title));
    count_->setText(qtString(card->ruleCount));
    count_->setCustomColor(accent);
    subtitle_->setText(qtString(card->subtitle));
    toggle_->setAccessibleName(qtString(card->title));
    toggle_->update();
    card_->setHighlightBorder(card->isOn);
}

SmartPresetsView::SmartPresetsView(SmartPresetsPageModel& model, QWidget* parent)
    : ScrollingPage(qtString(model.text("presets.title")), parent), model_(model), chooseFile_(&runDialog) {
    auto* header = new QWidget;
    header->setObjectName("presetsHeader");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    subtitle_ = new KitLabel({}, 13, FontWeight::regular, KitLabel::Tone::secondary);
    subtitle_->setObjectName("presetsSubtitle");
    subtitle_->setWrapping(true);
    headerRow->addWidget(subtitle_, 1, Qt::AlignVCenter);
    export_ = new PillButton({}, PillButton::Style::plain);
    export_->setObjectName("exportPreset");
    export_->setSymbol("square.and.arrow.up");
    import_ = new PillButton({}, PillButton::Style::filled, CVNTheme::indigo());
    import_->setObjectName("importPreset");
    import_->setSymbol("square.and.arrow.down");
    connect(export_, &PillButton::clicked, this, [this] {
        if (chooseFile_) model_.exportTo(chooseFile_(this, FileDialog::save));
    });
    connect(import_, &PillButton::clicked, this, [this] {
        if (chooseFile_) model_.importFrom(chooseFile_(this, FileDialog::open));
    });
    headerRow->addWidget(export_, 0, Qt::AlignVCenter);
    headerRow->addWidget(import_, 0, Qt::AlignVCenter);
    addWidget(header);

    bannerCard_ = new GlassCard(14, 12, true);
    bannerCard_->setObjectName("presetBanner");
    banner_ = new StatusLine;
    banner_->setObjectName("presetBannerLine");
    bannerCard_->setContent(banner_);
    bannerCard_->setVisible(false);
    addWidget(bannerCard_);

    note_ = new KitLabel({}, 11, FontWeight::regular, KitLabel::Tone::secondary);
    note_->setObjectName("presetsNote");
    note_->setWrapping(true);
    addWidget(note_);

    auto* packs = new QWidget;
    packs->setObjectName("packGrid");
    grid_ = new AdaptiveGridLayout(320, 16, packs);
    grid_->setContentsMargins(0, 0, 0, 0);
    for (const auto& card : model_.packs()) {
        auto* view = new PackCardView(model_, card.id);
        grid_->addWidget(view);
        cards_.push_back(view);
    }
    addWidget(packs);
    ScrollingPage::column()->addStretch(1);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

SmartPresetsView::~SmartPresetsView() = default;

std::optional<std::filesystem::path> SmartPresetsView::runDialog(QWidget* parent, FileDialog dialog) {
    QFileDialog chooser(parent);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setNameFilters({QStringLiteral("Corvane preset (*.cvnpreset)"), QStringLiteral("JSON (*.json)")});
    if (dialog == FileDialog::save) {
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setFileMode(QFileDialog::AnyFile);
        chooser.setDefaultSuffix(qtString(SmartPresetsPageModel::kFileExtension));
        chooser.selectFile(qtString(SmartPresetsPageModel::kProposedFileName));
    } else {
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = chooser.selectedFiles().constFirst();
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

void SmartPresetsView::changeEvent(QEvent* event) {
    ScrollingPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) scheduleRefresh();
}

void SmartPresetsView::refresh() {
    setTitle(qtString(model_.text("presets.title")));
    subtitle_->setText(qtString(model_.text("presets.subtitle")));
    auto name = [](PillButton* button, const QString& text) {
        button->setText(text);
        button->setAccessibleName(text);
    };
    name(export_, qtString(model_.text("presets.export")));
    name(import_, qtString(model_.text("presets.import")));
    banner_->setStatus(model_.banner());
    bannerCard_->setVisible(model_.banner().has_value());
    note_->setText(qtString(model_.text("desc.presetsNote")));
    for (PackCardView* card : cards_) card->refresh();
}

}  // namespace cvn
