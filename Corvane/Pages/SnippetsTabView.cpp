#include "Corvane/Pages/SnippetsTabView.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr int kSwitchWidth = 36;
constexpr int kSwitchHeight = 20;
constexpr int kTrashSide = 22;

}  // namespace

SnippetListModel::SnippetListModel(ClipboardPageModel& page, QObject* parent)
    : QAbstractListModel(parent), page_(page) {
    sync();
}

int SnippetListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant SnippetListModel::data(const QModelIndex& index, int role) const {
    const auto& snippets = page_.snippets();
    if (!index.isValid() || index.row() >= static_cast<int>(snippets.size())) return {};
    const SnippetItem& snippet = snippets[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: return qtString(snippet.title);
        case Qt::AccessibleTextRole: {
            QStringList states{qtString(snippet.trigger),
                               qtString(page_.t(snippet.isEnabled ? "clipboard.snippetOn" : "clipboard.snippetOff"))};
            if (ClipboardPageModel::isTooShortTrigger(snippet.trigger))
                states << qtString(page_.t("clipboard.shortTriggerWarning"));
            return rowAccessibleText(qtString(snippet.title), states);
        }
        case KitRoles::rowId: return qtString(snippet.id.string());
        case SnippetRoles::trigger: return qtString(snippet.trigger);
        case SnippetRoles::expansion: return qtString(snippet.expansion).replace(QLatin1Char('\n'), QLatin1Char(' '));
        case SnippetRoles::enabled: return snippet.isEnabled;
        case SnippetRoles::warning:
            return ClipboardPageModel::isTooShortTrigger(snippet.trigger)
                       ? qtString(page_.t("clipboard.shortTriggerWarning"))
                       : QString();
        default: return {};
    }
}

