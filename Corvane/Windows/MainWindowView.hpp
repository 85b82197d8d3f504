#pragma once
// The main window: "Corvane", identifier "main", 1080 × 700 by default and at least 940 × 620. While the selected
// section is the trackpad-and-mouse, keyboard or automations one it shows that rule page, built anew when the
// section changes; otherwise, until the other pages come, it shows the lines of its model (the program's name and its state: engine, event tap, permissions, the start's
// notices), drawn anew at
// each of the model's notices, and its "Quit Corvane" button (Ctrl+Q). Closing it hides it and the program goes on
// in the tray; without a tray closing it quits (the model decides).
#include <QWidget>
#include <optional>

#include "CVNKit/Foundation/Observers.hpp"

class QCloseEvent;
class QLabel;
class QPushButton;

namespace cvn {

class MainWindowModel;
class RulePageView;
enum class AuthoringPage;

class MainWindowView : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the window.
    explicit MainWindowView(MainWindowModel& model, QWidget* parent = nullptr);

    // The window the open-main-window action brings forward: the first top-level window titled "Corvane", or
    // else identified "main", in the application's window order; none makes nothing.
    static QWidget* findMainWindow();
    // Brings that window forward; false when there is none.
    static bool openMainWindow();

    // The rule page shown, if any.
    RulePageView* page() const { return page_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void showPage();

    MainWindowModel& model_;
    QLabel* name_ = nullptr;
    QLabel* engine_ = nullptr;
    QLabel* tap_ = nullptr;
    QLabel* permissions_ = nullptr;
    QLabel* notices_ = nullptr;
    QPushButton* quit_ = nullptr;
    QWidget* lines_ = nullptr;
    RulePageView* page_ = nullptr;
    std::optional<AuthoringPage> shownPage_;
    ScopedObserver changes_;
};

}  // namespace cvn
