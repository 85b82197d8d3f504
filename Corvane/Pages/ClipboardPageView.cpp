#include "Corvane/Pages/ClipboardPageView.hpp"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/FeatureDiagrams.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/HelpComponents.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Pages/ClipboardHistoryList.hpp"
#include "Corvane/Pages/SnippetsTabView.hpp"

namespace cvn {

namespace {

class Swatch : public QWidget {
public:
    explicit Swatch(QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(ClipboardPageView::kSwatchSide, ClipboardPageView::kSwatchSide);
    }
    void setColor(QColor color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(CVNTheme::borderColor(colorSchemeOf(*this)), 1));
        painter.setBrush(color_);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor color_;
};

QPushButton* iconButton(const char* name) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(30, 30);
    return button;
}

}  // namespace

ClipboardPageView::ClipboardPageView(ClipboardPageModel& model, QWidget* parent)
    : ScrollingPage(qtString(model.t("nav.clipboard")), parent), model_(model), clock_(new QTimer(this)) {
    tabs_ = new SegmentedControl({qtString(model_.t("clipboard.history")), qtString(model_.t("clipboard.snippets"))});
    tabs_->setObjectName("clipboardTabs");
    connect(tabs_, &SegmentedControl::segmentChosen, this,
            [this](int index) { model_.setTab(index == 1 ? ClipboardTab::snippets : ClipboardTab::history); });
    auto* tabLine = new QHBoxLayout;
    tabLine->addWidget(tabs_);
    tabLine->addStretch(1);
    column()->addLayout(tabLine);

    stack_ = new QStackedWidget;
    auto* history = new QWidget;
    auto* historyColumn = new QVBoxLayout(history);
    historyColumn->setContentsMargins(0, 0, 0, 0);
    historyColumn->setSpacing(kSpacing);
    guide_ = new SectionGuideCard(qtString(model_.t("nav.clipboard")), qtString(model_.t("desc.clipboardGuide")),
                                  "doc.on.clipboard.fill", CVNTheme::amber(), [this]() -> QWidget* {
                                      return new ClipboardFlowDiagram(model_.languageManager());
                                  });
    guide_->setObjectName("clipboardGuide");
    for (KitLabel* label : guide_->textColumn()->findChildren<KitLabel*>())
        if (label != guide_->subtitleLabel()) guideTitle_ = label;
    historyColumn->addWidget(guide_);
    historyColumn->addWidget(makeBarCard());
    historyColumn->addWidget(makeHistory(), 1);
    stack_->addWidget(history);
    snippetsTab_ = new SnippetsTabView(model_);
    snippetsTab_->setObjectName("snippetsTab");
    stack_->addWidget(snippetsTab_);
    addWidget(stack_, 1);

    clock_->setInterval(kRelativeTimeMs);
    connect(clock_, &QTimer::timeout, this, [this] { listModel_->repaintAll(); });
    clock_->start();
    observer_ = model_.observe([this] { scheduleRefresh(); });
    refresh();
}

ClipboardPageView::~ClipboardPageView() = default;

QWidget* ClipboardPageView::makeBarCard() {
    QVBoxLayout* col = nullptr;
    GlassCard* made = GlassCard::withColumn(&col, 10);
    made->setObjectName("selectionBarCard");
    barToggle_ = new FeatureToggleRow(qtString(model_.t("v2.selectionBarTitle")), {}, std::string("text.cursor"),
                                      CVNTheme::indigo(),
                                      BoolBinding{[this] { return model_.barEnabled(); },
                                                  [this](bool on) { model_.setBarEnabled(on); }});
    barToggle_->setObjectName("selectionBarToggle");
    col->addWidget(barToggle_);
    actionRow_ = new QWidget;
    auto* row = new QGridLayout(actionRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    constexpr int kColumns = 5;
    for (const auto& pill : model_.actionPills()) {
        auto* button = new PillButton(qtString(pill.title), PillButton::Style::plain);
        button->setSymbol(pill.symbol);
        button->setCheckable(true);
        const auto action = pill.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] { model_.toggleAction(action); });
        const int at = static_cast<int>(actionPills_.size());
        actionPills_.push_back(button);
        row->addWidget(button, at / kColumns, at % kColumns);
    }
    row->setColumnStretch(kColumns, 1);
    col->addWidget(actionRow_);
    return made;
}

