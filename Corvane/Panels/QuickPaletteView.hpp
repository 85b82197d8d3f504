#pragma once
// The quick palette's panel: a panel that takes keys, 640 × 420, with a header (the logo, the search field, the
// close button and the keycap "Esc"), the result list (rows drawn by PaletteRowDelegate, the highlighted one kept
// at the centre), and a footer with the key hints and the count. Up and Down move the highlight, Return runs it,
// Alt+Return runs it as plain text; a click on a row runs that row, Alt+click as plain text. Alt is read from the
// keyboard at that moment. Escape, presses outside and the panel losing the focus reach the twin through an
// application-wide filter (LocalDismissFilter) while it is shown.
//
// With a compositor the panel is a translucent rounded card outlined with the brand gradient; without one an
// opaque card cut to its rounded shape.
#include <QLineEdit>
#include <QListView>
#include <QPointer>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/QuickPalette.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"
#include "Corvane/Panels/LocalDismissFilter.hpp"

class QToolButton;

namespace cvn {

class KeycapBadge;
class KitLabel;
class ListAdapter;
class PaletteRowDelegate;

class QuickPaletteView final : public FloatingPanel {
    Q_OBJECT

public:
    static constexpr double kRadius = 16;

    // The palette, window system and stack must outlive the view.
    QuickPaletteView(QuickPalette& palette, PanelWindowSystem& windowSystem, PanelStack& stack);
    ~QuickPaletteView() override;

    QLineEdit& searchField() const { return *field_; }
    QListView& resultList() const { return *list_; }
    QToolButton& closeButton() const { return *close_; }
    KitLabel& countLabel() const { return *count_; }
    KitLabel& hintLabel() const { return *hints_; }
    const LocalDismissFilter& dismissFilter() const { return filter_; }

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void refreshTexts();
    void refreshColors();
    void followSelection();
    void paletteChanged(PaletteChange change);
    static bool altHeld();

    QuickPalette& palette_;
    LocalDismissFilter filter_;
    QLineEdit* field_ = nullptr;
    QListView* list_ = nullptr;
    QToolButton* close_ = nullptr;
    KeycapBadge* escape_ = nullptr;
    KitLabel* hints_ = nullptr;
    KitLabel* count_ = nullptr;
    ListAdapter* model_ = nullptr;
    PaletteRowDelegate* delegate_ = nullptr;
    ScopedObserver paletteObserver_;
};

}  // namespace cvn