void SnippetListModel::sync() {
    const int rows = static_cast<int>(page_.snippets().size());
    if (rows == rows_) {
        if (rows > 0) emit dataChanged(index(0), index(rows - 1));
        return;
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

SnippetRowDelegate::SnippetRowDelegate(ClipboardPageModel& page, QObject* parent)
    : RowControlsDelegate(parent), page_(page) {}

std::vector<RowControl> SnippetRowDelegate::controls(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QRect row = option.rect;
    const QRect trash(row.right() - 10 - kTrashSide, row.center().y() - kTrashSide / 2, kTrashSide, kTrashSide);
    const QRect toggle(trash.left() - 12 - kSwitchWidth, row.center().y() - kSwitchHeight / 2, kSwitchWidth,
                       kSwitchHeight);
    return {{"toggle", toggle, qtString(page_.t("clipboard.snippetEnabled")), QKeySequence(Qt::Key_Space)},
            {"delete", trash, qtString(page_.t("clipboard.delete")), QKeySequence(Qt::Key_Delete)}};
}

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ColorScheme scheme = option.widget ? colorSchemeOf(*option.widget) : ColorScheme::light;
    const auto parts = controls(option, index);
    const QRectF box = QRectF(option.rect).adjusted(2, 2, -2, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(option.state & QStyle::State_HasFocus ? QPen(withOpacity(CVNTheme::indigo(), 0.7), 1.5)
                                                          : QPen(CVNTheme::borderColor(scheme), 1));
    painter->setBrush(withOpacity(CVNTheme::surfaceBackground(scheme), 0.6));
    painter->drawRoundedRect(box, 8, 8);

    const bool on = index.data(SnippetRoles::enabled).toBool();
    const QRectF toggle = parts[0].rect;
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? CVNTheme::indigo() : withOpacity(CVNTheme::grey(), 0.5));
    painter->drawRoundedRect(toggle, toggle.height() / 2, toggle.height() / 2);
    painter->setBrush(Qt::white);
    const double knob = toggle.height() - 4;
    painter->drawEllipse(QRectF(on ? toggle.right() - 2 - knob : toggle.left() + 2, toggle.top() + 2, knob, knob));
    SymbolIcons::paint(*painter, QRectF(parts[1].rect).adjusted(3, 3, -3, -3), "trash", QBrush(CVNTheme::coral()));

    const double left = box.left() + 12;
    const double width = toggle.left() - 12 - left;
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(CVNTheme::primaryLabel(scheme));
    const QString head = index.data(SnippetRoles::trigger).toString() + QStringLiteral("  ·  ") + index.data().toString();
    painter->drawText(QRectF(left, box.top() + 6, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(head, Qt::ElideRight, int(width)));
    font.setBold(false);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    painter->setFont(font);
    const QString warning = index.data(SnippetRoles::warning).toString();
    painter->setPen(warning.isEmpty() ? CVNTheme::secondaryLabel(scheme) : CVNTheme::amber());
    const QString line = warning.isEmpty() ? index.data(SnippetRoles::expansion).toString() : warning;
    painter->drawText(QRectF(left, box.top() + 28, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(line, Qt::ElideRight, int(width)));
    painter->restore();
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 300, kRowHeight};
}

SnippetsTabView::SnippetsTabView(ClipboardPageModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The add form in a card of its own, as the page's other parts; each snippet's row is drawn as a card.
    QVBoxLayout* form = nullptr;
    GlassCard* card = GlassCard::withColumn(&form, 10);
    card->setObjectName("snippetForm");
    hint_ = new KitLabel({}, 12, FontWeight::semibold, KitLabel::Tone::secondary);
    hint_->setWrapping(true);
    form->addWidget(hint_);
    auto* fields = new QHBoxLayout;
    trigger_ = new QLineEdit;
    trigger_->setObjectName("snippetTrigger");
    title_ = new QLineEdit;
    title_->setObjectName("snippetTitle");
    expansion_ = new QLineEdit;
    expansion_->setObjectName("snippetExpansion");
    add_ = new QPushButton;
    add_->setObjectName("addSnippet");
    connect(trigger_, &QLineEdit::textEdited, this, [this](const QString& t) { model_.newSnippetTrigger = t.toStdString(); });
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { model_.newSnippetTitle = t.toStdString(); });
    connect(expansion_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.newSnippetExpansion = t.toStdString(); });
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    connect(expansion_, &QLineEdit::returnPressed, this, [this] { add(); });
    fields->addWidget(trigger_, 1);
    fields->addWidget(title_, 1);
    fields->addWidget(expansion_, 2);
    fields->addWidget(add_);
    form->addLayout(fields);
    reason_ = new KitLabel({}, 12, FontWeight::medium, KitLabel::Tone::custom);
    reason_->setObjectName("snippetReason");
    reason_->setCustomColor(CVNTheme::amber());
    reason_->setWrapping(true);
    form->addWidget(reason_);
    column->addWidget(card);

    list_ = new RowListView;
    list_->setObjectName("snippetList");
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMinimumHeight(320);
    // On the page's own background; only the base is set, so the light and dark schemes still reach the rows.
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    listModel_ = new SnippetListModel(model_, list_);
    list_->setModel(listModel_);
    delegate_ = new SnippetRowDelegate(model_, list_);
    list_->setRowDelegate(delegate_);
    connect(delegate_, &RowControlsDelegate::controlActivated, this, [this](const QString& rowId, const QString& control) {
        const auto id = Uuid::parse(rowId.toStdString());
        if (!id) return;
        if (control == "delete") {
            model_.removeSnippet(*id);
            return;
        }
        for (const SnippetItem& snippet : model_.snippets())
            if (snippet.id == *id) model_.setSnippetEnabled(*id, !snippet.isEnabled);
    });
    column->addWidget(list_, 1);
    refresh();
}

void SnippetsTabView::add() {
    model_.addSnippet();
    refresh();
}

void SnippetsTabView::refresh() {
    hint_->setText(qtString(model_.t("clipboard.snippetHint")));
    trigger_->setPlaceholderText(qtString(model_.t("clipboard.triggerPlaceholder")));
    trigger_->setAccessibleName(qtString(model_.t("clipboard.triggerPlaceholder")));
    title_->setPlaceholderText(qtString(model_.t("clipboard.titlePlaceholder")));
    title_->setAccessibleName(qtString(model_.t("clipboard.titlePlaceholder")));
    expansion_->setPlaceholderText(qtString(model_.t("clipboard.expandedPlaceholder")));
    expansion_->setAccessibleName(qtString(model_.t("clipboard.expandedPlaceholder")));
    add_->setText(qtLabel(model_.t("clipboard.add")));
    Quietly::setText(trigger_, qtString(model_.newSnippetTrigger));
    Quietly::setText(title_, qtString(model_.newSnippetTitle));
    Quietly::setText(expansion_, qtString(model_.newSnippetExpansion));
    const auto reason = model_.formReason();
    reason_->setText(reason ? qtString(*reason) : QString());
    reason_->setVisible(reason.has_value());
    list_->setAccessibleName(qtString(model_.t("clipboard.snippets")));
    listModel_->sync();
}

}  // namespace cvn
