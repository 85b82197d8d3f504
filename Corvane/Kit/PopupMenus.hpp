#pragma once
// Popup menus are windows of their own and take no colours from the page that opens them: these give a menu, and
// every submenu it holds, the page's light or dark colours each time it opens.

#include <QPalette>

#include "Corvane/Kit/CVNTheme.hpp"

class QMenu;
class QWidget;

namespace cvn {

// The colours of a popup over a page of the scheme.
QPalette popupPalette(ColorScheme scheme);

// From now on, the menu and each of its submenus (those it holds at this call) take the page's scheme as they open.
void colourLikePage(QMenu& menu, const QWidget& page);

}  // namespace cvn
