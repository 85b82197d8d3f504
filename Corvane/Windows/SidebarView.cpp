#include "Corvane/Windows/SidebarView.hpp"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "Corvane/App/Windows/SidebarModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ListAdapter.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

constexpr double kRowInset = 8;  // the highlight, from the list's sides
constexpr double kIconPoints = 15;
constexpr double kTitlePoints = 13;

}  // namespace

// The list takes the user's choice from clicks and keys only: rows that come and go with the mode never move the
// selection by themselves.
class SidebarView::List : public QListView {
public:
    explicit List(SidebarModel& model) : model_(model) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QModelIndex before = currentIndex();
        QListView::keyPressEvent(event);
        const QModelIndex after = currentIndex();
        if (after.isValid() && after != before)
            model_.select(static_cast<std::size_t>(after.row()));
        else if (after.isValid() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return))
            model_.select(static_cast<std::size_t>(after.row()));
    }

private:
    SidebarModel& model_;
};

class SidebarView::RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const auto* view = option.widget;
        const ColorScheme scheme = view ? colorSchemeOf(*view) : ColorScheme::light;
        const bool selected = index.data(kSelectedRole).toBool();
        const QRectF row = QRectF(option.rect).adjusted(kRowInset, 2, -kRowInset, -2);
        if (selected)
            p->fillPath(continuousRoundedRect(row, 7), withOpacity(CVNTheme::indigo(), 0.16));
        else if (option.state & QStyle::State_MouseOver)
            p->fillPath(continuousRoundedRect(row, 7), withOpacity(CVNTheme::grey(), 0.12));
        const double side = SymbolIcons::side(kIconPoints);
        const QRectF icon(row.left() + 8, row.center().y() - side / 2, side, side);
        SymbolIcons::paint(*p, icon, index.data(kSymbolRole).toString().toStdString(),
                           selected ? CVNTheme::indigo() : CVNTheme::secondaryLabel(scheme), FontWeight::medium);
        p->setFont(kitFont(kTitlePoints, selected ? FontWeight::semibold : FontWeight::medium));
        p->setPen(CVNTheme::primaryLabel(scheme));
        const QRectF title(icon.right() + 9, row.top(), row.right() - icon.right() - 13, row.height());
        const QString shown =
            QFontMetricsF(p->font()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, title.width());
        p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (option.state & QStyle::State_HasFocus && view && view->hasFocus())
            p->strokePath(continuousRoundedRect(row, 7), QPen(withOpacity(CVNTheme::indigo(), 0.6), 1.2));
        p->restore();
    }
};

// A flat button that draws a symbol and, when it has one, its text; the whole area reacts.
class SidebarView::BannerButton : public QAbstractButton {
public:
    BannerButton(std::string symbol, QColor symbolColor, double points, bool showText)
        : symbol_(std::move(symbol)), color_(symbolColor), points_(points), showText_(showText) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(showText ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const int side = SymbolIcons::side(points_);
        if (!showText_) return {side + 8, side + 8};
        const QFontMetricsF metrics(kitFont(12, FontWeight::semibold));
        return {side + 8 + static_cast<int>(metrics.horizontalAdvance(text())) + 4, std::max(side, 18) + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(*this);
        const double side = SymbolIcons::side(points_);
        const QRectF box(showText_ ? 2 : (width() - side) / 2, (height() - side) / 2, side, side);
        SymbolIcons::paint(p, box, symbol_, color_.isValid() ? color_ : CVNTheme::secondaryLabel(scheme),
                           FontWeight::bold);
        if (showText_) {
            p.setFont(kitFont(12, FontWeight::semibold));
            p.setPen(CVNTheme::primaryLabel(scheme));
            const QRectF line(box.right() + 8, 0, width() - box.right() - 8, height());
            p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(p.font()).elidedText(text(), Qt::ElideRight, line.width()));
        }
        if (hasFocus())
            p.strokePath(continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5),
                         QPen(withOpacity(CVNTheme::indigo(), 0.7), 1.2));
    }

private:
    std::string symbol_;
    QColor color_;
    double points_;
    bool showText_;
};

