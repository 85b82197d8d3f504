#pragma once
// The frame of every page of the main window: a scrolling column with the page's title at the top and 24-point
// margins, on a transparent background (the window's canvas shows through), its cards added in order.
//
// How a page follows its twin: it connects the twin's announcements to scheduleRefresh, and refresh() then runs
// once at the next turn of the event loop however many announcements came, setting its widgets through the quiet
// setters below. Writes come only from the user's own actions (textEdited, clicks, valueEdited, chosen), never
// from a refresh.

#include <QScrollArea>
#include <QString>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace cvn {

class KitLabel;
class OptionalPicker;
class SteppedSlider;

class ScrollingPage : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kMargin = 24;
    static constexpr int kSpacing = 16;
    static constexpr double kTitlePoints = 24;

    explicit ScrollingPage(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    KitLabel* titleLabel() const { return title_; }
    // The column under the title; cards go here, in order.
    QVBoxLayout* column() const { return column_; }
    void addWidget(QWidget* widget, int stretch = 0);
    // The widget inside the scroll area (margins, title, column).
    QWidget* body() const { return widget(); }

    // Asks for one refresh() at the next turn of the event loop; asks before it runs are the same one.
    void scheduleRefresh();
    bool isRefreshPending() const { return refreshPending_; }
    // How many refreshes have run (for tests).
    int refreshCount() const { return refreshCount_; }

protected:
    // Sets the widgets from the twin; the quiet setters keep it from writing anything back.
    virtual void refresh() {}

private:
    void runRefresh();

    KitLabel* title_;
    QVBoxLayout* column_;
    bool refreshPending_ = false;
    int refreshCount_ = 0;
};

// What a refresh sets a widget with: nothing it does reaches the widget's own signals, and a change that is no
// change sets nothing.
namespace Quietly {
// Leaves a field with the keyboard focus as the user is typing it, and one that already shows the text.
void setText(QLineEdit* field, const QString& text);
void setChecked(QAbstractButton* button, bool checked);
void setValue(SteppedSlider* slider, double value);
void setChoice(OptionalPicker* picker, std::optional<int> index);
void setEnabled(QWidget* widget, bool enabled);
}  // namespace Quietly

}  // namespace cvn
