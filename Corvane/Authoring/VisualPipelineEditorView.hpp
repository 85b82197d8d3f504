#pragma once
// The rule editor's step pipeline card, drawn from its twin (PipelineEditorModel): the title, the Test Pipeline
// button and the "+ Add Step" menu, then one row per step or the empty-state text. Rows are kept by step id across
// refreshes, so a field being typed in keeps its cursor and focus while the steps around it change.

#include <QWidget>
#include <unordered_map>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Authoring/PipelineEditorModel.hpp"
#include "Corvane/Kit/GlassCard.hpp"

class QMenu;
class QPushButton;
class QVBoxLayout;

namespace cvn {

class KitLabel;
class PipelineStepRow;
class SymbolView;

class VisualPipelineEditorView : public GlassCard {
    Q_OBJECT

public:
    // The model must outlive the view.
    explicit VisualPipelineEditorView(PipelineEditorModel& model, QWidget* parent = nullptr);
    ~VisualPipelineEditorView() override;

    KitLabel* titleLabel() const { return title_; }
    QPushButton* testButton() const { return test_; }
    QPushButton* addStepButton() const { return addStep_; }
    QMenu* addStepMenu() const { return menu_; }
    KitLabel* emptyLabel() const { return empty_; }
    // The rows in their order on the card.
    std::vector<PipelineStepRow*> rows() const { return order_; }
    PipelineStepRow* rowFor(const Uuid& stepID) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void refresh();
    void refreshRows();
    void paintSymbols();

    PipelineEditorModel& model_;
    SymbolView* titleSymbol_;
    KitLabel* title_;
    QPushButton* test_;
    QPushButton* addStep_;
    QMenu* menu_;
    KitLabel* empty_;
    QVBoxLayout* rowsLayout_;
    std::unordered_map<Uuid, PipelineStepRow*> byID_;
    std::vector<PipelineStepRow*> order_;
    ScopedObserver changes_;
};

}  // namespace cvn