SidebarView::SidebarView(SidebarModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("SidebarView");
    setMinimumWidth(SidebarModel::kMinimumWidth);
    setMaximumWidth(SidebarModel::kMaximumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 12, 14, 12);
    header->setSpacing(10);
    header->addWidget(new CVNLogoView(SidebarModel::kLogoSize));
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    name_ = new KitLabel(qtString(model_.appName()), 15, FontWeight::bold);
    name_->setObjectName("name");
    badge_ = new KitLabel(QString(), 10, FontWeight::bold);
    badge_->setObjectName("modeBadge");
    badge_->setCustomColor(CVNTheme::cyan());
    names->addWidget(name_);
    names->addWidget(badge_);
    header->addLayout(names);
    header->addStretch(1);
    layout->addLayout(header);

    list_ = new List(model_);
    list_->setObjectName("sections");
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    list_->viewport()->setAutoFillBackground(false);
    list_->setMouseTracking(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setItemDelegate(new RowDelegate(list_));
    adapter_ = new ListAdapter(
        model_.rows(),
        [this](std::size_t row, int role) -> QVariant {
            const SidebarRow& shown = model_.rows()[row];
            switch (role) {
                case Qt::DisplayRole:
                case Qt::AccessibleTextRole:
                    return qtString(shown.title);
                case kSymbolRole:
                    return qtString(shown.symbol);
                case kSelectedRole:
                    return shown.isSelected;
                default:
                    return {};
            }
        },
        this);
    list_->setModel(adapter_);
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { model_.select(static_cast<std::size_t>(index.row())); });
    // Rows the mode brings or takes leave the selection where the model has it.
    connect(adapter_, &QAbstractItemModel::rowsInserted, this, [this] { refreshSelection(); });
    connect(adapter_, &QAbstractItemModel::rowsRemoved, this, [this] { refreshSelection(); });
    connect(adapter_, &QAbstractItemModel::dataChanged, this, [this] { refreshSelection(); });
    layout->addWidget(list_, 1);

    banner_ = new QWidget;
    banner_->setObjectName("permissionBanner");
    auto* bannerLayout = new QHBoxLayout(banner_);
    bannerLayout->setContentsMargins(20, 18, 18, 18);
    bannerLayout->setSpacing(6);
    bannerButton_ = new BannerButton(std::string(SidebarModel::kBannerSymbol), CVNTheme::amber(), 13, true);
    bannerButton_->setObjectName("bannerButton");
    bannerClose_ = new BannerButton(std::string(SidebarModel::kBannerCloseSymbol), QColor(), 10, false);
    bannerClose_->setObjectName("bannerClose");
    bannerLayout->addWidget(bannerButton_, 1);
    bannerLayout->addWidget(bannerClose_);
    connect(bannerButton_, &QAbstractButton::clicked, this, [this] { model_.clickBanner(); });
    connect(bannerClose_, &QAbstractButton::clicked, this, [this] { model_.closeBanner(); });
    layout->addWidget(banner_);

    changes_ = model_.observeChanges([this] { refresh(); });
    refresh();
}

SidebarView::~SidebarView() = default;

void SidebarView::refresh() {
    badge_->setText(qtString(model_.modeBadge()));
    banner_->setVisible(model_.isBannerShown());
    const QString title = qtString(model_.bannerTitle());
    bannerButton_->setText(title);
    bannerButton_->setAccessibleName(title);
    bannerClose_->setAccessibleName(qtString(model_.bannerCloseName()));
    bannerClose_->setToolTip(bannerClose_->accessibleName());
    banner_->update();
    refreshSelection();
}

void SidebarView::refreshSelection() {
    QItemSelectionModel* selection = list_->selectionModel();
    if (!selection) return;
    const QSignalBlocker quiet(selection);
    if (std::optional<std::size_t> row = model_.selectedRow()) {
        const QModelIndex index = adapter_->index(static_cast<int>(*row));
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    list_->viewport()->update();
}

QColor SidebarView::iconColor(int row) const {
    const QModelIndex index = adapter_->index(row);
    if (!index.isValid()) return {};
    return index.data(kSelectedRole).toBool() ? CVNTheme::indigo() : CVNTheme::secondaryLabel(colorSchemeOf(*this));
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(*this);
    p.fillRect(rect(), CVNTheme::surfaceBackground(scheme));
    p.fillRect(QRectF(width() - 1, 0, 1, height()), CVNTheme::borderColor(scheme));
    if (banner_->isVisible()) {
        const QRectF area = QRectF(banner_->geometry()).adjusted(10, 10, -10, -10);
        p.fillPath(continuousRoundedRect(area, 10), withOpacity(CVNTheme::amber(), 0.14));
    }
}

}  // namespace cvn
