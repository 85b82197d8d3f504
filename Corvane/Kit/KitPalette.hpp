#pragma once
// The light and dark palettes the program's windows draw with. Every kit widget takes its scheme from its window's
// palette (colorSchemeOf), so giving a window one of these turns all it holds light or dark.

#include <QPalette>

#include "Corvane/Kit/CVNTheme.hpp"

class QWidget;

namespace cvn {

QPalette kitPalette(ColorScheme scheme);

// Gives the window the scheme's palette; its child widgets take it, and so do the windows it opens that ask for it
// (Qt::WA_WindowPropagation, as the sheets do).
void applyColorScheme(QWidget& window, ColorScheme scheme);

}  // namespace cvn
