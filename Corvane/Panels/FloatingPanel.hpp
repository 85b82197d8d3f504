#pragma once
// The base of every floating panel: a frameless tool window that never takes focus or activates the program
// (unless it is one that takes keys: it becomes the active window when it shows), made on first use and hidden,
// never destroyed, between uses. It draws its twin's panel model: shown and hidden
// with it, placed at its frame (desktop space) and faded by its opacity, raised by level through the z-order
// registry, with the window manager's hints set before every mapping.
//
// With a compositor the panel is a translucent window: tinted translucent fills stand in for blurred materials.
// Without one, transparent pixels would show black, so the panel becomes a shaped window: opaque colours, and the
// window's shape is exactly what it draws. Pure overlays let every click through; the other panels take clicks
// only on what they draw, so their transparent corners pass clicks on.
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <vector>

#include "CVNKit/Foundation/Observers.hpp"
#include "Corvane/App/Panels/FloatingPanelModel.hpp"
#include "Corvane/App/Panels/PanelStack.hpp"
#include "Corvane/App/Panels/PanelWindowSystem.hpp"
#include "Corvane/Kit/CVNTheme.hpp"

class QPainter;

namespace cvn {

class FloatingPanel : public QWidget {
    Q_OBJECT

public:
    enum class Input {
        passThrough,  // a pure overlay: clicks reach what lies below
        drawnArea,    // clicks land on what the panel draws and pass through its transparent parts
    };
    struct Style {
        PanelWindowType type = PanelWindowType::utility;
        Input input = Input::passThrough;
        // A panel with a text field: it accepts focus and asks to be the active window at every show.
        bool takesKeys = false;
    };
    // How a panel is drawn now.
    struct Look {
        bool translucent = true;  // a compositor blends it; otherwise opaque colours on a shaped window
        ColorScheme scheme = ColorScheme::light;
    };

    // The model, window system and stack must outlive the panel.
    FloatingPanel(FloatingPanelModel& model, PanelWindowSystem& windowSystem, PanelStack& stack, Style style);
    ~FloatingPanel() override;

    Look look() const;
    bool isShaped() const { return !translucent_; }
    const Style& style() const { return style_; }
    // What the panel draws, as a region of its own coordinates: its shape without a compositor, where it takes
    // clicks (drawn-area panels) with one.
    QRegion drawnRegion() const;
    // The panel as drawn in the given look, at its own size, on transparency.
    QImage render(const Look& look) const;

    // A panel that takes clicks lets them all through while this is on, on the shown window too (its toolkit flag
    // and the window system's input shape, which a window manager's frame takes as well).
    void setClickThrough(bool clickThrough);
    bool isClickThrough() const { return clickThrough_; }

protected:
    virtual void paintPanel(QPainter& painter, const Look& look) const = 0;
    // The part of the panel that can hold drawing; the rest stays transparent. The whole panel unless narrowed.
    virtual QRect drawnBounds() const { return rect(); }
    // Called when the twin's content changed, before the panel is drawn again.
    virtual void contentChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(PanelChanges changes);
    void showWindow();
    void refreshShape();
    void setCompositing(bool compositing);

    FloatingPanelModel& model_;
    PanelWindowSystem& windowSystem_;
    PanelStack& stack_;
    Style style_;
    bool translucent_;
    PanelStack::Id stackId_ = 0;
    ScopedObserver stackEntry_;
    ScopedObserver modelObserver_;
    ScopedObserver compositingObserver_;
    std::vector<Rect> inputArea_;
    bool inputAreaSet_ = false;
    bool clickThrough_ = false;
};

// The card most panels stand on: the material (a tinted translucent fill where a compositor blends it, the opaque
// surface where none does) in a smooth-cornered rectangle, outlined with the brand gradient at the opacity, or
// that outline blended over the fill where nothing may be translucent.
QColor panelCardFill(const FloatingPanel::Look& look);
void paintPanelCard(QPainter& painter, const QRectF& area, const FloatingPanel::Look& look, double radius,
                    double strokeWidth, double strokeOpacity);

}  // namespace cvn