QWidget* ClipboardPageView::makeHistory() {
    QVBoxLayout* col = nullptr;
    GlassCard* made = GlassCard::withColumn(&col, 10);
    made->setObjectName("historyCard");

    search_ = new QLineEdit;
    search_->setObjectName("clipboardSearch");
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.setSearchQuery(text.toStdString());
    });
    col->addWidget(search_);

    filterRow_ = new QWidget;
    auto* pills = new QHBoxLayout(filterRow_);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(6);
    const auto pillModels = model_.filterPills();
    for (std::size_t i = 0; i < pillModels.size(); ++i) {
        auto* button = new PillButton(qtString(pillModels[i].title), PillButton::Style::plain);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            const auto now = model_.filterPills();
            if (i < now.size()) model_.press(now[i]);
        });
        filterPills_.push_back(button);
        pills->addWidget(button);
    }
    pills->addStretch(1);
    clear_ = new QPushButton;
    clear_->setObjectName("clearUnpinned");
    connect(clear_, &QPushButton::clicked, this, [this] { model_.clearUnpinned(); });
    pills->addWidget(clear_);
    col->addWidget(filterRow_);

    auto* split = new QHBoxLayout;
    split->setSpacing(kSpacing);
    auto* listColumn = new QVBoxLayout;
    list_ = new QListView;
    list_->setObjectName("clipboardHistory");
    list_->setMinimumHeight(360);
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    listModel_ = new ClipboardHistoryListModel(model_, list_);
    list_->setModel(listModel_);
    list_->setItemDelegate(new ClipboardHistoryDelegate(list_));
    auto select = [this](const QModelIndex& index) {
        if (index.isValid()) model_.select(Uuid::parse(index.data(HistoryRoles::id).toString().toStdString()));
    };
    connect(list_, &QListView::clicked, this, select);
    connect(list_, &QListView::activated, this, select);
    listColumn->addWidget(list_, 1);
    empty_ = new KitLabel({}, 13, FontWeight::regular, KitLabel::Tone::secondary);
    empty_->setObjectName("clipboardEmpty");
    empty_->setWrapping(true);
    empty_->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(empty_);
    split->addLayout(listColumn, 3);

    auto* detail = new QWidget;
    detail->setObjectName("clipboardDetail");
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    auto* actions = new QHBoxLayout;
    kindLine_ = new KitLabel({}, 12, FontWeight::semibold, KitLabel::Tone::secondary);
    actions->addWidget(kindLine_);
    actions->addStretch(1);
    pin_ = iconButton("pinEntry");
    connect(pin_, &QPushButton::clicked, this, [this] { model_.togglePin(); });
    delete_ = iconButton("deleteEntry");
    connect(delete_, &QPushButton::clicked, this, [this] { model_.deleteShown(); });
    actions->addWidget(pin_);
    actions->addWidget(delete_);
    detailColumn->addLayout(actions);

    detailStack_ = new QStackedWidget;
    detailText_ = new QPlainTextEdit;
    detailText_->setObjectName("detailText");
    detailText_->setReadOnly(true);
    detailText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = detailText_->font();
    mono.setFamily("monospace");
    mono.setStyleHint(QFont::Monospace);
    detailText_->setFont(mono);
    detailStack_->addWidget(detailText_);
    detailImage_ = new QLabel;
    detailImage_->setObjectName("detailImage");
    detailImage_->setAlignment(Qt::AlignCenter);
    detailStack_->addWidget(detailImage_);
    auto* colour = new QWidget;
    auto* colourColumn = new QVBoxLayout(colour);
    swatch_ = new Swatch;
    swatch_->setObjectName("detailSwatch");
    hex_ = new KitLabel({}, 15, FontWeight::semibold);
    hex_->setMonospaced(true);
    hex_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    colourColumn->addWidget(swatch_, 0, Qt::AlignHCenter);
    colourColumn->addWidget(hex_, 0, Qt::AlignHCenter);
    colourColumn->addStretch(1);
    detailStack_->addWidget(colour);
    detailColumn->addWidget(detailStack_, 1);

    auto* buttons = new QHBoxLayout;
    paste_ = new QPushButton;
    paste_->setObjectName("pasteEntry");
    connect(paste_, &QPushButton::clicked, this, [this] { model_.paste(false); });
    pastePlain_ = new QPushButton;
    pastePlain_->setObjectName("pastePlain");
    connect(pastePlain_, &QPushButton::clicked, this, [this] { model_.paste(true); });
    transform_ = new QPushButton;
    transform_->setObjectName("transformEntry");
    connect(transform_, &QPushButton::clicked, this, [this] { showTransformMenu(); });
    buttons->addWidget(paste_);
    buttons->addWidget(pastePlain_);
    buttons->addWidget(transform_);
    buttons->addStretch(1);
    detailColumn->addLayout(buttons);
    split->addWidget(detail, 2);
    col->addLayout(split, 1);
    return made;
}

void ClipboardPageView::showTransformMenu() {
    QMenu menu(this);
    menu.setObjectName("transformMenu");
    for (const auto& item : model_.transformMenu()) {
        const auto kind = item.transform;
        menu.addAction(qtLabel(item.title), this, [this, kind] { model_.transformAndCopy(kind); });
    }
    if (!menu.isEmpty()) menu.exec(transform_->mapToGlobal(QPoint(0, transform_->height())));
}

