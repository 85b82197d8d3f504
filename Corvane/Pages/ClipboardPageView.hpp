#pragma once
// The clipboard page: draws ClipboardPageModel. The History tab holds the selection bar's card, the search field,
// the filter pills, the history list (model/view, read a page at a time as it scrolls) and the detail pane of the
// entry shown (image, colour swatch or selectable text) with its actions; the rows' times are redrawn every 30 s.

#include <QString>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace cvn {

class ClipboardHistoryListModel;
class ClipboardPageModel;
class FeatureToggleRow;
class KitLabel;
class PillButton;
class SectionGuideCard;
class SegmentedControl;
class SnippetsTabView;

class ClipboardPageView : public ScrollingPage {
    Q_OBJECT

public:
    static constexpr int kRelativeTimeMs = 30'000;
    static constexpr int kImageHeight = 240;
    static constexpr int kSwatchSide = 96;

    explicit ClipboardPageView(ClipboardPageModel& model, QWidget* parent = nullptr);
    ~ClipboardPageView() override;

    SegmentedControl* tabs() const { return tabs_; }
    QLineEdit* searchField() const { return search_; }
    const std::vector<PillButton*>& filterPills() const { return filterPills_; }
    const std::vector<PillButton*>& actionPills() const { return actionPills_; }
    QListView* historyList() const { return list_; }
    ClipboardHistoryListModel* historyModel() const { return listModel_; }
    KitLabel* emptyLabel() const { return empty_; }
    QPlainTextEdit* detailText() const { return detailText_; }
    QLabel* detailImage() const { return detailImage_; }
    QWidget* detailSwatch() const { return swatch_; }
    KitLabel* detailHex() const { return hex_; }
    QPushButton* pinButton() const { return pin_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* pasteButton() const { return paste_; }
    QPushButton* transformButton() const { return transform_; }
    QPushButton* clearButton() const { return clear_; }
    QTimer* relativeTimeTimer() const { return clock_; }
    SnippetsTabView* snippetsTab() const { return snippetsTab_; }
    SectionGuideCard* guideCard() const { return guide_; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeBarCard();
    QWidget* makeHistory();
    void refreshPills();
    void refreshDetail();
    void showTransformMenu();

    ClipboardPageModel& model_;
    SegmentedControl* tabs_;
    QStackedWidget* stack_;
    SectionGuideCard* guide_ = nullptr;
    KitLabel* guideTitle_ = nullptr;
    FeatureToggleRow* barToggle_ = nullptr;
    QWidget* actionRow_ = nullptr;
    std::vector<PillButton*> actionPills_;
    QLineEdit* search_ = nullptr;
    QWidget* filterRow_ = nullptr;
    std::vector<PillButton*> filterPills_;
    QListView* list_ = nullptr;
    ClipboardHistoryListModel* listModel_ = nullptr;
    KitLabel* empty_ = nullptr;
    QStackedWidget* detailStack_ = nullptr;
    QPlainTextEdit* detailText_ = nullptr;
    QLabel* detailImage_ = nullptr;
    QWidget* swatch_ = nullptr;
    KitLabel* hex_ = nullptr;
    KitLabel* kindLine_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* pastePlain_ = nullptr;
    QPushButton* transform_ = nullptr;
    QPushButton* pin_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* clear_ = nullptr;
    SnippetsTabView* snippetsTab_ = nullptr;
    QTimer* clock_;
    ScopedObserver observer_;
};

}  // namespace cvn
