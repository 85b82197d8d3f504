#pragma once
// The main window's frame: "Corvane", identifier "main", 1080 × 700 by default and at least 940 × 620. Until the
// pages come it shows the program's name and its state (engine, event tap, permissions), kept current through
// the binding. Closing it hides it; the program goes on in the tray.
#include <QWidget>

class QLabel;

namespace cvn {

class AppStateBinding;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultWidth = 1080, kDefaultHeight = 700;
    static constexpr int kMinimumWidth = 940, kMinimumHeight = 620;

    explicit MainWindow(AppStateBinding& binding, QWidget* parent = nullptr);

    // The three state lines as shown.
    QString engineText() const;
    QString tapText() const;
    QString permissionText() const;

    // The window the open-main-window action brings forward: the first top-level window titled "Corvane", or
    // else identified "main", in the application's window order; none makes nothing.
    static QWidget* findMainWindow();
    // Brings that window forward; false when there is none.
    static bool openMainWindow();

private:
    void refresh();

    AppStateBinding& binding_;
    QLabel* name_ = nullptr;
    QLabel* engine_ = nullptr;
    QLabel* tap_ = nullptr;
    QLabel* permissions_ = nullptr;
};

}  // namespace cvn
