#pragma once
// The row over the page in the main window's detail column, right-aligned: the language button ("TR" or "EN",
// tooltip "Türkçe / English"), the Simple/Pro segmented control and the engine button (a dot, emerald while the
// engine runs and amber while it is paused, and the state's name). Each forwards its click to the window's twin;
// refresh() shows the twin's values and tells no one.

#include <QWidget>

namespace cvn {

class MainWindowModel;
class PillButton;
class SegmentedControl;

class MainWindowTopRow : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the row.
    explicit MainWindowTopRow(MainWindowModel& model, QWidget* parent = nullptr);

    PillButton* languageButton() const { return language_; }
    SegmentedControl* modePicker() const { return mode_; }
    PillButton* engineButton() const { return engine_; }

    void refresh();

private:
    MainWindowModel& model_;
    PillButton* language_;
    SegmentedControl* mode_;
    PillButton* engine_;
};

}  // namespace cvn
