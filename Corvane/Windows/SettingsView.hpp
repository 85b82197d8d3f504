#pragma once
// The settings page: draws SettingsPageModel in three cards (the general switches and the language; startup and the
// sync folder; version and updates) and forwards the user's changes. The folder dialog is a member a test replaces.

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"

class QPushButton;

namespace cvn {

class FeatureToggleRow;
class KitLabel;
class SegmentedControl;
class SettingsPageModel;

class SettingsView : public ScrollingPage {
    Q_OBJECT

public:
    explicit SettingsView(SettingsPageModel& model, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Asks for a folder (the title given); none when cancelled. A QFileDialog for folders unless replaced.
    using FolderChooser = std::function<std::optional<std::filesystem::path>(QWidget* parent, const QString& title)>;
    void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

    SegmentedControl* languagePicker() const { return language_; }
    KitLabel* launchAtLoginError() const { return launchError_; }
    KitLabel* syncFolderPath() const { return folderPath_; }
    KitLabel* syncAvailability() const { return availability_; }
    KitLabel* syncStatus() const { return syncStatus_; }
    KitLabel* updateLine() const { return updateLine_; }
    QPushButton* downloadButton() const { return download_; }

protected:
    void refresh() override;
    void changeEvent(QEvent* event) override;

private:
    SettingsPageModel& model_;
    FolderChooser chooseFolder_;
    std::vector<std::pair<FeatureToggleRow*, int>> rows_;
    KitLabel* languageTitle_;
    SegmentedControl* language_;
    KitLabel* systemHeader_;
    KitLabel* launchError_;
    KitLabel* folderTitle_;
    KitLabel* folderPath_;
    QPushButton* choose_;
    QPushButton* clear_;
    KitLabel* availability_;
    KitLabel* folderError_;
    QPushButton* syncNow_;
    QPushButton* restore_;
    KitLabel* syncStatus_;
    KitLabel* updatesHeader_;
    KitLabel* versionLine_;
    KitLabel* updateLine_;
    QPushButton* download_;
    QPushButton* check_;
    ScopedObserver observer_;
};

}  // namespace cvn
