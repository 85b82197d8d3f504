#pragma once
// The tray: a QSystemTrayIcon whose menu is drawn from the menu model and drawn anew at each of its rebuilds.
// While the engine is paused the icon is the greyed variant. A click on the icon opens the same menu as the
// context click. Key equivalents are not shown: a tray menu on Linux has no shortcuts.
#include <QIcon>
#include <QObject>
#include <memory>
#include <string>

#include "CVNKit/Foundation/Observers.hpp"

class QMenu;
class QSystemTrayIcon;

namespace cvn {

class MenuBarController;

class TrayIcon : public QObject {
    Q_OBJECT

public:
    // The controller must outlive the tray.
    explicit TrayIcon(MenuBarController& controller, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Shows the icon in the tray (when the desktop has one).
    void show();
    QMenu& menu() const { return *menu_; }
    QSystemTrayIcon& trayIcon() const { return *tray_; }
    bool showsGreyedIcon() const { return greyed_; }

    // A row's title as a menu takes it, ampersands doubled.
    static QString menuText(const std::string& title);
    // The icon, normal or greyed, at a side in pixels.
    static QIcon drawIcon(bool greyed, int side = 64);

private:
    void redraw();

    MenuBarController& controller_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    ScopedObserver rebuilds_;
    bool greyed_ = false;
};

}  // namespace cvn
