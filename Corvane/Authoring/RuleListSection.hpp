#pragma once
// One rule list of a page, drawing its twin (Corvane/App/Authoring/RuleListModel): the header with the title,
// "Watch Me" and "New Rule", then one card per rule in a list view that paints them (no widget per row). A card's
// switch, Edit, Test Run and trash are hit areas the delegate paints and the view maps clicks to; with the keyboard
// a selected row's Space flips its switch, Return edits it, Ctrl+R test-runs it and Delete removes it. Each hit area
// has its own accessible name, read from the twin's row. The view is as tall as its cards: the page scrolls, the
// list does not.
#include <QListView>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>

#include "CVNKit/Foundation/Observers.hpp"

class QPushButton;

namespace cvn {

class KitLabel;
class ListAdapter;
class RuleEditorView;
class RuleListModel;

class RuleListSection : public QWidget {
    Q_OBJECT

public:
    enum class HitArea { toggle, edit, testRun, remove };
    // The roles of the adapter's rows beyond the display and accessible texts.
    enum Role { rowRole = Qt::UserRole + 1 };

    // Layout of a card, shared by the delegate, the hit testing and the tests.
    static constexpr int kCardHeight = 62, kCardGap = 12, kCardPadding = 12, kCardRadius = 14;

    // The model must outlive the section.
    explicit RuleListSection(RuleListModel& model, QWidget* parent = nullptr);
    ~RuleListSection() override;

    RuleListModel& model() const { return model_; }
    QListView* listView() const { return list_; }
    QPushButton* watchMeButton() const { return watchMe_; }
    QPushButton* newRuleButton() const { return newRule_; }
    KitLabel* titleLabel() const { return title_; }
    // The open editor sheet, if any.
    RuleEditorView* editor() const { return editor_; }

    // Where a hit area of a row lies, in the list view's viewport.
    QRect hitRect(int row, HitArea area) const;
    std::optional<HitArea> hitAt(int row, QPoint viewportPoint) const;
    // What a click on the area of that row does.
    void activate(int row, HitArea area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CardDelegate;
    void refreshTexts();
    void fitHeight();
    void openEditor(int row);

    RuleListModel& model_;
    KitLabel* title_;
    QPushButton* watchMe_;
    QPushButton* newRule_;
    QListView* list_;
    ListAdapter* adapter_;
    RuleEditorView* editor_ = nullptr;
    ScopedObserver changes_;
};

}  // namespace cvn