void ClipboardPageView::refresh() {
    setTitle(qtString(model_.t("nav.clipboard")));
    tabs_->setSegmentTexts({qtString(model_.t("clipboard.history")), qtString(model_.t("clipboard.snippets"))});
    tabs_->setAccessibleName(qtString(model_.t("nav.clipboard")));
    if (guideTitle_) guideTitle_->setText(qtString(model_.t("nav.clipboard")));
    guide_->subtitleLabel()->setText(qtString(model_.t("desc.clipboardGuide")));
    tabs_->setCurrentIndex(model_.tab() == ClipboardTab::snippets ? 1 : 0);
    stack_->setCurrentIndex(model_.tab() == ClipboardTab::snippets ? 1 : 0);
    barToggle_->toggle()->setAccessibleName(qtString(model_.t("v2.selectionBarTitle")));
    // The row's one label is its title (it has no explanation line here).
    for (KitLabel* label : barToggle_->textColumn()->findChildren<KitLabel*>())
        if (!label->text().isEmpty()) label->setText(qtString(model_.t("v2.selectionBarTitle")));
    barToggle_->toggle()->update();
    search_->setPlaceholderText(qtString(model_.t("clipboard.searchPlaceholder")));
    search_->setAccessibleName(qtString(model_.t("clipboard.searchPlaceholder")));
    Quietly::setText(search_, qtString(model_.searchQuery()));
    clear_->setText(qtLabel(model_.t("clipboard.clearUnpinned")));
    paste_->setText(qtLabel(model_.t("clipboard.paste")));
    pastePlain_->setText(qtLabel(model_.t("clipboard.pastePlain")));
    transform_->setText(qtLabel(model_.t("clipboard.transform")));
    delete_->setAccessibleName(qtString(model_.t("clipboard.delete")));
    delete_->setIcon(QIcon(SymbolIcons::pixmap("trash", 16, QBrush(CVNTheme::coral()))));
    refreshPills();
    snippetsTab_->refresh();
    listModel_->sync();
    const bool hasRows = model_.entryCount() > 0;
    list_->setVisible(hasRows || !model_.hasLoaded());
    empty_->setText(qtString(model_.t("clipboard.empty")));
    empty_->setVisible(!hasRows && model_.hasLoaded());
    refreshDetail();
}

void ClipboardPageView::refreshPills() {
    const auto filters = model_.filterPills();
    for (std::size_t i = 0; i < filters.size() && i < filterPills_.size(); ++i) {
        filterPills_[i]->setText(qtString(filters[i].title));
        filterPills_[i]->setAccessibleName(qtString(filters[i].title));
        Quietly::setChecked(filterPills_[i], filters[i].isActive);
    }
    const auto actions = model_.actionPills();
    for (std::size_t i = 0; i < actions.size() && i < actionPills_.size(); ++i) {
        actionPills_[i]->setText(qtString(actions[i].title));
        actionPills_[i]->setAccessibleName(qtString(actions[i].title));
        Quietly::setChecked(actionPills_[i], actions[i].isOn);
    }
    actionRow_->setVisible(model_.barEnabled());
}

void ClipboardPageView::refreshDetail() {
    const auto shown = model_.shownRow();
    for (QWidget* widget : {static_cast<QWidget*>(pin_), static_cast<QWidget*>(delete_),
                            static_cast<QWidget*>(paste_), static_cast<QWidget*>(pastePlain_),
                            static_cast<QWidget*>(detailStack_), static_cast<QWidget*>(kindLine_)})
        widget->setVisible(shown.has_value());
    transform_->setVisible(shown && shown->offersTransforms);
    if (!shown) return;
    kindLine_->setText(qtString(shown->kindName));
    const bool pinned = shown->isPinned;
    pin_->setIcon(QIcon(SymbolIcons::pixmap(pinned ? "pin.slash.fill" : "pin.fill", 16, QBrush(CVNTheme::amber()))));
    pin_->setProperty("symbol", QString::fromLatin1(pinned ? "pin.slash.fill" : "pin.fill"));
    pin_->setAccessibleName(
        qtString(model_.t(pinned ? "clipboard.unpin" : "clipboard.pin")));
    if (shown->isImage && shown->imagePath) {
        QPixmap image(qtString(*shown->imagePath));
        if (!image.isNull() && image.height() > kImageHeight) image = image.scaledToHeight(kImageHeight, Qt::SmoothTransformation);
        detailImage_->setPixmap(image);
        detailImage_->setAccessibleName(qtString(shown->text));
        detailStack_->setCurrentWidget(detailImage_);
    } else if (shown->isColor) {
        static_cast<Swatch*>(swatch_)->setColor(colorFromHex(shown->swatchHex));
        swatch_->setAccessibleName(qtString(shown->swatchHex));
        hex_->setText(qtString(shown->swatchHex));
        detailStack_->setCurrentWidget(swatch_->parentWidget());
    } else {
        if (detailText_->toPlainText() != qtString(shown->text)) detailText_->setPlainText(qtString(shown->text));
        detailText_->setAccessibleName(qtString(shown->kindName));
        detailStack_->setCurrentWidget(detailText_);
    }
}

void ClipboardPageView::changeEvent(QEvent* event) {
    ScrollingPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) scheduleRefresh();
}

}  // namespace cvn
