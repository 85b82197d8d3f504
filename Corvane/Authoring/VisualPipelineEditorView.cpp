#include "Corvane/Authoring/VisualPipelineEditorView.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/Authoring/PipelineStepRow.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/PopupMenus.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"

namespace cvn {

VisualPipelineEditorView::VisualPipelineEditorView(PipelineEditorModel& model, QWidget* parent)
    : GlassCard(16, 14, false, parent),
      model_(model),
      titleSymbol_(
          new SymbolView(std::string(PipelineEditorModel::kTitleSymbol), 14, FontWeight::semibold, CVNTheme::indigo())),
      title_(new KitLabel(QString(), 14, FontWeight::semibold)),
      test_(new QPushButton),
      addStep_(new QPushButton),
      menu_(new QMenu(this)),
      empty_(
          new KitLabel(qtString(PipelineEditorModel::kEmptyText), 12, FontWeight::regular, KitLabel::Tone::secondary)),
      rowsLayout_(new QVBoxLayout) {
    // As tall as its rows; room beyond that is the page's.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(titleSymbol_);
    title_->setObjectName("pipelineTitle");
    header->addWidget(title_);
    header->addStretch(1);
    test_->setObjectName("testPipeline");
    test_->setFont(kitFont(13));
    test_->setIconSize({13, 13});
    connect(test_, &QPushButton::clicked, this, [this] { model_.testPipeline(); });
    header->addWidget(test_);
    addStep_->setObjectName("addStep");
    addStep_->setFont(kitFont(13));
    addStep_->setMenu(menu_);
    header->addWidget(addStep_);
    stack->addLayout(header);

    empty_->setObjectName("emptyPipeline");
    empty_->setWrapping(true);
    stack->addWidget(empty_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(12);
    stack->addLayout(rowsLayout_);
    setContent(content);

    buildMenu();
    changes_ = model_.observeChanges([this] { refresh(); });
    refresh();
    paintSymbols();
}

VisualPipelineEditorView::~VisualPipelineEditorView() {
    changes_.reset();
}

void VisualPipelineEditorView::buildMenu() {
    menu_->setObjectName("addStepMenu");
    menu_->setFont(kitFont(13));
    for (const PipelineOps::TemplateEntry& entry : model_.templates()) {
        if (!entry.isSubmenu()) {
            QAction* action = menu_->addAction(qtLabel(entry.title));
            connect(action, &QAction::triggered, this, [this, value = *entry.action] { model_.addStep(value); });
            continue;
        }
        QMenu* submenu = menu_->addMenu(qtLabel(entry.title));
        submenu->setFont(kitFont(13));
        submenu->setAccessibleName(qtString(entry.title));
        for (const PipelineOps::TemplateItem& item : entry.items) {
            QAction* action = submenu->addAction(qtLabel(item.label));
            action->setIcon(QIcon(SymbolIcons::pixmap(item.action.sfSymbol(), 16, QBrush(CVNTheme::cyan()))));
            connect(action, &QAction::triggered, this, [this, value = item.action] { model_.addStep(value); });
        }
    }
    colourLikePage(*menu_, *this);
}

PipelineStepRow* VisualPipelineEditorView::rowFor(const Uuid& stepID) const {
    auto found = byID_.find(stepID);
    return found == byID_.end() ? nullptr : found->second;
}

void VisualPipelineEditorView::refresh() {
    title_->setText(qtString(model_.title()));
    const QString testText = qtString(model_.testButtonText());
    test_->setText(testText);
    test_->setAccessibleName(testText);
    test_->setEnabled(model_.isTestEnabled());
    const QString addText = qtString(model_.addStepTitle());
    addStep_->setText(addText);
    addStep_->setAccessibleName(addText);
    menu_->setTitle(addText);
    menu_->setAccessibleName(addText);
    empty_->setVisible(model_.isEmpty());
    refreshRows();
}

void VisualPipelineEditorView::refreshRows() {
    const std::vector<PipelineEditorModel::Row> rows = model_.rows();
    std::vector<PipelineStepRow*> order;
    std::unordered_map<Uuid, PipelineStepRow*> kept;
    for (const PipelineEditorModel::Row& row : rows) {
        PipelineStepRow* widget = rowFor(row.id);
        if (widget && widget->fits(row)) {
            widget->update(row);
            byID_.erase(row.id);
        } else {
            widget = new PipelineStepRow(model_, row);
        }
        kept.emplace(row.id, widget);
        order.push_back(widget);
    }
    // The rows of steps that are gone (and rows that no longer fit their step) leave once this event is over.
    for (auto& [id, widget] : byID_) {
        rowsLayout_->removeWidget(widget);
        widget->hide();
        widget->deleteLater();
    }
    byID_ = std::move(kept);
    if (order != order_) {
        for (PipelineStepRow* widget : order) rowsLayout_->removeWidget(widget);
        for (PipelineStepRow* widget : order) rowsLayout_->addWidget(widget);
        order_ = std::move(order);
    }
}

void VisualPipelineEditorView::paintSymbols() {
    const ColorScheme scheme = colorSchemeOf(*this);
    titleSymbol_->setColor(CVNTheme::primaryLabel(scheme));
    test_->setIcon(
        QIcon(SymbolIcons::pixmap(PipelineEditorModel::kTestSymbol, 13, QBrush(CVNTheme::primaryLabel(scheme)))));
}

void VisualPipelineEditorView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) paintSymbols();
    GlassCard::changeEvent(event);
}

}  // namespace cvn
