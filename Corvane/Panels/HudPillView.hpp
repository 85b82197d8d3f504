#pragma once
// The notice's pill: a badge with the symbol on the brand gradient, the title and, when there is one, the
// subtitle below it, in a capsule outlined with the gradient. It measures its content for the twin: as wide as
// the text needs, but a title or subtitle longer than the screen allows is cut in the middle.
#include "Corvane/App/Panels/HudNotice.hpp"
#include "Corvane/Panels/FloatingPanel.hpp"

namespace cvn {

class HudPillView final : public FloatingPanel {
    Q_OBJECT

public:
    // The notice, window system and stack must outlive the view; it hands the notice its measure.
    HudPillView(HudNotice& notice, PanelWindowSystem& windowSystem, PanelStack& stack);

    // The pill's size for the content, no wider than maxWidth.
    static Size measure(const HudContent& content, double maxWidth);

protected:
    void paintPanel(QPainter& painter, const Look& look) const override;

private:
    HudNotice& notice_;
};

}  // namespace cvn
