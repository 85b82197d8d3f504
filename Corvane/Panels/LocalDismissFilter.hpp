#pragma once
// The toolkit's side of a panel's dismiss watchers (Corvane/App/Panels/DismissWatch): while anyone watches, one
// application-wide event filter reports Escape (and takes it, so no view receives it), a left or right press in
// one of the program's own windows outside the panel (delivered as usual), and the panel no longer being the
// active window. The filter is installed with the first watcher and removed with the last.
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <memory>

#include "Corvane/App/Panels/DismissWatch.hpp"

class QWidget;

namespace cvn {

class LocalDismissFilter final : public QObject, public LocalDismissEvents {
    Q_OBJECT

public:
    // The panel must outlive the filter.
    explicit LocalDismissFilter(QWidget& panel);
    ~LocalDismissFilter() override;

    ScopedObserver watchLocal(std::function<void(DismissCause)> handler) override;
    std::size_t watcherCount() const;
    bool isFiltering() const { return filtering_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QWidget& panel_;
    bool filtering_ = false;
    // Shared with the registrations, which may outlive the filter.
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace cvn
