#include "Corvane/Pages/WorkspacesTabView.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "Corvane/App/Pages/WindowSnapPageModel.hpp"
#include "Corvane/App/Pages/WorkspacesTabModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ListAdapter.hpp"
#include "Corvane/Kit/PillButton.hpp"
#include "Corvane/Kit/PopupMenus.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

namespace {

constexpr int kInset = 14;

struct RowAreas {
    QRect surface, symbol, text, picker, restore, trash;
};

RowAreas areas(const QRect& row, const QString& restoreText) {
    RowAreas a;
    // In line with the cards above, whose surfaces stand inside their shadows' margins.
    const QMargins shadow = GlassCard::shadowMargins();
    a.surface = row.adjusted(shadow.left(), 4, -shadow.right(), -4);
    const int mid = a.surface.center().y();
    a.symbol = QRect(a.surface.left() + kInset, mid - 12, 24, 24);
    a.trash = QRect(a.surface.right() - kInset - 22, mid - 11, 22, 22);
    const int restoreWidth = QFontMetrics(kitFont(12, FontWeight::semibold)).horizontalAdvance(restoreText) + 28;
    a.restore = QRect(a.trash.left() - 12 - restoreWidth, mid - PillButton::kHeight / 2, restoreWidth,
                      PillButton::kHeight);
    a.picker = QRect(a.restore.left() - 12 - WorkspaceRowDelegate::kPickerWidth, mid - 13,
                     WorkspaceRowDelegate::kPickerWidth, 26);
    a.text = QRect(a.symbol.right() + 12, a.surface.top(), a.picker.left() - 12 - a.symbol.right() - 12,
                   a.surface.height());
    return a;
}

}  // namespace

// --- the row ---

