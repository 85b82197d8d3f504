#pragma once
// The click-to-record shortcut button: a pill with a symbol and the shortcut, indigo at rest and coral while it
// listens, drawn from its twin (ShortcutRecorderModel). While it listens every key press its window gets goes to
// the twin and nowhere else: no text field, menu or shortcut of the window sees it, Tab included.

#include <QAbstractButton>
#include <memory>

#include "CVNKit/Foundation/Observers.hpp"

namespace cvn {

class ShortcutRecorderModel;

class ShortcutRecorderView : public QAbstractButton {
    Q_OBJECT

public:
    explicit ShortcutRecorderView(std::shared_ptr<ShortcutRecorderModel> model, QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

    ShortcutRecorderModel& model() const { return *model_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The pill's colours as painted now.
    QColor fillColor() const;
    QColor strokeColor() const;
    QColor symbolColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    std::shared_ptr<ShortcutRecorderModel> model_;
    ScopedObserver changes_;
};

}  // namespace cvn
