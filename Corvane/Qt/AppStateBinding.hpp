#pragma once
// Turns the application state's announcements, and the store's changes, into Qt signals on the GUI thread, so
// views connect to signals and read the state and the store when told. One signal per announced field.
#include <QObject>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/AppState.hpp"

Q_DECLARE_METATYPE(cvn::AppStateField)

namespace cvn {

class AppStateBinding : public QObject {
    Q_OBJECT

public:
    // The state (and its store) must outlive the binding.
    explicit AppStateBinding(AppState& state, QObject* parent = nullptr);

    AppState& state() const { return state_; }
    PresetStore& store() const;

signals:
    // A field of the state changed, as the state announced it.
    void fieldChanged(cvn::AppStateField field);
    // The configuration document changed.
    void configurationChanged();

private:
    void relay(const std::function<void()>& emitter);

    AppState& state_;
    ScopedObserver stateObserver_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn
