#include "Corvane/Authoring/RuleListSection.hpp"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include "Corvane/App/Authoring/RuleEditorModel.hpp"
#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/Authoring/RuleEditorView.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/ListAdapter.hpp"
#include "Corvane/Kit/ProminentButton.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {
namespace {

constexpr int kSwitchWidth = 36, kSwitchHeight = 20, kButtonHeight = 22, kTrashSide = 22, kSpacing = 12;
constexpr double kNamePoints = 13, kBadgePoints = 11, kCapsulePoints = 10, kButtonPoints = 11;

const RuleListRow* rowOf(const RuleListModel& model, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= model.rows().size()) return nullptr;
    return &model.rows()[static_cast<std::size_t>(row)];
}

int textWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

QIcon symbolIcon(std::string_view symbol, QColor color) {
    return QIcon(SymbolIcons::pixmap(symbol, 14, QBrush(color)));
}

}  // namespace

// Paints a card: the surface, the switch, the name with the first conflict, the trigger badge with the first step,
// and the three buttons at the end. Geometry comes from the section's hitRect so clicks and paint agree.
class RuleListSection::CardDelegate : public QStyledItemDelegate {
public:
    explicit CardDelegate(RuleListSection& section) : QStyledItemDelegate(&section), section_(section) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kCardHeight + kCardGap};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const RuleListRow* row = rowOf(section_.model(), index.row());
        if (!row) return;
        const ColorScheme scheme = colorSchemeOf(section_);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(option.rect.adjusted(0, 0, 0, -kCardGap)).adjusted(0.5, 0.5, -0.5, -0.5);
        p->setPen(QPen(CVNTheme::borderColor(scheme), 1));
        p->setBrush(CVNTheme::surfaceBackground(scheme));
        p->drawPath(continuousRoundedRect(card, kCardRadius));
        if (option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected) {
            p->setPen(QPen(withOpacity(CVNTheme::indigo(), 0.7), 1.5));
            p->setBrush(Qt::NoBrush);
            p->drawPath(continuousRoundedRect(card.adjusted(1, 1, -1, -1), kCardRadius - 1));
        }

        // The switch.
        const QRectF toggle = section_.hitRect(index.row(), HitArea::toggle);
        p->setPen(Qt::NoPen);
        p->setBrush(row->isEnabled ? CVNTheme::indigo() : withOpacity(CVNTheme::grey(), 0.45));
        p->drawRoundedRect(toggle, toggle.height() / 2, toggle.height() / 2);
        const double knob = toggle.height() - 4;
        const double knobX = row->isEnabled ? toggle.right() - 2 - knob : toggle.left() + 2;
        p->setBrush(Qt::white);
        p->drawEllipse(QRectF(knobX, toggle.top() + 2, knob, knob));

        // The buttons at the end.
        const QColor text = CVNTheme::primaryLabel(scheme);
        const QColor secondary = CVNTheme::secondaryLabel(scheme);
        const QFont buttonFont = kitFont(kButtonPoints, FontWeight::medium);
        p->setFont(buttonFont);
        for (auto [area, label, bordered] : {std::tuple{HitArea::edit, editText(), true},
                                             std::tuple{HitArea::testRun, testRunText(), false}}) {
            const QRectF box = QRectF(section_.hitRect(index.row(), area)).adjusted(0.5, 0.5, -0.5, -0.5);
            p->setPen(QPen(CVNTheme::borderColor(scheme), 1));
            p->setBrush(bordered ? CVNTheme::canvasBackground(scheme) : withOpacity(CVNTheme::grey(), 0.16));
            p->drawRoundedRect(box, 6, 6);
            p->setPen(text);
            p->drawText(box, Qt::AlignCenter, label);
        }
        SymbolIcons::paint(*p, QRectF(section_.hitRect(index.row(), HitArea::remove)).adjusted(4, 4, -4, -4),
                           RuleListModel::kDeleteSymbol, QBrush(CVNTheme::coral()));

        // The two lines between the switch and the buttons.
        const double left = toggle.right() + kSpacing;
        const double right = section_.hitRect(index.row(), HitArea::edit).left() - kSpacing;
        const double top = card.top() + kCardPadding;
        const QFont nameFont = kitFont(kNamePoints, FontWeight::semibold);
        const QFont capsuleFont = kitFont(kCapsulePoints, FontWeight::semibold);
        const QString name = qtString(row->name);
        QString conflict = row->conflictTitle ? qtString(*row->conflictTitle) : QString();
        const int capsuleWidth = conflict.isEmpty() ? 0 : textWidth(capsuleFont, conflict) + 12 + 14 + 8;
        const double nameWidth = std::max(40.0, right - left - capsuleWidth);
        p->setFont(nameFont);
        p->setPen(text);
        const QString shownName = QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, int(nameWidth));
        const QRectF nameBox(left, top, textWidth(nameFont, shownName) + 1, 18);
        p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, shownName);
        if (!conflict.isEmpty()) {
            const double x = nameBox.right() + 8;
            const double available = right - x;
            conflict = QFontMetrics(capsuleFont).elidedText(conflict, Qt::ElideRight, int(available - 26));
            const QRectF capsule(x, top + 1, std::min(available, double(textWidth(capsuleFont, conflict) + 26)), 16);
            p->setPen(Qt::NoPen);
            p->setBrush(withOpacity(CVNTheme::amber(), 0.14));
            p->drawRoundedRect(capsule, 8, 8);
            SymbolIcons::paint(*p, QRectF(capsule.left() + 6, capsule.top() + 2, 12, 12),
                               RuleListModel::kConflictSymbol, QBrush(CVNTheme::amber()));
            p->setFont(capsuleFont);
            p->setPen(CVNTheme::amber());
            p->drawText(capsule.adjusted(20, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, conflict);
        }
        // The trigger as a key cap, then the first step.
        const QFont badgeFont = kitFont(kBadgePoints, FontWeight::medium);
        const QString trigger = qtString(row->triggerText);
        const QRectF badge(left, top + 21, textWidth(badgeFont, trigger) + 14, 19);
        p->setPen(QPen(withOpacity(CVNTheme::indigo(), 0.35), 1));
        p->setBrush(withOpacity(CVNTheme::indigo(), 0.12));
        p->drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        p->setFont(badgeFont);
        p->setPen(CVNTheme::indigo());
        p->drawText(badge, Qt::AlignCenter, trigger);
        if (row->actionText) {
            const QFont actionFont = kitFont(kBadgePoints);
            p->setFont(actionFont);
            p->setPen(secondary);
            const QRectF action(badge.right() + 6, badge.top(), std::max(0.0, right - badge.right() - 6), badge.height());
            p->drawText(action, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(actionFont).elidedText(qtString(*row->actionText), Qt::ElideRight,
                                                            int(action.width())));
        }
        p->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        const RuleListRow* row = rowOf(section_.model(), index.row());
        if (row && row->conflictTitle && event->type() == QEvent::ToolTip) {
            QToolTip::showText(event->globalPos(), qtString(row->conflictTooltip), view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    QString editText() const { return qtString(editLabel_); }
    QString testRunText() const { return qtString(testRunLabel_); }
    void setLabels(std::string edit, std::string testRun) {
        editLabel_ = std::move(edit);
        testRunLabel_ = std::move(testRun);
    }

private:
    RuleListSection& section_;
    std::string editLabel_, testRunLabel_;
};

RuleListSection::RuleListSection(RuleListModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    title_ = new KitLabel(QString(), 16, FontWeight::semibold);
    watchMe_ = new QPushButton;
    watchMe_->setFont(kitFont(12, FontWeight::medium));
    watchMe_->setIcon(symbolIcon(RuleListModel::kWatchMeSymbol, CVNTheme::coral()));
    newRule_ = new ProminentButton;
    newRule_->setIcon(symbolIcon(RuleListModel::kNewRuleSymbol, Qt::white));
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(watchMe_);
    header->addWidget(newRule_);
    column->addLayout(header);

    list_ = new QListView;
    list_->setObjectName("rules");
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    list_->setStyleSheet("QListView { background: transparent; }");
    auto* delegate = new CardDelegate(*this);
    list_->setItemDelegate(delegate);
    adapter_ = new ListAdapter(
        model_.rowChanges(),
        [this](std::size_t index, int role) -> QVariant {
            const RuleListRow& row = model_.rows()[index];
            switch (role) {
                case Qt::DisplayRole:
                case Qt::AccessibleTextRole: return qtString(row.name + ", " + row.triggerText);
                case Qt::AccessibleDescriptionRole:
                    return qtString(row.switchName + (row.isEnabled ? ": on" : ": off") + "; " + row.editName + "; " +
                                    row.testRunName + "; " + row.deleteName);
                case Qt::ToolTipRole: return row.conflictTitle ? qtString(row.conflictTooltip) : QVariant();
                default: return QVariant();
            }
        },
        this);
    list_->setModel(adapter_);
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    column->addWidget(list_);

    connect(watchMe_, &QPushButton::clicked, this, [this] { model_.watchMe(); });
    connect(newRule_, &QPushButton::clicked, this, [this] { model_.addQuickRule(); });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(adapter_, signal, this, [this] { fitHeight(); });
    connect(adapter_, &QAbstractItemModel::modelReset, this, [this] { fitHeight(); });

    changes_ = model_.observeChanges([this] { refreshTexts(); });
    refreshTexts();
    fitHeight();
}

RuleListSection::~RuleListSection() {
    if (editor_) editor_->disconnect(this);
}

void RuleListSection::refreshTexts() {
    title_->setText(qtString(model_.title()));
    watchMe_->setText(qtLabel(model_.watchMeText()));
    watchMe_->setAccessibleName(qtString(model_.watchMeText()));
    newRule_->setText(qtLabel(model_.newRuleText()));
    newRule_->setAccessibleName(qtString(model_.newRuleText()));
    list_->setAccessibleName(qtString(model_.title()));
    auto* delegate = static_cast<CardDelegate*>(list_->itemDelegate());
    delegate->setLabels(model_.editText(), model_.testRunText());
    list_->viewport()->update();
}

void RuleListSection::fitHeight() {
    const int rows = static_cast<int>(model_.rows().size());
    list_->setFixedHeight(rows * (kCardHeight + kCardGap));
}

QRect RuleListSection::hitRect(int row, HitArea area) const {
    const int width = list_->viewport()->width();
    const int top = row * (kCardHeight + kCardGap) - list_->verticalScrollBar()->value();
    const int middle = top + kCardHeight / 2;
    auto* delegate = static_cast<CardDelegate*>(list_->itemDelegate());
    const QFont font = kitFont(kButtonPoints, FontWeight::medium);
    const int trashLeft = width - kCardPadding - kTrashSide;
    const int testRunWidth = textWidth(font, delegate->testRunText()) + 16;
    const int testRunLeft = trashLeft - 8 - testRunWidth;
    const int editWidth = textWidth(font, delegate->editText()) + 16;
    const int editLeft = testRunLeft - 8 - editWidth;
    switch (area) {
        case HitArea::toggle: return {kCardPadding, middle - kSwitchHeight / 2, kSwitchWidth, kSwitchHeight};
        case HitArea::edit: return {editLeft, middle - kButtonHeight / 2, editWidth, kButtonHeight};
        case HitArea::testRun: return {testRunLeft, middle - kButtonHeight / 2, testRunWidth, kButtonHeight};
        case HitArea::remove: return {trashLeft, middle - kTrashSide / 2, kTrashSide, kTrashSide};
    }
    return {};
}

std::optional<RuleListSection::HitArea> RuleListSection::hitAt(int row, QPoint point) const {
    for (HitArea area : {HitArea::toggle, HitArea::edit, HitArea::testRun, HitArea::remove})
        if (hitRect(row, area).adjusted(-3, -3, 3, 3).contains(point)) return area;
    return std::nullopt;
}

void RuleListSection::activate(int row, HitArea area) {
    const RuleListRow* shown = rowOf(model_, row);
    if (!shown) return;
    const Uuid id = shown->id;  // the rule is found by id at the moment of the click
    switch (area) {
        case HitArea::toggle: model_.toggle(id); break;
        case HitArea::edit: openEditor(row); break;
        case HitArea::testRun: model_.testRun(id); break;
        case HitArea::remove: model_.remove(id); break;
    }
}

void RuleListSection::openEditor(int row) {
    const RuleListRow* shown = rowOf(model_, row);
    if (!shown) return;
    std::shared_ptr<RuleEditorModel> editing = model_.edit(shown->id);
    if (!editing) return;
    editor_ = new RuleEditorView(std::move(editing), this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor_, &QDialog::finished, this, [this] {
        model_.editorClosed();
        editor_ = nullptr;
    });
    editor_->open();
}

bool RuleListSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = list_->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()) {
            if (auto area = hitAt(index.row(), mouse->position().toPoint())) {
                activate(index.row(), *area);
                return true;
            }
        }
    } else if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = list_->indexAt(mouse->position().toPoint());
        const bool onArea = index.isValid() && hitAt(index.row(), mouse->position().toPoint());
        list_->viewport()->setCursor(onArea ? Qt::PointingHandCursor : Qt::ArrowCursor);
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int row = list_->currentIndex().row();
        if (row < 0) return false;
        switch (key->key()) {
            case Qt::Key_Space: activate(row, HitArea::toggle); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: activate(row, HitArea::edit); return true;
            case Qt::Key_Delete: activate(row, HitArea::remove); return true;
            case Qt::Key_R:
                if (key->modifiers() & Qt::ControlModifier) {
                    activate(row, HitArea::testRun);
                    return true;
                }
                break;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cvn
