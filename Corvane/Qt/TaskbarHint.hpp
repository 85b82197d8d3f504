#pragma once
// Whether the desktop's taskbar and pager list the main window: _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER, set on
// the window itself before it is mapped and asked of the window manager (a _NET_WM_STATE client message to the
// root) once it is. Over Qt's own connection; nothing off Qt's X11 platform.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace cvn {

// False when there is nothing to set it on (another platform).
bool setShownInTaskbar(QWidget& window, bool shown);

// The choice last made, and the window it is for once that exists.
struct TaskbarChoice {
    std::optional<bool> shown;
    QPointer<QWidget> window;
};

// Gives the choice to the window again at each show, before the window manager maps it.
class TaskbarOnShow : public QObject {
public:
    TaskbarOnShow(QWidget& window, std::shared_ptr<TaskbarChoice> choice);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<TaskbarChoice> choice_;
};

}  // namespace cvn
