#pragma once
// The dark glass the selection bar, the AI card and the app bar share, whatever the desktop's scheme: a deep
// fill (translucent where a compositor blends it, opaque where none does) outlined with the brand gradient, and
// the small buttons on it.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <string>

#include "Corvane/Panels/FloatingPanel.hpp"

class QToolButton;
class QWidget;

namespace cvn::DarkCapsule {

// A rounded shape of that radius (half the height for a capsule), filled and outlined.
void paint(QPainter& painter, const QRectF& area, double radius, QColor fill, double fillOpacity, double stroke,
           const FloatingPanel::Look& look);

// A button that never takes the focus: its symbol in `symbolColor` beside its title in white, on a faint white
// tile of that corner radius (no tile when 0).
QToolButton* button(const QString& title, const std::string& symbol, QColor symbolColor, double points, double radius,
                    int padX, int padY, QWidget* parent);

}  // namespace cvn::DarkCapsule
