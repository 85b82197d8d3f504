#include "Corvane/Panels/QuickPaletteView.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ListAdapter.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/PaletteRowDelegate.hpp"

namespace cvn {

namespace {

constexpr double kStroke = 1.2, kStrokeOpacity = 0.45, kFieldPoints = 16, kClosePoints = 15;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// A hairline between the header, the list and the footer, in the scheme's border colour.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), CVNTheme::borderColor(colorSchemeOf(*this)));
    }
};

}  // namespace

QuickPaletteView::QuickPaletteView(QuickPalette& palette, PanelWindowSystem& windowSystem, PanelStack& stack)
    : FloatingPanel(palette.panel(), windowSystem, stack,
                    {.type = PanelWindowType::utility, .input = Input::drawnArea, .takesKeys = true}),
      palette_(palette),
      filter_(*this) {
    setObjectName("corvane-quick-palette");
    build();
    palette_.setLocalEvents(&filter_);
    paletteObserver_ = palette_.observe([this](PaletteChange change) { paletteChanged(change); });
    refreshTexts();
    refreshColors();
}

QuickPaletteView::~QuickPaletteView() {
    palette_.setLocalEvents(nullptr);
}

void QuickPaletteView::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 16, 14);
    headerRow->setSpacing(12);
    auto* logo = new CVNLogoView(26, header);
    logo->setAccessibleName("Corvane");
    field_ = new QLineEdit(header);
    field_->setObjectName("palette-search");
    field_->setFrame(false);
    field_->setFont(kitFont(kFieldPoints));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    field_->installEventFilter(this);
    close_ = new QToolButton(header);
    close_->setObjectName("palette-close");
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet("QToolButton { border: none; background: transparent; padding: 0; }");
    escape_ = new KeycapBadge("Esc", false, header);
    escape_->setAccessibleName("Esc");
    headerRow->addWidget(logo);
    headerRow->addWidget(field_, 1);
    headerRow->addWidget(close_);
    headerRow->addWidget(escape_);
    root->addWidget(header);
    root->addWidget(new Divider(this));

    // The list's padding of 8 is its frame of 6 and the rows' own 2 on every side, which also makes the 4 between
    // rows.
    auto* listFrame = new QWidget(this);
    auto* listBox = new QVBoxLayout(listFrame);
    listBox->setContentsMargins(6, 6, 6, 6);
    list_ = new QListView(listFrame);
    list_->setObjectName("palette-results");
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(true);
    list_->setSpacing(PaletteRowDelegate::kSpacing / 2);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    // A slim indicator over the rows' right edge rather than a full scroll bar.
    list_->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128, 128, 128, 110); border-radius: 3px; min-height: 28px;"
        " margin: 0 1px 0 1px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
    model_ = new ListAdapter(
        palette_.resultChanges(),
        [this](std::size_t row, int role) -> QVariant {
            const QuickPaletteItem& item = palette_.results()[row];
            if (role == Qt::DisplayRole) return qtext(item.title);
            if (role == Qt::AccessibleTextRole) return qtext(item.title + ", " + item.subtitle);
            if (role == Qt::AccessibleDescriptionRole) return qtext(item.badge.value_or(""));
            return {};
        },
        this);
    delegate_ = new PaletteRowDelegate(palette_, this);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    listBox->addWidget(list_);
    root->addWidget(listFrame, 1);
    root->addWidget(new Divider(this));

    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(14, 8, 14, 8);
    hints_ = new KitLabel("", 11, FontWeight::regular, KitLabel::Tone::secondary, footer);
    count_ = new KitLabel("", 11, FontWeight::regular, KitLabel::Tone::secondary, footer);
    hints_->setObjectName("palette-hints");
    count_->setMonospaced(true);
    count_->setObjectName("palette-count");
    footerRow->addWidget(hints_);
    footerRow->addStretch(1);
    footerRow->addWidget(count_);
    root->addWidget(footer);

    connect(close_, &QToolButton::clicked, this, [this] { palette_.closeWithButton(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) palette_.runRow(static_cast<std::size_t>(index.row()), altHeld());
    });
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        palette_.setQuery(text.toStdString());
    });
}

bool QuickPaletteView::altHeld() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void QuickPaletteView::paletteChanged(PaletteChange change) {
    switch (change) {
        case PaletteChange::shown: {
            const QSignalBlocker quiet(field_);
            field_->clear();
            refreshTexts();
            field_->setFocus(Qt::OtherFocusReason);
            list_->scrollToTop();
            followSelection();
            return;
        }
        case PaletteChange::results:
            count_->setText(qtext(palette_.texts().count));
            count_->setAccessibleName(count_->text());
            followSelection();
            return;
        case PaletteChange::selection:
            followSelection();
            return;
    }
}

void QuickPaletteView::followSelection() {
    list_->viewport()->update();
    if (palette_.results().size() == 0) return;
    list_->scrollTo(model_->index(static_cast<int>(palette_.selectedIndex())), QAbstractItemView::PositionAtCenter);
}

void QuickPaletteView::refreshTexts() {
    const QuickPalette::Texts texts = palette_.texts();
    field_->setPlaceholderText(qtext(texts.placeholder));
    field_->setAccessibleName(qtext(texts.placeholder));
    close_->setAccessibleName(qtext(texts.closeName));
    close_->setToolTip(qtext(texts.closeName));
    list_->setAccessibleName(qtext(texts.listName));
    hints_->setText(qtext(texts.footer));
    hints_->setAccessibleName(hints_->text());
    count_->setText(qtext(texts.count));
    count_->setAccessibleName(count_->text());
    // The footer's width follows the language now, not at the next pass of the event loop, so the first paint
    // after a change of language does not cut the new hint at the old one's width.
    if (QLayout* footerRow = hints_->parentWidget()->layout()) footerRow->activate();
}

void QuickPaletteView::refreshColors() {
    const ColorScheme scheme = colorSchemeOf(*this);
    QPalette colors = field_->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, CVNTheme::primaryLabel(scheme));
    colors.setColor(QPalette::PlaceholderText, CVNTheme::secondaryLabel(scheme));
    colors.setColor(QPalette::Highlight, withOpacity(CVNTheme::indigo(), 0.35));
    field_->setPalette(colors);
    const int side = SymbolIcons::side(kClosePoints);
    close_->setIcon(QIcon(SymbolIcons::pixmap("xmark.circle.fill", side, CVNTheme::secondaryLabel(scheme),
                                              SymbolTint::given, devicePixelRatioF())));
    close_->setIconSize(QSize(side, side));
}

void QuickPaletteView::changeEvent(QEvent* event) {
    FloatingPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshColors();
}

bool QuickPaletteView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress) return FloatingPanel::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Down:
            palette_.moveDown();
            return true;
        case Qt::Key_Up:
            palette_.moveUp();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            palette_.runSelected(altHeld());
            return true;
        case Qt::Key_Escape:
            // Only while no watcher takes it first.
            palette_.closeWithButton();
            return true;
        default:
            return FloatingPanel::eventFilter(watched, event);
    }
}

void QuickPaletteView::paintPanel(QPainter& painter, const Look& look) const {
    paintPanelCard(painter, QRectF(rect()), look, kRadius, kStroke, kStrokeOpacity);
}

}  // namespace cvn
