#include "Corvane/Kit/KitPalette.hpp"

#include <QWidget>

namespace cvn {

QPalette kitPalette(ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    const QColor window = CVNTheme::canvasBackground(scheme);
    const QColor surface = CVNTheme::surfaceBackground(scheme);
    const QColor text = dark ? QColor(0xE6, 0xE8, 0xEB) : QColor(0x1F, 0x23, 0x28);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(0x1C, 0x22, 0x2B) : QColor(0xF0, 0xF2, 0xF5));
    palette.setColor(QPalette::Button, surface);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText, QPalette::BrightText})
        palette.setColor(role, text);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::PlaceholderText, CVNTheme::secondaryLabel(scheme));
    palette.setColor(QPalette::Highlight, CVNTheme::indigo());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, CVNTheme::indigo());
    palette.setColor(QPalette::Mid, CVNTheme::borderColor(scheme));
    palette.setColor(QPalette::Light, dark ? QColor(0x2A, 0x31, 0x3C) : QColor(Qt::white));
    palette.setColor(QPalette::Dark, dark ? QColor(0x05, 0x07, 0x0A) : QColor(0xC8, 0xCC, 0xD2));
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, CVNTheme::grey());
    return palette;
}

void applyColorScheme(QWidget& window, ColorScheme scheme) {
    window.setPalette(kitPalette(scheme));
}

}  // namespace cvn
