#include "Corvane/Qt/AppStateBinding.hpp"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include "CVNKit/Configuration/PresetStore.hpp"

namespace cvn {

AppStateBinding::AppStateBinding(AppState& state, QObject* parent) : QObject(parent), state_(state) {
    qRegisterMetaType<cvn::AppStateField>();
    stateObserver_ =
        state_.observe([this](AppStateField field) { relay([this, field] { emit fieldChanged(field); }); });
    storeObserver_ = state_.store().addScopedObserver([this] { relay([this] { emit configurationChanged(); }); });
}

PresetStore& AppStateBinding::store() const {
    return state_.store();
}

// Announcements come on the main executor, which is the GUI thread; anything else is carried over to it.
void AppStateBinding::relay(const std::function<void()>& emitter) {
    if (QThread::currentThread() == thread()) {
        emitter();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [guard = QPointer<AppStateBinding>(this), emitter] {
            if (guard) emitter();
        },
        Qt::QueuedConnection);
}

}  // namespace cvn
