#pragma once
// The window snap page: its title with the tab picker (420 wide) in one header row, and below it the chosen tab,
// built afresh at every choice (so the zone editor starts with nothing selected): SnapLayoutsTab,
// CustomZoneEditorView over a new ZoneEditorModel, or WorkspacesTabView. It draws WindowSnapPageModel and keeps
// nothing of its own but the tab it shows.

#include <memory>

#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Models/AppLanguage.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"

namespace cvn {

class CustomZoneEditorView;
class SegmentedControl;
class SnapLayoutsTab;
class WindowSnapPageModel;
class WorkspacesTabView;
class ZoneEditorModel;

class WindowSnapView : public ScrollingPage {
    Q_OBJECT

public:
    explicit WindowSnapView(WindowSnapPageModel& model, QWidget* parent = nullptr);
    ~WindowSnapView() override;

    SegmentedControl* tabPicker() const { return tabs_; }
    // The tab shown now: one of the three is set.
    SnapLayoutsTab* layoutsTab() const { return layouts_; }
    CustomZoneEditorView* zoneEditor() const { return zones_; }
    WorkspacesTabView* workspacesTab() const { return workspaces_; }
    ZoneEditorModel* zoneEditorModel() const { return zoneModel_.get(); }

protected:
    void refresh() override;

private:
    void buildTab();

    WindowSnapPageModel& model_;
    SegmentedControl* tabs_;
    QWidget* holder_;
    QWidget* current_ = nullptr;
    SnapLayoutsTab* layouts_ = nullptr;
    CustomZoneEditorView* zones_ = nullptr;
    WorkspacesTabView* workspaces_ = nullptr;
    std::unique_ptr<ZoneEditorModel> zoneModel_;
    int builtGeneration_ = -1;
    AppLanguage builtLanguage_ = AppLanguage::en;
    ScopedObserver observer_;
};

}  // namespace cvn
