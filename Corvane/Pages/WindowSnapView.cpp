#include "Corvane/Pages/WindowSnapView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Corvane/App/Pages/WindowSnapPageModel.hpp"
#include "Corvane/App/Pages/ZoneEditorModel.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SegmentedControl.hpp"
#include "Corvane/Pages/CustomZoneEditorView.hpp"
#include "Corvane/Pages/SnapLayoutsTab.hpp"
#include "Corvane/Pages/WorkspacesTabView.hpp"

namespace cvn {

namespace {

using Tab = WindowSnapPageModel::Tab;

QStringList tabTitles(const WindowSnapPageModel& model) {
    QStringList titles;
    for (Tab tab : WindowSnapPageModel::tabs()) titles << qtString(model.tabTitle(tab));
    return titles;
}

}  // namespace

WindowSnapView::WindowSnapView(WindowSnapPageModel& model, QWidget* parent)
    : ScrollingPage(qtString(model.text("snap.title")), parent), model_(model) {
    // The title shares its row with the tab picker.
    KitLabel* title = titleLabel();
    title->setWrapping(false);
    body()->layout()->removeWidget(title);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    tabs_ = new SegmentedControl(tabTitles(model_));
    tabs_->setObjectName("snapTabPicker");
    tabs_->setFixedWidth(WindowSnapPageModel::kTabPickerWidth);
    connect(tabs_, &SegmentedControl::segmentChosen, this,
            [this](int index) { model_.chooseTab(WindowSnapPageModel::tabs()[static_cast<std::size_t>(index)]); });
    header->addWidget(tabs_, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(body()->layout())->insertLayout(0, header);
    column()->setSpacing(20);

    holder_ = new QWidget;
    holder_->setObjectName("snapTabContent");
    auto* holderLayout = new QVBoxLayout(holder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    addWidget(holder_);

    observer_ = model_.observeChanges([this] { scheduleRefresh(); });
    refresh();
}

WindowSnapView::~WindowSnapView() {
    // The zone editor's view observes its twin: it goes first.
    delete current_;
}

void WindowSnapView::buildTab() {
    delete current_;
    current_ = nullptr;
    layouts_ = nullptr;
    zones_ = nullptr;
    workspaces_ = nullptr;
    zoneModel_.reset();
    switch (model_.tab()) {
    case Tab::layouts: current_ = layouts_ = new SnapLayoutsTab(model_); break;
    case Tab::customZones:
        zoneModel_ = model_.makeZoneEditor();
        current_ = zones_ = new CustomZoneEditorView(*zoneModel_);
        break;
    case Tab::workspaces: current_ = workspaces_ = new WorkspacesTabView(model_); break;
    }
    holder_->layout()->addWidget(current_);
    builtGeneration_ = model_.tabGeneration();
    builtLanguage_ = model_.language();
}

void WindowSnapView::refresh() {
    setTitle(qtString(model_.text("snap.title")));
    tabs_->setSegmentTexts(tabTitles(model_));
    tabs_->setAccessibleName(qtString(model_.text("snap.title")));
    for (int i = 0; i < tabs_->count(); ++i)
        if (WindowSnapPageModel::tabs()[static_cast<std::size_t>(i)] == model_.tab()) tabs_->setCurrentIndex(i);
    // The layouts tab's guide cards and labels are made in one language: it is built again in the other.
    const bool relabel = model_.tab() == Tab::layouts && builtLanguage_ != model_.language();
    if (builtGeneration_ != model_.tabGeneration() || relabel || !current_) {
        buildTab();
        return;
    }
    if (layouts_) layouts_->refresh();
    if (zones_) zones_->refresh();
    if (workspaces_) workspaces_->refresh();
}

}  // namespace cvn