std::vector<RowControl> WorkspaceRowDelegate::controls(const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const {
    const RowAreas a = areas(option.rect, index.data(kRestoreTextRole).toString());
    return {{"autoRestore", a.picker, QString::fromUtf8(WorkspacesTabModel::kAutoRestoreLabel),
             QKeySequence(Qt::Key_Space)},
            {"restore", a.restore, index.data(kRestoreTextRole).toString(), QKeySequence(Qt::Key_Return)},
            {"delete", a.trash, index.data(Qt::ToolTipRole).toString(), QKeySequence(Qt::Key_Delete)}};
}

QSize WorkspaceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

void WorkspaceRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ColorScheme scheme = option.widget ? colorSchemeOf(*option.widget) : ColorScheme::light;
    const QString restoreText = index.data(kRestoreTextRole).toString();
    const RowAreas a = areas(option.rect, restoreText);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QPainterPath surface = continuousRoundedRect(QRectF(a.surface).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    p->fillPath(surface, CVNTheme::surfaceBackground(scheme));
    const bool current = option.state & QStyle::State_HasFocus;
    p->setPen(QPen(current ? CVNTheme::indigo() : CVNTheme::borderColor(scheme), current ? 1.5 : 1));
    p->drawPath(surface);
    SymbolIcons::paint(*p, a.symbol, WorkspacesTabModel::kRowSymbol, CVNTheme::indigo());

    const QFont nameFont = kitFont(13, FontWeight::semibold);
    const QFont lineFont = kitFont(11);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int lineHeight = QFontMetrics(lineFont).height();
    const int top = a.text.center().y() - (nameHeight + 2 + lineHeight) / 2;
    p->setFont(nameFont);
    p->setPen(CVNTheme::primaryLabel(scheme));
    p->drawText(QRect(a.text.left(), top, a.text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  a.text.width()));
    p->setFont(lineFont);
    p->setPen(CVNTheme::secondaryLabel(scheme));
    p->drawText(QRect(a.text.left(), top + nameHeight + 2, a.text.width(), lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter, index.data(kWindowsLineRole).toString());

    // The picker: its choice (nothing for a count it does not offer) and a chevron.
    const QPainterPath picker = continuousRoundedRect(QRectF(a.picker).adjusted(0.5, 0.5, -0.5, -0.5), 6);
    p->fillPath(picker, CVNTheme::canvasBackground(scheme));
    p->setPen(QPen(CVNTheme::borderColor(scheme), 1));
    p->drawPath(picker);
    p->setFont(kitFont(12));
    p->setPen(CVNTheme::primaryLabel(scheme));
    p->drawText(a.picker.adjusted(10, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(kPickerTextRole).toString());
    SymbolIcons::paint(*p, QRectF(a.picker.right() - 20, a.picker.center().y() - 6, 12, 12), "chevron.down",
                       CVNTheme::secondaryLabel(scheme));

    // Restore: a cyan pill; the trash can in the destructive colour.
    const QPainterPath restore = continuousRoundedRect(QRectF(a.restore), a.restore.height() / 2.0);
    p->fillPath(restore, CVNTheme::cyan());
    p->setFont(kitFont(12, FontWeight::semibold));
    p->setPen(Qt::white);
    p->drawText(a.restore, Qt::AlignCenter, restoreText);
    SymbolIcons::paint(*p, a.trash, "trash", CVNTheme::coral());
    p->restore();
}

// --- the tab ---

WorkspacesTabView::WorkspacesTabView(WindowSnapPageModel& page, QWidget* parent)
    : QWidget(parent), page_(page), model_(page.workspaces()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* saveContent = new QWidget;
    auto* saveRow = new QHBoxLayout(saveContent);
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveRow->setSpacing(12);
    name_ = new QLineEdit;
    name_->setObjectName("workspaceName");
    name_->setFont(kitFont(13));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        page_.setWorkspaceName(text.toStdString());
    });
    // Return in the field does nothing: saving is the button's.
    saveRow->addWidget(name_, 1, Qt::AlignVCenter);
    save_ = new PillButton({}, PillButton::Style::filled, CVNTheme::indigo());
    save_->setSymbol("camera.aperture");
    save_->setObjectName("saveWorkspace");
    connect(save_, &QAbstractButton::clicked, this, [this] { page_.saveWorkspace(); });
    saveRow->addWidget(save_, 0, Qt::AlignVCenter);
    auto* saveCard = new GlassCard(14, 14, false);
    saveCard->setObjectName("saveCard");
    saveCard->setContent(saveContent);
    column->addWidget(saveCard);

    auto* emptyContent = new QWidget;
    auto* emptyRow = new QHBoxLayout(emptyContent);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(12);
    emptyRow->addWidget(new SymbolView(WorkspacesTabModel::kEmptySymbol, 26, FontWeight::regular, CVNTheme::cyan()),
                        0, Qt::AlignVCenter);
    emptyText_ = new KitLabel({}, 12, FontWeight::regular, KitLabel::Tone::secondary);
    emptyText_->setWrapping(true);
    emptyRow->addWidget(emptyText_, 1, Qt::AlignVCenter);
    empty_ = new GlassCard(14, 14, false);
    empty_->setObjectName("workspacesEmptyCard");
    empty_->setContent(emptyContent);
    column->addWidget(empty_);

    adapter_ = new ListAdapter(
        model_.rows(),
        [this](std::size_t row, int role) -> QVariant {
            const WorkspaceSnapshot& snapshot = model_.rows()[row];
            switch (role) {
            case Qt::DisplayRole: return qtString(snapshot.name);
            case Qt::AccessibleTextRole: {
                QString name = qtString(snapshot.name);
                if (name.trimmed().isEmpty()) name = QStringLiteral("\xE2\x80\x94");
                return rowAccessibleText(name, {qtString(model_.windowsLine(snapshot))});
            }
            case Qt::ToolTipRole: return qtString(model_.deleteTitle());
            case KitRoles::rowId: return qtString(snapshot.id.string());
            case WorkspaceRowDelegate::kPickerTextRole: {
                auto item = WorkspacesTabModel::autoRestoreItem(snapshot.autoRestoreOnDisplayCount);
                const auto items = model_.autoRestoreItems();
                return item ? qtString(items[static_cast<std::size_t>(*item)]) : QString();
            }
            case WorkspaceRowDelegate::kRestoreTextRole: return qtString(model_.restoreTitle());
            case WorkspaceRowDelegate::kWindowsLineRole: return qtString(model_.windowsLine(snapshot));
            default: return {};
            }
        },
        this);
    list_ = new RowListView;
    list_->setObjectName("workspaceList");
    list_->setModel(adapter_);
    delegate_ = new WorkspaceRowDelegate(list_);
    list_->setRowDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAttribute(Qt::WA_TranslucentBackground);
    list_->viewport()->setAutoFillBackground(false);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(delegate_, &RowControlsDelegate::controlActivated, this, &WorkspacesTabView::act);
    column->addWidget(list_);
    column->addStretch(1);
    refresh();
}

WorkspacesTabView::~WorkspacesTabView() = default;

void WorkspacesTabView::act(const QString& rowId, const QString& control) {
    auto id = Uuid::parse(rowId.toStdString());
    if (!id) return;
    if (control == "autoRestore") openPicker(rowId);
    if (control == "restore") model_.restore(*id);
    if (control == "delete") model_.remove(*id);
}

void WorkspacesTabView::openPicker(const QString& rowId) {
    auto id = Uuid::parse(rowId.toStdString());
    if (!id) return;
    QRect at;
    for (int row = 0; row < adapter_->rowCount(); ++row) {
        const QModelIndex index = adapter_->index(row);
        if (index.data(KitRoles::rowId).toString() != rowId) continue;
        for (const RowControl& control : list_->controlsOf(index))
            if (control.name == "autoRestore") at = control.rect;
    }
    const WorkspaceSnapshot* snapshot = model_.row(*id);
    if (!snapshot) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName("autoRestoreMenu");
    const auto chosen = WorkspacesTabModel::autoRestoreItem(snapshot->autoRestoreOnDisplayCount);
    const auto items = model_.autoRestoreItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action = menu->addAction(qtLabel(items[i]));
        action->setCheckable(true);
        action->setChecked(chosen && *chosen == static_cast<int>(i));
        const Uuid target = *id;
        connect(action, &QAction::triggered, this,
                [this, target, i] { model_.chooseAutoRestore(target, static_cast<int>(i)); });
    }
    colourLikePage(*menu, *this);
    lastMenu_ = menu;
    connect(menu, &QObject::destroyed, this, [this, menu] {
        if (lastMenu_ == menu) lastMenu_ = nullptr;
    });
    menu->popup(list_->viewport()->mapToGlobal(at.bottomLeft()));
}

void WorkspacesTabView::refresh() {
    name_->setPlaceholderText(qtString(model_.placeholder()));
    name_->setAccessibleName(qtString(model_.placeholder()));
    Quietly::setText(name_, qtString(page_.workspaceName()));
    save_->setText(qtString(model_.saveTitle()));
    emptyText_->setText(qtString(model_.emptyText()));
    const bool empty = model_.rows().size() == 0;
    empty_->setVisible(empty);
    list_->setVisible(!empty);
    list_->setFixedHeight(static_cast<int>(model_.rows().size()) * WorkspaceRowDelegate::kRowHeight + 2);
    list_->viewport()->update();
}

}  // namespace cvn
