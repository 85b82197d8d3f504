#include "Corvane/Windows/PageHost.hpp"

#include <QVBoxLayout>

namespace cvn {

PageHost::PageHost(QWidget* parent) : QWidget(parent) {
    setObjectName("pageHost");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

PageHost::~PageHost() {
    delete page_.data();
}

void PageHost::hold(QWidget* page, std::shared_ptr<void> twin) {
    delete page_.data();
    page_ = page;
    twin_ = std::move(twin);
    if (page_) layout()->addWidget(page_);
}

}  // namespace cvn
