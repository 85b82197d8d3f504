#include "Corvane/Qt/TrayIcon.hpp"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "Corvane/App/MenuBarController.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Qt/ProgramLog.hpp"

namespace cvn {

TrayIcon::TrayIcon(MenuBarController& controller, QObject* parent)
    : QObject(parent), controller_(controller), menu_(std::make_unique<QMenu>()) {
    menu_->setObjectName("trayMenu");
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip("Corvane");
    tray_->setContextMenu(menu_.get());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick) menu_->popup(QCursor::pos());
    });
    rebuilds_ = controller_.observeRebuilds([this] { redraw(); });
    redraw();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::show() {
    tray_->show();
}

QString TrayIcon::menuText(const std::string& title) {
    // An ampersand would mark the next letter as the row's mnemonic and vanish.
    return QString::fromStdString(title).replace('&', "&&");
}

QIcon TrayIcon::drawIcon(bool greyed, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box(side * 0.08, side * 0.08, side * 0.84, side * 0.84);
    // Qt has no "appears disabled" for a tray icon: the paused look is drawn, grey and faint.
    QBrush brush = greyed ? QBrush(QColor(140, 140, 140, 120)) : QBrush(CVNTheme::brandGradient(box));
    SymbolIcons::paint(painter, box, "hand.draw.fill", brush, FontWeight::semibold);
    painter.end();
    return QIcon(pixmap);
}

void TrayIcon::redraw() {
    // Runs after the action that caused it has returned (actions are queued), so no triggered action is deleted
    // while it is being delivered.
    menu_->clear();
    for (const MenuRow& row : controller_.menu().rows) {
        if (row.isSeparator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(menuText(row.title));
        action->setObjectName(
            QString::fromUtf8(actionName(*row.action).data(), static_cast<qsizetype>(actionName(*row.action).size())));
        if (row.checked) {
            action->setCheckable(true);
            action->setChecked(*row.checked);
        }
        connect(
            action, &QAction::triggered, this,
            [this, chosen = *row.action] {
                controller_.perform(chosen);
                ProgramLog::debug("tray", "chosen: " + std::string(actionName(chosen)));
            },
            Qt::QueuedConnection);
    }
    // Rows of another length (another language, the pins row) need the menu's size anew.
    menu_->adjustSize();
    greyed_ = controller_.iconAppearsDisabled();
    tray_->setIcon(drawIcon(greyed_));
}

}  // namespace cvn
