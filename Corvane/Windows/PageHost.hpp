#pragma once
// A page of the main window together with its twin, as the router builds it: the twin is made with the one state,
// the page draws it, and both go when the host goes, the page first (it observes the twin to its end).
//
// Adding a page to the router is one line in its switch: `case SidebarSection::x: return hostPage<XView,
// XModel>(model_.state());` (the twin's constructor takes the state, the page's the twin). The router gives the
// host the section's page name as its object name.

#include <QPointer>
#include <QWidget>
#include <memory>

namespace cvn {

class AppState;

class PageHost : public QWidget {
    Q_OBJECT

public:
    explicit PageHost(QWidget* parent = nullptr);
    ~PageHost() override;

    // The host shows the page filling it and keeps the twin alive as long as the page.
    void hold(QWidget* page, std::shared_ptr<void> twin);
    QWidget* page() const { return page_; }

private:
    QPointer<QWidget> page_;
    std::shared_ptr<void> twin_;
};

template <class Page, class Twin>
QWidget* hostPage(AppState& state) {
    auto twin = std::make_shared<Twin>(state);
    auto* host = new PageHost;
    host->hold(new Page(*twin), twin);
    return host;
}

}  // namespace cvn
