#pragma once
// Whether a compositing manager runs on the X display: the owner of the selection _NET_WM_CM_S<screen>, followed
// live through XFixes selection events on a connection of its own, read on the GUI thread. Observers run there on
// every change.
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "CVNKit/Foundation/Observers.hpp"

class QSocketNotifier;
struct xcb_connection_t;

namespace cvn {

class Environment;

class CompositorWatch : public QObject {
    Q_OBJECT

public:
    // Nothing without an X display or its XFixes extension.
    static std::unique_ptr<CompositorWatch> open(const Environment& environment);
    ~CompositorWatch() override;

    bool isCompositing() const { return compositing_; }
    [[nodiscard]] ScopedObserver observe(std::function<void(bool)> observer);

private:
    CompositorWatch() = default;
    void readEvents();
    void update();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t selection_ = 0;
    std::uint8_t xfixesEventBase_ = 0;
    bool compositing_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    ObserverList<bool> observers_;
};

}  // namespace cvn
