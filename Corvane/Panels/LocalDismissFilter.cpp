#include "Corvane/Panels/LocalDismissFilter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace cvn {

struct LocalDismissFilter::Shared {
    ObserverList<DismissCause> handlers;
    LocalDismissFilter* owner = nullptr;
};

LocalDismissFilter::LocalDismissFilter(QWidget& panel) : panel_(panel), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

LocalDismissFilter::~LocalDismissFilter() {
    shared_->owner = nullptr;
    if (filtering_ && qApp) qApp->removeEventFilter(this);
}

ScopedObserver LocalDismissFilter::watchLocal(std::function<void(DismissCause)> handler) {
    ScopedObserver inner = shared_->handlers.addScoped(std::move(handler));
    if (!inner) return {};
    refresh();
    return ScopedObserver([weak = std::weak_ptr<Shared>(shared_),
                           inner = std::make_shared<ScopedObserver>(std::move(inner))] {
        inner->reset();
        if (auto shared = weak.lock())
            if (shared->owner) shared->owner->refresh();
    });
}

std::size_t LocalDismissFilter::watcherCount() const {
    return shared_->handlers.size();
}

void LocalDismissFilter::refresh() {
    const bool wanted = shared_->handlers.size() > 0;
    if (wanted == filtering_ || !qApp) return;
    filtering_ = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool LocalDismissFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Kept alive through the call: a handler may remove the last watcher, and with it the filter.
                auto shared = shared_;
                shared->handlers.notify(DismissCause::escape);
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            // Seen on the window and then on each widget it is offered to: the widgets' count; closing twice is
            // closing once.
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!widget || (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)) break;
            if (widget->window() == &panel_) break;
            const QPoint global = mouse->globalPosition().toPoint();
            if (panel_.isVisible() && panel_.frameGeometry().contains(global)) break;
            auto shared = shared_;
            shared->handlers.notify(DismissCause::pressOutside);
            break;
        }
        case QEvent::WindowDeactivate:
            if (watched == &panel_) {
                auto shared = shared_;
                shared->handlers.notify(DismissCause::resign);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace cvn
