#pragma once
// The main window: "Corvane", identifier "main", 1080 × 700 by default and at least 940 × 620. A split view: the
// sidebar (215 to 265 wide, 235 at first) beside the detail column, which holds the top row (language, mode,
// engine), the start's notices while there are any, the page of the selected section over the canvas colour, and
// a status line with the tap and the permissions beside "Quit Corvane" (Ctrl+Q).
//
// The router builds a fresh page for each selection and deletes the one before, so a page's own state starts anew
// each time its section comes back; a section whose page is still to come shows a stand-in with its title. The
// window presents the sheets while their flags are raised (onboarding before Watch Me), and every way a sheet
// closes lowers its flag. Light or dark follows the desktop's appearance when the window is made and at every show.
// Closing the window hides it and the program goes on in the tray; without a tray closing it quits (the model
// decides). Nothing here syncs: the state follows the store by itself.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/SidebarSection.hpp"
#include "Corvane/App/Windows/MainWindowModel.hpp"

class QCloseEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class QSplitter;
class QVBoxLayout;

namespace cvn {

class MainWindowTopRow;
class SidebarModel;
class SidebarView;

class MainWindowView : public QWidget {
    Q_OBJECT

public:
    // The model (and the state it holds) must outlive the window.
    explicit MainWindowView(MainWindowModel& model, QWidget* parent = nullptr);
    ~MainWindowView() override;

    // The window the open-main-window action brings forward: the first top-level window titled "Corvane", or
    // else identified "main", in the application's window order; none makes nothing.
    static QWidget* findMainWindow();
    // Brings that window forward; false when there is none.
    static bool openMainWindow();

    SidebarView* sidebar() const { return sidebar_; }
    MainWindowTopRow* topRow() const { return topRow_; }
    QSplitter* splitter() const { return splitter_; }
    // The page shown now and the section it belongs to.
    QWidget* page() const { return page_; }
    std::optional<SidebarSection> pageSection() const { return pageSection_; }
    // The sheet presented now; null when none.
    QDialog* sheet() const;
    MainWindowModel::Sheet sheetKind() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class DetailColumn;
    class NoticeStrip;
    void refresh();
    void showSelectedPage();
    QWidget* makePage(SidebarSection section);
    QWidget* comingPage(SidebarSection section);
    void applyAppearance();
    void presentSheets();
    void presentSheetsNow();

    MainWindowModel& model_;
    std::unique_ptr<SidebarModel> sidebarModel_;
    QSplitter* splitter_ = nullptr;
    SidebarView* sidebar_ = nullptr;
    MainWindowTopRow* topRow_ = nullptr;
    QWidget* noticeStrip_ = nullptr;
    QLabel* notices_ = nullptr;
    QVBoxLayout* detailLayout_ = nullptr;
    QLabel* tap_ = nullptr;
    QLabel* permissions_ = nullptr;
    QPushButton* quit_ = nullptr;
    QPointer<QWidget> page_;
    std::optional<SidebarSection> pageSection_;
    QPointer<QDialog> sheet_;
    MainWindowModel::Sheet sheetKind_ = MainWindowModel::Sheet::none;
    bool sheetsPending_ = false;
    ScopedObserver changes_;
    ScopedObserver section_;
    ScopedObserver sheets_;
};

}  // namespace cvn
